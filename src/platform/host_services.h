#pragma once
// What the terminal and console hosts do alike, over the state of each (a
// HostState with the host's own calls): the text planes with the line count
// a CRT BIOS extension answers, the BIOS key queue with the console bytes of
// the key taken last, the buzzer's lengths, f·1-f·10 in the loader's spare
// bytes, the environment block, the loader's block and the end. A host
// provides the fields and calls named below; the simulated machine has its
// own, scripted, forms.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "platform/buzzer.h"
#include "platform/buzzer_length.h"
#include "platform/crt_bios.h"
#include "platform/environment.h"
#include "platform/function_keys.h"
#include "platform/keyboard.h"
#include "platform/loader_block_layout.h"
#include "platform/loader_link.h"
#include "platform/pc98_keyboard.h"
#include "platform/pointer.h"
#include "platform/process.h"
#include "platform/text_planes.h"
#include "platform/text_vram.h"

namespace kumo::platform {

// Host: planes, lines, pending_lines, too_small, cursor_visible,
// cursor_offset, cursor_form, escapes, forget_shown() (the next frame
// draws everything), and for the screen the commands wrote to: present(),
// show_commands_screen() (that screen in place of this one; false when
// there is none) and show_own_screen() (this one again, nothing on it
// known). The keyboard is the host's, whose key ends that view.
template <class Host>
struct HostScreen final : TextVram {
  Host& p;
  Keyboard& keyboard;
  HostScreen(Host& host, Keyboard& keys) : p(host), keyboard(keys) {}
  void store_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override {
    p.planes.store(segment, offset, word);
  }
  std::uint16_t load_word(std::uint16_t segment, std::uint16_t offset) const override {
    return p.planes.load(segment, offset);
  }
  std::uint8_t bios_byte(std::uint16_t, std::uint16_t) const override { return 0; }
  bool height_changed() override {
    if (p.pending_lines == 0) return false;
    p.lines = std::exchange(p.pending_lines, 0);
    p.too_small = false;
    p.forget_shown();
    return true;
  }
  // The line count, the way a CRT BIOS extension answers it.
  std::uint16_t crt_bios(std::uint16_t ax, std::uint16_t bx) override {
    if (ax == kExt5454Probe && bx == kExt5454Interface) return kExt5454Interface;
    if (ax == kExt5454Lines) return static_cast<std::uint16_t>(0x1800 | p.lines);
    if ((ax >> 8) == (kModeByteCall >> 8)) return ax & 0xFF00;
    return ax;
  }
  void cursor_display(bool on) override { p.cursor_visible = on; }
  void cursor_position(std::uint16_t offset) override { p.cursor_offset = offset; }
  void cursor_form(CursorForm form) override { p.cursor_form = form; }
  void show_host_screen() override {
    if (!p.show_commands_screen()) return;
    // The key that ends the view is the view's alone, as in Midnight
    // Commander: it does nothing else.
    (void)keyboard.bios_wait_key();
    p.show_own_screen();
    p.present();
  }
  void console_out(std::uint8_t byte) override {
    // A host screen has no key line to hide or show.
    if (p.escapes.feed(byte) == ConsoleCommand::clear_screen) p.planes.clear(false);
  }
};

// A key or a pointer event, queued in the order the host read them.
struct HostInput {
  KeyStroke key;                        // when there is no pointer event
  std::optional<PointerEvent> pointer;  // a click or the wheel, no key
};

// Host: queue (of HostInput), last (the KeyStroke taken last), pending
// (console bytes of the key taken last, not read yet), present() (shows the
// screen before a wait), pump(timeout) (adds what input has come; -1: waits
// until something does).
template <class Host>
struct HostKeys final : Keyboard {
  Host& p;
  explicit HostKeys(Host& host) : p(host) {}
  std::uint16_t bios_wait_key() override {
    p.present();
    p.pending.clear();
    return next_key().code;
  }
  std::uint16_t bios_poll_key() override {
    p.present();
    if (!key_waits()) return 0;
    p.pending.clear();
    return next_key().code;
  }
  KeyOrPointer poll_key_or_pointer() override {
    p.present();
    if (p.queue.empty()) p.pump(0);
    if (p.queue.empty()) return {};
    if (p.queue.front().pointer) {
      KeyOrPointer out{.code = 0, .pointer = p.queue.front().pointer};
      p.queue.pop_front();
      return out;
    }
    p.pending.clear();
    return {.code = next_key().code, .pointer = {}};
  }
  std::uint8_t bios_shift_state() override {
    if (p.queue.empty()) p.pump(0);
    for (const HostInput& input : p.queue) {
      if (!input.pointer) return input.key.shift;
    }
    return 0;
  }
  void bios_flush() override { console_flush(); }
  std::uint8_t console_wait_char() override {
    p.present();
    while (p.pending.empty()) p.pending = next_key().console;
    const auto c = static_cast<std::uint8_t>(p.pending.front());
    p.pending.erase(0, 1);
    return c;
  }
  void console_flush() override {
    p.pending.clear();
    p.pump(0);
    p.queue.clear();
  }
  std::uint8_t last_key_number() override { return (p.last.code >> 8) & 0x7F; }
  std::uint8_t last_shift_state() override { return p.last.shift; }

 private:
  // Pointer events that nobody asked for before a key are passed over.
  void drop_pointers() {
    while (!p.queue.empty() && p.queue.front().pointer) p.queue.pop_front();
  }
  bool key_waits() {
    drop_pointers();
    if (p.queue.empty()) p.pump(0);
    drop_pointers();
    return !p.queue.empty();
  }
  // Waits for a key and takes it.
  const KeyStroke& next_key() {
    for (;;) {
      drop_pointers();
      if (!p.queue.empty()) break;
      p.pump(-1);
    }
    p.last = std::move(p.queue.front().key);
    p.queue.pop_front();
    return p.last;
  }
};

// Host: present() and play(loop_count, until) (starts the sound, which
// ends by `until`).
template <class Host>
struct HostBuzzer final : Buzzer {
  Host& p;
  explicit HostBuzzer(Host& host) : p(host) {}
  void sound(std::uint16_t loop_count) override {
    p.present();
    // The sound keeps its length and nothing else runs meanwhile: the time
    // the host takes to start it is part of the length, never added to it.
    const auto until = std::chrono::steady_clock::now() + buzzer_length(loop_count);
    p.play(loop_count, until);
    std::this_thread::sleep_until(until);
  }
};

// f·1-f·10 live in the loader's spare bytes, so they survive the restarts;
// without a loader, in the host's own. Host: block (the loader's, or
// nullptr), local_keys (11 slots of 16 bytes).
template <class Host>
struct BlockFunctionKeys final : FunctionKeys {
  Host& p;
  explicit BlockFunctionKeys(Host& host) : p(host) {}
  std::uint8_t* slot(std::uint16_t key) {
    if (key < 1 || key > 10) return nullptr;
    if (p.block != nullptr) return p.block + kFunctionKeysAt + (key - 1) * kFunctionKeyBytes;
    return p.local_keys[key].data();
  }
  void read_definition(std::uint16_t key, std::span<std::uint8_t, 16> out) override {
    if (auto* s = slot(key)) std::copy_n(s, 16, out.begin());
  }
  void set_definition(std::uint16_t key, std::span<const std::uint8_t, 16> in) override {
    if (auto* s = slot(key)) std::copy(in.begin(), in.end(), s);
  }
};

// The environment block the host built at its start. Host: env_bytes.
template <class Host>
struct HostEnvironment final : Environment {
  Host& p;
  explicit HostEnvironment(Host& host) : p(host) {}
  std::span<const std::uint8_t> block() const override { return p.env_bytes; }
};

// The loader's block the host mapped, if any. Host: block.
template <class Host>
struct BlockLoaderLink final : LoaderLink {
  Host& p;
  explicit BlockLoaderLink(Host& host) : p(host) {}
  std::span<std::uint8_t> parent_block() override {
    if (p.block == nullptr) return {};
    return {p.block, kLoaderBlockBytes};
  }
};

// Host: present(), leave() (the terminal or console back as the user had
// it) and exit_process(status).
template <class Host>
struct HostEnd final : Process {
  Host& p;
  explicit HostEnd(Host& host) : p(host) {}
  [[noreturn]] void end(int status) override {
    p.present();
    p.leave();
    p.exit_process(status);
  }
};

}  // namespace kumo::platform
