#pragma once
// The list screen: the fixed frame, and one page of the catalogue.

#include <cstdint>

namespace kumo::core {
struct Selector;
}

namespace kumo::catalog {

// colour * 32 + 1 for 0-7, E1h for anything else.
std::uint8_t frame_attribute(std::int16_t colour);
void draw_frame(core::Selector& sel);
void draw_key_legend(core::Selector& sel);
// Moves current_page by step (refusing a step out of range with the error
// beep) and draws that page; gives current_page.
std::int16_t draw_page(core::Selector& sel, std::int16_t step);

}  // namespace kumo::catalog
