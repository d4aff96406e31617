#include "png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>

namespace kumo::pictures {
namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

struct Decoded {
  Image image;
  std::vector<Rgb> palette;
};

// A reader of just what a PNG decoder must check for our files: the
// signature, every chunk's CRC, the header, the palette and filter-0 lines.
std::optional<Decoded> decode_png(const std::vector<std::uint8_t>& png) {
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
    return std::nullopt;
  }
  Decoded out;
  std::vector<std::uint8_t> idat;
  bool ended = false;
  for (std::size_t at = 8; at < png.size() && !ended;) {
    if (at + 12 > png.size()) return std::nullopt;
    const std::uint32_t length = u32_at(png, at);
    if (at + 12 + length > png.size()) return std::nullopt;
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::uint8_t* data = png.data() + at + 8;
    if (crc32(0L, png.data() + at + 4, length + 4) != u32_at(png, at + 8 + length)) {
      return std::nullopt;
    }
    if (type == "IHDR") {
      if (length != 13 || data[8] != 8 || data[9] != 3 || data[12] != 0) return std::nullopt;
      out.image.width = static_cast<int>(u32_at(png, at + 8));
      out.image.height = static_cast<int>(u32_at(png, at + 12));
    } else if (type == "PLTE") {
      for (std::uint32_t i = 0; i + 2 < length; i += 3) {
        out.palette.push_back({data[i], data[i + 1], data[i + 2]});
      }
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended) return std::nullopt;

  const auto width = static_cast<std::size_t>(out.image.width);
  const auto height = static_cast<std::size_t>(out.image.height);
  std::vector<std::uint8_t> raw((width + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      raw_size != raw.size()) {
    return std::nullopt;
  }
  for (std::size_t y = 0; y < height; ++y) {
    const auto line = raw.begin() + static_cast<std::ptrdiff_t>(y * (width + 1));
    if (*line != 0) return std::nullopt;
    out.image.pixels.insert(out.image.pixels.end(), line + 1,
                            line + 1 + static_cast<std::ptrdiff_t>(width));
  }
  return out;
}

Image patterned(int width, int height) {
  Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    image.pixels.push_back(static_cast<std::uint8_t>((i * 7 + i / width) % 8));
  }
  return image;
}

TEST(PicturePng, DecodesToTheSamePixelsAndPalette) {
  struct Case {
    const char* name;
    Image image;
  };
  const Case cases[] = {
      {"one pixel", Image{1, 1, {5}}},
      // Not square, so that width and height cannot swap unseen.
      {"every colour, 8 x 3", patterned(8, 3)},
      {"a screen's width", patterned(640, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = encode_png(c.image);
    ASSERT_TRUE(png);
    const auto decoded = decode_png(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image, c.image);
    EXPECT_EQ(decoded->palette, std::vector<Rgb>(kPc98Palette.begin(), kPc98Palette.end()));
  }
}

}  // namespace
}  // namespace kumo::pictures
