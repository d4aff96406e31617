// kumo-window: the selector in a window of its own, a small terminal made
// for it. The loader runs on a pty inside the window; libvterm keeps the
// screen, the pictures' cell painter draws it with GNU Unifont at 640 x 400,
// scaled by whole numbers.

#include <SDL.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "key_bytes.h"
#include "key_modes.h"
#include "kitty_keyboard.h"
#include "loader/posix/window_terminal.h"
#include "platform/posix/write_fully.h"
#include "png_writer.h"
#include "scale_step.h"
#include "screen_frame.h"
#include "selection_input.h"
#include "session_end.h"
#include "test_hook.h"
#include "unifont.h"
#include "window_sound.h"

namespace {

constexpr const char* kUsage =
    "usage: kumo-window [--scale N] [--visual-bell] [--screenshot FILE] [KUMO_ARGS...]\n"
    "Runs the loader kumo (beside kumo-window) with KUMO_ARGS in a window of\n"
    "80 x 25 cells of 8 x 16 pixels, each pixel N x N (default 2).\n"
    "  --scale N         the window's scale, 1 to 8\n"
    "  --visual-bell     flash the screen on the terminal bell instead of the beep\n"
    "  --screenshot FILE where the Print Screen key writes the screen as PNG\n"
    "                    (default kumo-window.png)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

struct Options {
  int scale = 2;
  bool visual_bell = false;
  std::string screenshot = "kumo-window.png";
  std::vector<std::string> kumo_args;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--scale" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), options.scale);
      if (error != std::errc{} || end != value.data() + value.size() || options.scale < 1 ||
          options.scale > 8)
        return false;
    } else if (arg == "--visual-bell") {
      options.visual_bell = true;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else if (arg == "--scale" || arg == "--screenshot") {
      return false;
    } else {
      options.kumo_args.emplace_back(arg);
    }
  }
  return true;
}

// The window resized to the screen at the nearest whole scale; maximized or
// full screen, the window system keeps the size, and the picture is
// centred at the largest whole scale that fits.
int snap_to_scale(SDL_Window* sdl_window, int scale) {
  if ((SDL_GetWindowFlags(sdl_window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0)
    return scale;
  constexpr kumo::window::PixelSize kScreen{kumo::window::kColumns * kumo::pictures::kCellWidth,
                                            kumo::window::kRows * kumo::pictures::kCellHeight};
  kumo::window::PixelSize size;
  SDL_GetWindowSize(sdl_window, &size.width, &size.height);
  kumo::window::PixelSize display;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(sdl_window), &usable) == 0)
    display = {usable.w, usable.h};
  const int snapped = kumo::window::snapped_scale(scale, size, kScreen, display);
  if (size.width != kScreen.width * snapped || size.height != kScreen.height * snapped)
    SDL_SetWindowSize(sdl_window, kScreen.width * snapped, kScreen.height * snapped);
  return snapped;
}

// The loader beside this program, in the build tree's bin/ as installed.
std::filesystem::path loader_path() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()) / "kumo";
}

// What the terminal's callbacks change.
struct Terminal {
  int master = -1;
  kumo::window::CursorState cursor;
  kumo::window::KeyModes modes;
  kumo::window::KittyKeyboard kitty;
  std::string title = "kumo";
  bool dirty = true;
  bool title_changed = true;
  int bell_frames = 0;
  bool visual_bell = false;
  kumo::window::WindowSound* sound = nullptr;
  bool blink_on = true;  // the blinking cells' shown half
  kumo::window::SelectionInput pointer;
};

void on_output(const char* bytes, size_t len, void* user) {
  kumo::platform::posix::write_fully(static_cast<Terminal*>(user)->master,
                                     std::string_view(bytes, len));
}

int on_damage(VTermRect, void* user) {
  static_cast<Terminal*>(user)->dirty = true;
  return 1;
}

int on_move_cursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto& t = *static_cast<Terminal*>(user);
  t.cursor.pos = pos;
  t.cursor.visible = visible != 0;
  t.dirty = true;
  return 1;
}

int on_property(VTermProp prop, VTermValue* value, void* user) {
  auto& t = *static_cast<Terminal*>(user);
  if (kumo::window::cursor_property(t.cursor, prop, *value)) {
    t.dirty = true;
    return 1;
  }
  switch (prop) {
    case VTERM_PROP_MOUSE:
      t.pointer.program_mouse = value->number != VTERM_PROP_MOUSE_NONE;
      break;
    case VTERM_PROP_TITLE:
      t.title = value->string != nullptr ? value->string : "";
      t.title_changed = true;
      break;
    default:
      return 0;
  }
  t.dirty = true;
  return 1;
}

int on_bell(void* user) {
  auto& t = *static_cast<Terminal*>(user);
  if (t.visual_bell) {
    t.bell_frames = 6;
    t.dirty = true;
  } else {
    t.sound->bell(kumo::window::WindowSound::Clock::now());
  }
  return 1;
}

// The click's escape sequence from the selector inside.
int on_osc(const char* command, size_t length, void* user) {
  auto& t = *static_cast<Terminal*>(user);
  return t.sound->osc({command, length}, kumo::window::WindowSound::Clock::now()) ? 1 : 0;
}

// The kitty keyboard protocol, which libvterm does not know.
int on_csi(const char* leader, const long args[], int argcount, const char* intermed, char command,
           void* user) {
  auto& t = *static_cast<Terminal*>(user);
  if (leader == nullptr || (intermed != nullptr && *intermed != 0)) return 0;
  if (kumo::window::modify_other_keys_sequence(t.modes, leader[0], args, argcount, command))
    return 1;
  const long first = argcount > 0 ? CSI_ARG_OR(args[0], 0) : 0;
  const kumo::window::KittyAnswer answer =
      kumo::window::kitty_sequence(t.kitty, leader[0], first, command);
  kumo::platform::posix::write_fully(t.master, answer.reply);
  t.modes.kitty = kumo::window::kitty_on(t.kitty);
  return answer.handled ? 1 : 0;
}

bool write_png(const kumo::pictures::Image& image, const std::string& file) {
  const auto png = kumo::pictures::encode_png(image);
  if (!png) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out);
}

pid_t start_loader(int& master, const Options& options) {
  winsize size{};
  size.ws_row = kumo::window::kRows;
  size.ws_col = kumo::window::kColumns;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child != 0) return child;
  ::setenv("TERM", "xterm-256color", 1);
  // The selector then sends what only this window draws (the vertical line).
  ::setenv("TERM_PROGRAM", "kumo-window", 1);
  ::setenv("TERM_PROGRAM_VERSION", KUMO_VERSION, 1);
  ::unsetenv("COLUMNS");
  ::unsetenv("LINES");
  // The loader inside leaves the audio device to the window: it tells the
  // window's pty by this name from a terminal started inside the window.
  if (const char* pty = ::ttyname(STDIN_FILENO))
    ::setenv(kumo::loader::kWindowTerminalVariable, pty, 1);
  const std::string loader = loader_path().string();
  std::vector<char*> argv{const_cast<char*>(loader.c_str())};
  for (const auto& arg : options.kumo_args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(loader.c_str(), argv.data());
  std::fprintf(stderr, "kumo-window: cannot run %s\n", loader.c_str());
  ::_exit(127);
}

int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kumo;
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::puts("kumo-window " KUMO_VERSION);
    return 0;
  }
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const pictures::FontLoad load = pictures::load_unifont(pictures::kDebianUnifontDir);
  if (!load.font) {
    std::fprintf(stderr, "kumo-window: %s\n", load.error.c_str());
    return 1;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "kumo-window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  constexpr int kWidth = window::kColumns * pictures::kCellWidth;
  constexpr int kHeight = window::kRows * pictures::kCellHeight;
  SDL_Window* sdl_window =
      SDL_CreateWindow("kumo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       kWidth * options.scale, kHeight * options.scale, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = sdl_window ? SDL_CreateRenderer(sdl_window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "kumo-window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_SetWindowMinimumSize(sdl_window, kWidth, kHeight);
  int scale = options.scale;
  Uint32 resized_at = 0;  // the user's last resize, not snapped yet; 0: none

  window::WindowAudio audio;
  window::WindowSound sound(audio);
  Terminal terminal;
  terminal.visual_bell = options.visual_bell;
  terminal.sound = &sound;
  const pid_t loader = start_loader(terminal.master, options);
  if (loader < 0) {
    std::fprintf(stderr, "kumo-window: cannot open a pty\n");
    SDL_Quit();
    return 1;
  }

  VTerm* vt = vterm_new(window::kRows, window::kColumns);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, on_output, &terminal);
  VTermScreen* screen = vterm_obtain_screen(vt);
  static const VTermScreenCallbacks kScreenCallbacks{
      on_damage, nullptr, on_move_cursor, on_property, on_bell, nullptr, nullptr, nullptr};
  static const VTermParserCallbacks kFallbacks{nullptr, nullptr, nullptr, on_csi,
                                               on_osc,  nullptr, nullptr};
  vterm_screen_set_callbacks(screen, &kScreenCallbacks, &terminal);
  vterm_screen_set_unrecognised_fallbacks(screen, &kFallbacks, &terminal);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);

  window::TestHook test_hook = window::test_hook_from_environment();
  window::note_loader(test_hook, loader);

  SDL_StartTextInput();
  pictures::Image frame;
  int raw = 0;
  bool ended = false;
  bool closing = false;
  Uint32 closed_at = 0;
  while (!ended) {
    // A program the loader left behind may hold the pty open: the loader's
    // end is the window's.
    ended = ::waitpid(loader, &raw, WNOHANG) == loader;
    // A loader that outlives its hang-up a while is killed.
    if (closing && SDL_GetTicks() - closed_at > 3000) ::kill(-loader, SIGKILL);
    pollfd in{terminal.master, POLLIN, 0};
    const int ready = ::poll(&in, 1, 10);
    if (ready > 0) {
      char buffer[8192];
      const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
      if (n > 0) {
        vterm_input_write(vt, buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the loader and everything on the pty ended
      }
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      const window::InputResult input =
          window::selection_input(terminal.pointer, event, vt, screen);
      if (input.redraw) terminal.dirty = true;
      if (!input.paste.empty()) {
        kumo::platform::posix::write_fully(
            terminal.master,
            window::paste_bytes(input.paste, window::bracketed_paste(vt, on_output, &terminal)));
      }
      if (input.taken) continue;
      if (event.type == SDL_QUIT && !closing) {
        closing = true;
        closed_at = SDL_GetTicks();
        window::hang_up(loader, terminal.master);
      } else if (event.type == SDL_TEXTINPUT) {
        // CTRL and ALT keys are sent from their key events.
        if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) == 0)
          kumo::platform::posix::write_fully(terminal.master, event.text.text);
      } else if (event.type == SDL_KEYDOWN) {
        if (event.key.keysym.sym == SDLK_PRINTSCREEN) {
          if (!write_png(window::paint_frame(screen, terminal.cursor, *load.font),
                         options.screenshot))
            std::fprintf(stderr, "kumo-window: cannot write %s\n", options.screenshot.c_str());
          continue;
        }
        terminal.modes.application_cursor =
            window::application_cursor_keys(vt, on_output, &terminal);
        const std::string bytes =
            window::key_bytes(event.key.keysym.sym, event.key.keysym.mod, terminal.modes);
        kumo::platform::posix::write_fully(terminal.master, bytes);
      } else if (event.type == SDL_WINDOWEVENT) {
        terminal.dirty = true;
        if (event.window.event == SDL_WINDOWEVENT_RESIZED) resized_at = SDL_GetTicks() | 1;
      }
    }
    // Snapped once the resizing rests, so that a drag is not fought.
    if (resized_at != 0 && SDL_GetTicks() - resized_at > 200) {
      resized_at = 0;
      scale = snap_to_scale(sdl_window, scale);
    }
    sound.rest(window::WindowSound::Clock::now());
    if (terminal.title_changed) {
      SDL_SetWindowTitle(sdl_window, terminal.title.c_str());
      terminal.title_changed = false;
    }
    const bool blink_on = window::blink_shown(SDL_GetTicks());
    if (blink_on != terminal.blink_on) {
      terminal.blink_on = blink_on;
      terminal.dirty = true;
    }
    if (terminal.dirty || terminal.bell_frames > 0) {
      frame = window::paint_frame(screen, terminal.cursor, *load.font, blink_on,
                                  terminal.pointer.selection);
      std::vector<Uint32> argb(frame.pixels.size());
      const bool flash = terminal.bell_frames > 0;
      for (std::size_t i = 0; i < argb.size(); ++i) {
        const auto& rgb = pictures::kPc98Palette[frame.pixels[i] ^ (flash ? 7 : 0)];
        argb[i] = 0xFF000000u | (Uint32{rgb.red} << 16) | (Uint32{rgb.green} << 8) | rgb.blue;
      }
      if (terminal.bell_frames > 0) --terminal.bell_frames;
      SDL_UpdateTexture(texture, nullptr, argb.data(), kWidth * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      terminal.dirty = false;
    }
    if (window::run_test_hook(test_hook, screen, terminal.cursor, *load.font, terminal.modes.kitty,
                              SDL_GetTicks()) == window::HookAction::close &&
        !closing) {
      closing = true;
      closed_at = SDL_GetTicks();
      window::hang_up(loader, terminal.master);
    }
  }
  while (!ended && ::waitpid(loader, &raw, 0) < 0 && errno == EINTR) {
  }
  // What the loader left on the pty ends with it.
  window::end_session(loader, 1000);
  const int status = exit_status(raw);
  vterm_free(vt);
  sound.close();
  ::close(terminal.master);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(sdl_window);
  SDL_Quit();
  return status;
}
