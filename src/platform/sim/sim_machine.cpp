#include "platform/sim/sim_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/cell_glyph.h"
#include "platform/crt_bios.h"
#include "platform/environment_block.h"
#include "platform/sim/fresh_directory.h"

namespace kumo::sim {

namespace {

// An empty polling loop this long with no key left means the script is over.
constexpr int kIdlePollsBeforeExhausted = 2000;

}  // namespace

// The program's replacement by the direct run: out of the test's sight the
// selector does not come back.
struct ProgramReplaced {};

struct SimMachine::Parts {
  explicit Parts(SimMachine& s) : sim(s), files(s.root_path) {}

  struct Keys;
  struct Screen final : platform::TextVram {
    SimMachine& sim;
    Keys& keys;
    platform::ConsoleEscapes escapes;
    Screen(SimMachine& s, Keys& k) : sim(s), keys(k) {}
    void store_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t word) override {
      sim.planes.store(segment, offset, word);
    }
    std::uint16_t load_word(std::uint16_t segment, std::uint16_t offset) const override {
      return sim.planes.load(segment, offset);
    }
    std::uint8_t bios_byte(std::uint16_t segment, std::uint16_t offset) const override {
      const std::uint32_t linear = std::uint32_t{segment} * 16 + offset;
      if (linear == platform::kMachineFlagsSegment * 16u + platform::kMachineFlagsOffset) {
        return sim.screen_config.high_resolution ? platform::kHighResolutionFlag : 0x00;
      }
      if (linear == platform::kDosLineModeSegment * 16u + platform::kDosLineModeOffset)
        return sim.screen_config.dos_line_mode;
      if (linear == platform::kRasterLinesOffset) return 0x0F;  // 16 raster lines per row
      return 0;
    }
    std::uint16_t crt_bios(std::uint16_t ax, std::uint16_t bx) override {
      const auto& c = sim.screen_config;
      if ((ax >> 8) == (platform::kModeByteCall >> 8)) {
        std::uint8_t mode = c.mode_byte;
        if (bx == platform::kC0A3Interface) {
          mode = static_cast<std::uint8_t>(c.extension == CrtExtension::c0a3
                                               ? (mode | platform::kC0A3Present)
                                               : (mode & ~platform::kC0A3Present));
        }
        return static_cast<std::uint16_t>((ax & 0xFF00) | mode);
      }
      if (ax == platform::kC0A3Lines && c.extension == CrtExtension::c0a3) {
        return static_cast<std::uint16_t>(c.c0a3_ah << 8 | c.c0a3_al);
      }
      if (ax == platform::kExt5454Probe && bx == platform::kExt5454Interface &&
          c.extension == CrtExtension::ext5454) {
        return platform::kExt5454Interface;
      }
      if (ax == platform::kExt5454Lines && c.extension == CrtExtension::ext5454) {
        return static_cast<std::uint16_t>(0x1800 | c.ext5454_lines);
      }
      return ax;
    }
    void cursor_display(bool on) override { sim.cursor_visible = on; }
    void cursor_position(std::uint16_t offset) override { sim.cursor_offset = offset; }
    void cursor_form(platform::CursorForm form) override { sim.cursor_form = form; }
    bool height_changed() override { return std::exchange(sim.height_change, false); }
    void show_host_screen() override;
    void console_out(std::uint8_t byte) override {
      sim.console_output.push_back(static_cast<char>(byte));
      switch (escapes.feed(byte)) {
        case platform::ConsoleCommand::clear_screen:
          sim.clear_shown();
          ++sim.screen_clears;
          break;
        case platform::ConsoleCommand::hide_key_line:
          sim.key_line_visible = false;
          break;
        case platform::ConsoleCommand::show_key_line:
          sim.key_line_visible = true;
          break;
        case platform::ConsoleCommand::none:
          break;
      }
    }
  };

  struct Keys final : platform::Keyboard {
    SimMachine& sim;
    std::deque<SimKey> queue;
    SimKey last;
    std::string pending;  // console bytes of the key taken last, not yet read
    int empty_polls = 0;
    explicit Keys(SimMachine& s) : sim(s) {}
    // Pointer events that nobody asked for before a key are passed over.
    void drop_pointers() {
      while (!queue.empty() && queue.front().pointer) queue.pop_front();
    }
    SimKey take() {
      drop_pointers();
      if (queue.empty()) throw KeysExhausted{};
      last = queue.front();
      queue.pop_front();
      empty_polls = 0;
      return last;
    }
    void drop_typed_ahead() {
      pending.clear();
      while (!queue.empty() && queue.front().typed_ahead) queue.pop_front();
    }
    bool empty_poll() {
      if (++empty_polls > kIdlePollsBeforeExhausted) throw KeysExhausted{};
      return true;
    }
    std::uint16_t bios_wait_key() override {
      pending.clear();
      return take().code;
    }
    std::uint16_t bios_poll_key() override {
      drop_pointers();
      if (queue.empty() && empty_poll()) return 0;
      pending.clear();
      return take().code;
    }
    platform::KeyOrPointer poll_key_or_pointer() override {
      if (queue.empty() && empty_poll()) return {};
      if (queue.front().pointer) {
        platform::KeyOrPointer out{.code = 0, .pointer = queue.front().pointer};
        queue.pop_front();
        empty_polls = 0;
        return out;
      }
      pending.clear();
      return {.code = take().code, .pointer = {}};
    }
    std::uint8_t bios_shift_state() override {
      for (const SimKey& k : queue) {
        if (!k.pointer) return k.shift;
      }
      return 0;
    }
    void bios_flush() override { drop_typed_ahead(); }
    std::uint8_t console_wait_char() override {
      while (pending.empty()) pending = take().console;
      const auto c = static_cast<std::uint8_t>(pending.front());
      pending.erase(0, 1);
      return c;
    }
    void console_flush() override { drop_typed_ahead(); }
    std::uint8_t last_key_number() override { return (last.code >> 8) & 0x7F; }
    std::uint8_t last_shift_state() override { return last.shift; }
  };

  struct Sound final : platform::Buzzer {
    SimMachine& sim;
    explicit Sound(SimMachine& s) : sim(s) {}
    void sound(std::uint16_t loop_count) override { sim.sounds.push_back(loop_count); }
  };

  struct Env final : platform::Environment {
    std::vector<std::uint8_t> bytes;
    std::span<const std::uint8_t> block() const override { return bytes; }
  };

  struct Loader final : platform::LoaderLink {
    SimMachine& sim;
    explicit Loader(SimMachine& s) : sim(s) {}
    std::span<std::uint8_t> parent_block() override {
      if (!sim.loader_block) return {};
      return *sim.loader_block;
    }
  };

  struct Keys16 final : platform::FunctionKeys {
    SimMachine& sim;
    explicit Keys16(SimMachine& s) : sim(s) {}
    void read_definition(std::uint16_t k, std::span<std::uint8_t, 16> out) override {
      if (k >= 1 && k <= 10)
        std::copy(sim.function_keys[k].begin(), sim.function_keys[k].end(), out.begin());
    }
    void set_definition(std::uint16_t k, std::span<const std::uint8_t, 16> in) override {
      if (k >= 1 && k <= 10) std::copy(in.begin(), in.end(), sim.function_keys[k].begin());
    }
  };

  struct Hooks final : platform::ConsoleHooks {
    SimMachine& sim;
    explicit Hooks(SimMachine& s) : sim(s) {}
    std::uint32_t get_vector(std::uint8_t n) override { return sim.vectors[n]; }
    void set_vector(std::uint8_t n, std::uint32_t h) override { sim.vectors[n] = h; }
    void set_break_check(bool on) override { sim.break_check = on; }
  };

  struct Time final : platform::Clock {
    SimMachine& sim;
    dos::ClockDate date_now{1994, 3, 7};
    dos::ClockTime time_now{9, 5, 7, 0};
    explicit Time(SimMachine& s) : sim(s) {}
    dos::ClockTime time() override { return time_now; }
    dos::ClockDate date() override { return date_now; }
    void idle() override { ++sim.idle_calls; }
  };

  struct End final : platform::Process {
    [[noreturn]] void end(int status) override { throw ProcessEnded{status}; }
  };

  SimMachine& sim;
  Keys keys{sim};
  Screen screen{sim, keys};
  Sound sound{sim};
  SimFiles files;
  Env env;
  Loader loader{sim};
  Keys16 fkeys{sim};
  Hooks hooks{sim};
  Time time{sim};
  End end;
  platform::Machine machine{screen, keys,  sound, files, sim.memory, env,
                            loader, fkeys, hooks, time,  end};
  platform::CellDecoder decoder;
};

void SimMachine::Parts::Screen::show_host_screen() {
  sim.host_screen_views.push_back({sim.shown_chars(), sim.shown_attrs()});
  // Waits for its key as INT 18h 00h does.
  (void)keys.bios_wait_key();
}

SimMachine::SimMachine(SimScreenConfig screen)
    : screen_config(screen), root_path(make_fresh_directory("kumo-sim-")) {
  parts_ = std::make_unique<Parts>(*this);
  parts_->files.on_exec_success = [] { throw ProgramReplaced{}; };
  set_environment({});
}

SimMachine::~SimMachine() {
  parts_.reset();
  std::error_code ignored;
  std::filesystem::permissions(root_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (auto& entry : std::filesystem::recursive_directory_iterator(root_path, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(root_path, ignored);
}

platform::Machine& SimMachine::machine() {
  return parts_->machine;
}

void SimMachine::push_key(SimKey k) {
  parts_->keys.queue.push_back(std::move(k));
}
void SimMachine::push_keys(const std::vector<SimKey>& keys) {
  for (const auto& k : keys) push_key(k);
}
std::size_t SimMachine::keys_left() const {
  return parts_->keys.queue.size();
}

std::size_t SimMachine::beeps() const {
  return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), 0xA000));
}
std::size_t SimMachine::clicks() const {
  return static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), 0x1500));
}

void SimMachine::set_clock(dos::ClockDate date, dos::ClockTime time) {
  parts_->time.date_now = date;
  parts_->time.time_now = time;
}

void SimMachine::set_environment(const std::vector<std::string>& strings,
                                 std::string program_path) {
  parts_->env.bytes = platform::make_environment_block(strings, program_path);
}

void SimMachine::set_environment_bytes(std::vector<std::uint8_t> bytes) {
  parts_->env.bytes = std::move(bytes);
}

SimFiles& SimMachine::files() {
  return parts_->files;
}
const std::filesystem::path& SimMachine::root() const {
  return root_path;
}

void SimMachine::make_loader_block(std::uint8_t status, std::uint16_t state_size) {
  std::vector<std::uint8_t> block(platform::kLoaderBlockBytes, 0);
  std::copy(platform::kSignature.begin(), platform::kSignature.end(),
            block.begin() + platform::kSignatureAt);
  platform::set_block_word(block, platform::kStateOffsetAt, kStateAreaAt);
  platform::set_block_word(block, platform::kStateSizeAt, state_size);
  block[platform::kStatusAt] = status;
  loader_block = std::move(block);
}

void SimMachine::clear_shown() {
  planes.clear(screen_config.high_resolution);
}

const std::vector<std::uint16_t>& SimMachine::shown_chars() const {
  return planes.chars(screen_config.high_resolution);
}
const std::vector<std::uint16_t>& SimMachine::shown_attrs() const {
  return planes.attrs(screen_config.high_resolution);
}

const platform::CellDecoder& SimMachine::decoder() const {
  return parts_->decoder;
}

RunEnd run(SimMachine& sim, const std::function<void(platform::Machine&)>& entry) {
  RunEnd end;
  try {
    entry(sim.machine());
  } catch (const ProcessEnded& e) {
    end.ended = true;
    end.status = e.status;
  } catch (const KeysExhausted&) {
    end.keys_exhausted = true;
  } catch (const ProgramReplaced&) {
    end.ended = true;
    end.replaced = true;
  }
  return end;
}

std::uint16_t char_cell(const SimMachine& sim, int column, int row) {
  return sim.shown_chars()[static_cast<std::size_t>((row - 1) * platform::kColumns + (column - 1))];
}
std::uint8_t attr_cell(const SimMachine& sim, int column, int row) {
  return static_cast<std::uint8_t>(
      sim.shown_attrs()[static_cast<std::size_t>((row - 1) * platform::kColumns + (column - 1))] &
      0xFF);
}

std::string text_row(const SimMachine& sim, int row) {
  const auto& chars = sim.shown_chars();
  const auto first = static_cast<std::size_t>((row - 1) * platform::kColumns);
  return platform::decode_row(
      sim.decoder(), std::span<const std::uint16_t>(chars.data() + first, platform::kColumns));
}

std::vector<std::uint8_t> attr_row(const SimMachine& sim, int row) {
  std::vector<std::uint8_t> out;
  for (int c = 1; c <= platform::kColumns; ++c) out.push_back(attr_cell(sim, c, row));
  return out;
}

std::string attr_hex(const SimMachine& sim, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", attr_cell(sim, c, row));
    if (!out.empty()) out.push_back(' ');
    out += buf;
  }
  return out;
}

}  // namespace kumo::sim
