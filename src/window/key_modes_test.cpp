#include "key_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace kumo::window {
namespace {

// A libvterm terminal as the window keeps it: the sequences libvterm leaves
// alone come to the window's fallback.
struct Terminal {
  Terminal() : vt(vterm_new(25, 80)) {
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, on_output, this);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_set_unrecognised_fallbacks(screen, &kFallbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Terminal() { vterm_free(vt); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

  static void on_output(const char* bytes, size_t len, void* user) {
    static_cast<Terminal*>(user)->output.append(bytes, len);
  }
  static int on_csi(const char* leader, const long args[], int argcount, const char*, char command,
                    void* user) {
    auto& t = *static_cast<Terminal*>(user);
    return leader != nullptr &&
                   modify_other_keys_sequence(t.modes, leader[0], args, argcount, command)
               ? 1
               : 0;
  }
  static constexpr VTermParserCallbacks kFallbacks{nullptr, nullptr, nullptr, on_csi,
                                                   nullptr, nullptr, nullptr};

  VTerm* vt;
  KeyModes modes;
  std::string output;
};

TEST(WindowKeyModes, ModifyOtherKeysFollowsTheProgramsSequences) {
  struct Case {
    const char* sequence;
    int level;  // after it, from level 1
  };
  const Case cases[] = {
      {"\x1b[>4;2m", 2}, {"\x1b[>4;0m", 0}, {"\x1b[>4m", 0},
      {"\x1b[>4;1m", 1}, {"\x1b[>5;2m", 1},  // another resource
      {"\x1b[4;2m", 1},                      // plain SGR: underline, faint
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
    Terminal terminal;
    terminal.modes.modify_other_keys = 1;
    terminal.write(c.sequence);
    EXPECT_EQ(terminal.modes.modify_other_keys, c.level);
  }
}

TEST(WindowKeyModes, DecckmIsReadFromLibvtermAndItsOutputGoesOnAsBefore) {
  Terminal terminal;
  EXPECT_FALSE(application_cursor_keys(terminal.vt, Terminal::on_output, &terminal));
  terminal.write("\x1b[?1h");
  EXPECT_TRUE(application_cursor_keys(terminal.vt, Terminal::on_output, &terminal));
  terminal.write("\x1b[?1l");
  EXPECT_FALSE(application_cursor_keys(terminal.vt, Terminal::on_output, &terminal));
  // The probe's own bytes never reach the pty; the terminal's answers do.
  EXPECT_EQ(terminal.output, "");
  terminal.write("\x1b[5n");
  EXPECT_EQ(terminal.output, "\x1b[0n");
}

TEST(WindowKeyModes, BracketedPasteIsReadFromLibvterm) {
  Terminal terminal;
  EXPECT_FALSE(bracketed_paste(terminal.vt, Terminal::on_output, &terminal));
  terminal.write("\x1b[?2004h");
  EXPECT_TRUE(bracketed_paste(terminal.vt, Terminal::on_output, &terminal));
  terminal.write("\x1b[?2004l");
  EXPECT_FALSE(bracketed_paste(terminal.vt, Terminal::on_output, &terminal));
  EXPECT_EQ(terminal.output, "");
}

}  // namespace
}  // namespace kumo::window
