// Code page 932 through iconv.
#include <iconv.h>

#include "platform/code_page.h"

namespace kumo::platform {

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

// One direction, opened at its first use: most users convert one way only.
class Direction {
 public:
  Direction(const char* to, const char* from) : to_(to), from_(from) {}
  ~Direction() {
    if (cd_ != kClosed) iconv_close(cd_);
  }
  Direction(const Direction&) = delete;
  Direction& operator=(const Direction&) = delete;

  std::optional<std::string> convert(std::string_view text) {
    if (cd_ == kClosed) cd_ = iconv_open(to_, from_);
    if (cd_ == kClosed) return std::nullopt;
    std::string in(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no shift state from the last call
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  const char* to_;
  const char* from_;
  iconv_t cd_ = kClosed;
};

}  // namespace

struct CodePage932::Converters {
  Direction to_utf8{"UTF-8", "CP932"};
  Direction from_utf8{"CP932", "UTF-8"};
};

CodePage932::CodePage932() : converters_(std::make_unique<Converters>()) {}
CodePage932::~CodePage932() = default;

std::optional<std::string> CodePage932::host_to_utf8(std::string_view cp932) const {
  return converters_->to_utf8.convert(cp932);
}

std::optional<std::string> CodePage932::host_from_utf8(std::string_view utf8) const {
  return converters_->from_utf8.convert(utf8);
}

}  // namespace kumo::platform
