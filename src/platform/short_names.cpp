#include "platform/short_names.h"

namespace kumo::platform {

namespace {

// Three bytes of the name, '~' and four of the hash fill the eight of a base.
constexpr std::size_t kAliasStemBytes = 3;
constexpr std::size_t kAliasHashChars = 4;
constexpr std::uint64_t kAliasHashValues = 36ull * 36 * 36 * 36;

// FNV-1a over the host name's bytes and the attempt: any name, any process,
// the same value.
std::uint64_t name_hash(std::string_view host_name, unsigned attempt) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&](std::uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  for (const char c : host_name) mix(static_cast<std::uint8_t>(c));
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(attempt >> shift));
  return hash;
}

std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Single bytes DOS accepts in a name (after upper-casing); half-width
// katakana included.
bool valid_name_byte(std::uint8_t b) {
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return true;
  if (b >= 0xA1 && b <= 0xDF) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(b)) != std::string_view::npos;
}

// The bytes of part as an alias takes them: letters upper-cased, dots and
// blanks dropped, other bytes DOS refuses turned into '_', cut to at most
// limit bytes without splitting a pair.
std::string alias_part(std::string_view part, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < part.size();) {
    const std::size_t len = sjis_char_length(part, i);
    if (len == 2) {
      if (out.size() + 2 > limit) break;
      out.append(part.substr(i, 2));
    } else {
      const char c = ascii_upper(part[i]);
      if (c != '.' && c != ' ') {
        if (out.size() + 1 > limit) break;
        out += valid_name_byte(static_cast<std::uint8_t>(c)) ? c : '_';
      }
    }
    i += len;
  }
  return out;
}

// A host name that has no Shift_JIS form, reduced to ASCII: each character
// outside ASCII (a UTF-8 sequence, or a stray byte) becomes one '_'.
std::string ascii_form(std::string_view host_name) {
  std::string out;
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    const std::uint8_t b = byte_at(host_name, i);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b & 0xC0) != 0x80) {
      out += '_';
    }
  }
  return out;
}

std::string_view without_leading_dots(std::string_view name) {
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return name;
}

// The extension an alias takes from a name: up to three bytes after its last
// dot. A name that has an 8.3 form has the same one.
std::string extension_of(std::string_view rest) {
  const std::size_t dot = rest.rfind('.');
  return dot == std::string_view::npos ? std::string() : alias_part(rest.substr(dot + 1), 3);
}

// The 11 bytes of a name or pattern as a directory entry holds them, letters
// in upper case: base padded to 8, extension to 3. '*' fills the rest of its
// field with '?'.
std::array<char, 11> fields(std::string_view text) {
  std::array<char, 11> out;
  out.fill(' ');
  std::size_t i = 0;
  auto fill = [&](std::size_t begin, std::size_t end) {
    std::size_t pos = begin;
    while (i < text.size() && text[i] != '.') {
      const std::size_t len = sjis_char_length(text, i);
      if (len == 1 && text[i] == '*') {
        while (pos < end) out[pos++] = '?';
      } else if (pos + len <= end) {
        if (len == 1) {
          out[pos++] = ascii_upper(text[i]);
        } else {
          out[pos++] = text[i];
          out[pos++] = text[i + 1];
        }
      } else {
        pos = end;  // a name longer than its field: DOS ignores the rest
      }
      i += len;
    }
  };
  fill(0, 8);
  if (i < text.size() && text[i] == '.') {
    ++i;
    fill(8, 11);
  }
  return out;
}

}  // namespace

bool is_sjis_lead(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool is_sjis_trail(std::uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

std::size_t sjis_char_length(std::string_view text, std::size_t i) {
  return i < text.size() && is_sjis_lead(byte_at(text, i)) && i + 1 < text.size() &&
                 is_sjis_trail(byte_at(text, i + 1))
             ? 2
             : 1;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string dos_upper(std::string_view sjis) {
  std::string out(sjis);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = sjis_char_length(out, i);
    if (len == 1) out[i] = ascii_upper(out[i]);
    i += len;
  }
  return out;
}

namespace {

// The byte lengths of a name's base and extension when DOS takes it as the
// name of one file, whatever their lengths.
struct NameParts {
  std::size_t base = 0;
  std::size_t ext = 0;
};

std::optional<NameParts> name_parts(std::string_view upper) {
  if (upper.empty() || upper == "." || upper == "..") return std::nullopt;
  NameParts parts;
  bool dot = false;
  for (std::size_t i = 0; i < upper.size();) {
    const std::uint8_t b = byte_at(upper, i);
    std::size_t len = 1;
    if (is_sjis_lead(b)) {
      if (i + 1 >= upper.size() || !is_sjis_trail(byte_at(upper, i + 1))) return std::nullopt;
      len = 2;
    } else if (b == '.') {
      if (dot || parts.base == 0) return std::nullopt;
      dot = true;
      ++i;
      continue;
    } else if (!valid_name_byte(b)) {
      return std::nullopt;
    }
    (dot ? parts.ext : parts.base) += len;
    i += len;
  }
  if (dot && parts.ext == 0) return std::nullopt;  // "NAME." is not the host's "NAME"
  return parts;
}

}  // namespace

std::optional<std::string> short_form(std::string_view sjis) {
  std::string name = dos_upper(sjis);
  const auto parts = name_parts(name);
  if (!parts || parts->base > 8 || parts->ext > 3) return std::nullopt;
  return name;
}

bool is_dos_file_name(std::string_view sjis) {
  return name_parts(dos_upper(sjis)).has_value();
}

bool is_new_file_name(std::string_view sjis) {
  if (sjis.empty() || sjis == "." || sjis == "..") return false;
  for (std::size_t i = 0; i < sjis.size(); i += sjis_char_length(sjis, i)) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    if (sjis_char_length(sjis, i) == 1 &&
        (b < 0x20 ||
         std::string_view("*?\"<>|:").find(static_cast<char>(b)) != std::string_view::npos)) {
      return false;
    }
  }
  return true;
}

std::string alias_name(std::string_view host_name, const std::optional<std::string>& sjis,
                       unsigned attempt) {
  const std::string source = sjis ? *sjis : ascii_form(host_name);
  const std::string_view rest = without_leading_dots(source);
  const std::size_t dot = rest.rfind('.');
  const std::string base = alias_part(rest.substr(0, dot), kAliasStemBytes);
  const std::string ext = extension_of(rest);
  std::uint64_t hash = name_hash(host_name, attempt) % kAliasHashValues;
  std::string code(kAliasHashChars, '0');
  for (std::size_t i = kAliasHashChars; i-- > 0; hash /= 36) {
    code[i] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[hash % 36];
  }
  // A name of dots and blanks alone keeps no byte of its own.
  std::string name = base.empty() ? std::string(1, '_') : base;
  name += '~';
  name += code;
  if (!ext.empty()) {
    name += '.';
    name += ext;
  }
  return name;
}

std::string dos_extension(std::string_view host_name, const std::optional<std::string>& sjis) {
  return extension_of(without_leading_dots(sjis ? *sjis : ascii_form(host_name)));
}

std::optional<bool> ascii_name_has_extension(std::string_view host_name,
                                             std::string_view extension) {
  for (const char c : host_name) {
    if (static_cast<std::uint8_t>(c) >= 0x80) return std::nullopt;
  }
  // As extension_of and alias_part take it, byte by byte.
  const std::string_view rest = without_leading_dots(host_name);
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) return extension.empty();
  std::size_t n = 0;
  for (const char raw : rest.substr(dot + 1)) {
    const char c = ascii_upper(raw);
    if (c == '.' || c == ' ') continue;
    if (n == 3) break;
    const char kept = valid_name_byte(static_cast<std::uint8_t>(c)) ? c : '_';
    if (n >= extension.size() || extension[n] != kept) return false;
    ++n;
  }
  return n == extension.size();
}

bool has_wildcards(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t len = sjis_char_length(pattern, i);
    if (len == 1 && (pattern[i] == '*' || pattern[i] == '?')) return true;
    i += len;
  }
  return false;
}

bool matches_pattern(std::string_view pattern, std::string_view dos_name) {
  return DosPattern(pattern).matches(dos_name);
}

DosPattern::DosPattern(std::string_view pattern) : fields_(fields(pattern)) {}

std::optional<std::string> DosPattern::fixed_extension() const {
  std::string ext(fields_.begin() + 8, fields_.end());
  if (ext.find('?') != std::string::npos) return std::nullopt;
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext;
}

bool DosPattern::matches(std::string_view dos_name) const {
  const auto have = fields(dos_name);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != have[i]) return false;
  }
  return true;
}

}  // namespace kumo::platform
