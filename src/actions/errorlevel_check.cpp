#include "actions/errorlevel_check.h"

#include <string_view>
#include <vector>

#include "actions/message_box.h"
#include "actions/selection.h"
#include "catalog/scan.h"
#include "console/blank_words.h"
#include "console/console_kit.h"
#include "console/key_access.h"
#include "console/region.h"
#include "console/text_mode_file.h"
#include "console/text_screen.h"
#include "core/selector.h"
#include "platform/text_vram.h"

namespace kumo::actions {

namespace {

constexpr std::size_t kLineBytes = 1023;
// "OK!"
constexpr std::string_view kInOrder = "OK!";
// "エラーレベルの書き方が違うよ。BLOCK:" (36 bytes)
constexpr std::string_view kOutOfOrder =
    "\x83\x47\x83\x89\x81\x5b\x83\x8c\x83\x78\x83\x8b\x82\xcc\x8f\x91\x82\xab\x95\xfb"
    "\x82\xaa\x88\xe1\x82\xa4\x82\xe6\x81\x42"
    "BLOCK:";
// "空のechoがあるよ"
constexpr std::string_view kEmptyEcho =
    "\x8b\xf3\x82\xcc"
    "echo"
    "\x82\xaa\x82\xa0\x82\xe9\x82\xe6";

enum class BlockState { none_yet, in_block, ended, reported };

std::string lower_ascii(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Leading white space, an optional sign and decimal digits, in 32 bits.
std::int32_t parse_number(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && (word[i] == ' ' || (word[i] >= '\t' && word[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  std::uint32_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(word[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::uint16_t report_row(const core::Selector& sel, int block) {
  return static_cast<std::uint16_t>(block % sel.geometry.screen_lines + 1);
}

}  // namespace

bool check_block_order(std::span<const std::int32_t> numbers, std::size_t count) {
  count = std::min(count, numbers.size());
  for (std::size_t i = 1; i < count; ++i) {
    if (static_cast<std::uint32_t>(numbers[i - 1]) <= static_cast<std::uint32_t>(numbers[i])) {
      return false;
    }
  }
  return true;
}

void check_errorlevels(core::Selector& sel, const std::string& path) {
  auto& con = sel.console;
  console::put_string(con, 20, 1, path);
  console::TextReader reader;
  if (!console::open_text(con, reader, path)) {
    show_message(sel, kCannotOpen);
    return;
  }
  (void)console::read_text_line(con, reader, kLineBytes);  // the comment line

  BlockState state = BlockState::none_yet;
  int block = 1;
  bool empty_echo = false;
  // Only the current block is ever tested, so one growing row serves.
  std::vector<std::int32_t> numbers;
  for (;;) {
    const std::string raw = console::read_text_line(con, reader, kLineBytes);
    if (raw.empty()) break;
    // Both tests see the whole line, also one that echoes.
    const std::string line = lower_ascii(raw);
    if (line.find("echo") != std::string::npos) {
      const auto words = console::blank_words(line);
      if (words.size() < 2 || words[1].front() == '\n') empty_echo = true;
    }
    if (line.find("errorlevel") != std::string::npos) {
      state = BlockState::in_block;
    } else if (state == BlockState::in_block) {
      state = BlockState::ended;
    }
    if (state == BlockState::in_block) {
      const auto words = console::blank_words(line);
      for (std::size_t w = 1; w < words.size(); ++w) {
        if (words[w] != "errorlevel") continue;
        numbers.push_back(w + 1 < words.size() ? parse_number(words[w + 1]) : 0);
        ++w;  // the scan goes on after the number's word
      }
    } else if (state == BlockState::ended) {
      const auto row = report_row(sel, block);
      if (check_block_order(numbers, numbers.size())) {
        console::put_string(con, 1, row, kInOrder);
      } else {
        console::put_string(con, 1, row, kOutOfOrder);
        console::put_string(con, static_cast<std::uint16_t>(kOutOfOrder.size() + 2), row,
                            std::to_string(block));
      }
      ++block;
      state = BlockState::reported;
      numbers.clear();
    }
  }
  if (empty_echo) console::put_string(con, 1, report_row(sel, block), kEmptyEcho);
  console::close_text(con, reader);
}

void errorlevel_command(core::Selector& sel) {
  auto& con = sel.console;
  console::save_region(con, 1, 1, platform::kColumns,
                       static_cast<std::uint16_t>(sel.geometry.screen_lines));
  console::clear_screen(con);
  // The empty slot names no file: the check finds nothing to open.
  std::string path = catalog::copy_batch_directory(sel);
  if (const auto* entry = selected_entry(sel)) path += entry->file_name;
  check_errorlevels(sel, path);
  console::beep(con);
  (void)console::wait_key(con);
  console::restore_region(con);
  core::cursor_to_screen_row(sel.state);
}

}  // namespace kumo::actions
