#include "helpers/dos_text.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "helpers/cp932_stream.h"
#include "platform/posix/dos_name.h"

namespace kumo::helpers {

namespace {

namespace posix = kumo::platform::posix;

constexpr char kCtrlZ = '\x1A';

bool has_non_ascii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// CR LF to LF; a CR elsewhere is text and stays.
std::string lf_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  for (;;) {
    const auto end = text.find('\n', at);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(at));
      return lines;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The first character of a line that has no Shift_JIS form, as the user can
// read it.
std::string first_unconvertible(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto n = std::min(utf8_length(static_cast<unsigned char>(line[i])), line.size() - i);
    const auto character = line.substr(i, n);
    if (!posix::utf8_to_cp932(character)) {
      if (is_utf8(character)) return std::string(character);
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto b = static_cast<unsigned char>(line[i]);
      return std::string("byte ") + kHex[b >> 4] + kHex[b & 15] + "h";
    }
    i += n;
  }
  return {};
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 1, code = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, code = b & 0x07u;
    } else {
      return false;
    }
    if (i + n >= bytes.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and what lies beyond U+10FFFF.
    if ((n == 2 && code < 0x800) || (n == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

EditingText editing_text(std::string_view file) {
  EditingText text;
  if (has_non_ascii(file) && is_utf8(file)) return text;
  std::string_view body = file;
  if (!body.empty() && body.back() == kCtrlZ) {
    body.remove_suffix(1);
    text.ctrl_z_end = true;
  }
  auto utf8 = posix::cp932_to_utf8(body);
  if (!utf8) return EditingText{};
  text.form = EditingText::Form::kShiftJis;
  text.utf8 = lf_lines(*utf8);
  return text;
}

std::string shown_text(std::string_view file) {
  if (has_non_ascii(file) && is_utf8(file)) return lf_lines(file);
  std::string_view body = file;
  if (!body.empty() && body.back() == kCtrlZ) body.remove_suffix(1);
  Cp932Stream stream;
  std::string utf8 = stream.feed(body);
  utf8 += stream.finish();
  return lf_lines(utf8);
}

WriteBack write_back(std::string_view original, const EditingText& given, std::string_view edited) {
  // An editor that saves with CR LF, or adds the final line end the text
  // lacked, has changed nothing the user meant.
  const std::string text = lf_lines(edited);
  if (text == given.utf8 ||
      (text == given.utf8 + "\n" && (given.utf8.empty() || given.utf8.back() != '\n'))) {
    return {};
  }

  std::string_view body = original;
  if (given.ctrl_z_end && !body.empty()) body.remove_suffix(1);
  std::unordered_map<std::string, std::string_view> kept;
  for (auto line : split_lines(body)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto utf8 = posix::cp932_to_utf8(line)) kept.emplace(std::move(*utf8), line);
  }

  WriteBack result{.outcome = WriteBack::Outcome::kChanged};
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) result.bytes += "\r\n";
    if (const auto found = kept.find(std::string(lines[i])); found != kept.end()) {
      result.bytes += found->second;
    } else if (auto sjis = posix::utf8_to_cp932(lines[i])) {
      result.bytes += *sjis;
    } else {
      return {.outcome = WriteBack::Outcome::kUnconvertible,
              .bytes = {},
              .line = i + 1,
              .character = first_unconvertible(lines[i])};
    }
  }
  if (given.ctrl_z_end) result.bytes.push_back(kCtrlZ);
  return result;
}

}  // namespace kumo::helpers
