/*
 * Words the refusal for a window that cannot show a screen: 80x22 fails a screen of 25 lines, yet
 * the text asks for only 20, since a new layout would fit.
 */
#include "platform/screen_fit.h"

namespace kumo::platform {

std::string too_small_message(std::string_view window, int columns, int lines) {
  return "kumo-selector: the " + std::string(window) + " has " + std::to_string(columns) + "x" +
         std::to_string(lines) + " cells; it needs at least " + std::to_string(kColumns) +
         " columns and " + std::to_string(kMinimumLines) + " lines";
}

std::string size_message(std::string_view window, int columns, int lines, int screen_lines) {
  if (window_holds(columns, lines, screen_lines)) return {};
  return too_small_message(window, columns, lines);
}

}  // namespace kumo::platform
