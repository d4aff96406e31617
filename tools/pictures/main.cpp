// kumo-pictures: PNG pictures of the selector's screens for the README.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "png_writer.h"
#include "scenes.h"
#include "screen_image.h"
#include "unifont.h"

namespace {

constexpr const char* kUsage =
    "usage: kumo-pictures [--font DIR] [--scale N] BATCH_DIR OUT_DIR\n"
    "Writes list.png, help.png, popup.png and errorlevel.png of the selector\n"
    "listing BATCH_DIR on the simulated PC-98, drawn with GNU Unifont from DIR\n"
    "(default /usr/share/unifont), each pixel N x N (default 1: 640 x 400).\n";

struct Options {
  std::filesystem::path font_dir = kumo::pictures::kDebianUnifontDir;
  int scale = 1;
  std::filesystem::path batch_dir;
  std::filesystem::path out_dir;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  std::vector<std::string_view> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--font" && i + 1 < argc) {
      options.font_dir = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), options.scale);
      if (error != std::errc{} || end != value.data() + value.size() || options.scale < 1 ||
          options.scale > 8) {
        return std::nullopt;
      }
    } else if (arg.starts_with("-")) {
      return std::nullopt;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return std::nullopt;
  options.batch_dir = paths[0];
  options.out_dir = paths[1];
  return options;
}

bool write_file(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kumo::pictures;
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const FontLoad load = load_unifont(options->font_dir);
  if (!load.font) {
    std::fprintf(stderr, "kumo-pictures: %s\n", load.error.c_str());
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(options->out_dir, error);

  const kumo::platform::CellDecoder decoder;
  for (const Scene& scene : readme_scenes()) {
    const Capture shot = capture(scene, options->batch_dir);
    if (!shot.screen) {
      std::fprintf(stderr, "kumo-pictures: %s\n", shot.error.c_str());
      return 1;
    }
    const auto png = encode_png(paint_screen(*shot.screen, decoder, *load.font, options->scale));
    const auto file = options->out_dir / scene.file;
    if (!png || !write_file(file, *png)) {
      std::fprintf(stderr, "kumo-pictures: cannot write %s\n", file.string().c_str());
      return 1;
    }
    std::printf("%s\n", file.string().c_str());
  }
  return 0;
}
