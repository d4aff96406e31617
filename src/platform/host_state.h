#pragma once
// What a terminal or console host keeps for the selector, alike on both: the
// fields that the shared services (host_services.h), the idle call
// (host_idle.h) and the screen's fit (screen_fit.h) read and write. Each
// host adds its own device and how it presents, reads input and sleeps.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/cell_glyph.h"
#include "platform/dos_memory_pool.h"
#include "platform/host_services.h"
#include "platform/idle_settling.h"
#include "platform/keyboard.h"
#include "platform/text_planes.h"
#include "platform/text_vram.h"

namespace kumo::platform {

struct HostState {
  DosMemoryPool memory{0x9000};

  // The screen.
  TextPlanes planes;
  int lines = 25;
  int pending_lines = 0;   // a new height the selector has not taken yet
  bool too_small = false;  // the window shows the size message, not the screen
  bool cursor_visible = false;
  int cursor_offset = 0;
  CursorForm cursor_form = CursorForm::block;
  ConsoleEscapes escapes;
  CellDecoder decoder;

  // Input, in the order it came.
  std::deque<HostInput> queue;
  KeyStroke last;
  std::string pending;  // console bytes of the key taken last, not read yet

  // The idle call.
  bool woke_by_clock = false;
  IdleSettling settling;  // .drawn: a present changed the screen since the idle call returned

  // The loader's block, mapped (nullptr: none), the environment block built
  // at the start, and f·1-f·10 when there is no block to keep them.
  std::uint8_t* block = nullptr;
  std::vector<std::uint8_t> env_bytes;
  std::array<std::array<std::uint8_t, 16>, 11> local_keys{};
};

// Input as the host reads it. Keys and clicks that come while the screen
// cannot be seen would act blind: they are dropped.
inline void queue_input(HostState& p, HostInput input) {
  if (!p.too_small) p.queue.push_back(std::move(input));
}

}  // namespace kumo::platform
