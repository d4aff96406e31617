#pragma once
// A batch file's bytes as the text a UTF-8 program shows or edits, and back.
// On disk a batch file is Shift_JIS (code page 932) with CR LF line ends and
// perhaps a Ctrl-Z end mark; the text is UTF-8 with LF alone.

#include <cstddef>
#include <string>
#include <string_view>

namespace kumo::helpers {

// Whether bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);

// The text an editor gets for a file.
struct EditingText {
  enum class Form {
    kShiftJis,  // utf8 holds the converted text
    kAsIs,      // the editor gets the file itself: UTF-8 already, or no Shift_JIS
  };
  Form form = Form::kAsIs;
  std::string utf8{};
  bool ctrl_z_end = false;  // the file ended with Ctrl-Z, which the text leaves out
};

// ASCII counts as Shift_JIS, so that a character typed into it is saved in
// Shift_JIS; a file that is UTF-8 with other characters stays UTF-8.
EditingText editing_text(std::string_view file);

// The text a viewer shows: the same conversion, but never refused; a byte
// that is no character shows as U+FFFD.
std::string shown_text(std::string_view file);

// What becomes of an edited text.
struct WriteBack {
  enum class Outcome {
    kUnchanged,      // the file stays byte for byte as it was
    kChanged,        // bytes are the file's new contents
    kUnconvertible,  // line (from 1) holds character, which Shift_JIS lacks
  };
  Outcome outcome = Outcome::kUnchanged;
  std::string bytes{};
  std::size_t line = 0;
  std::string character{};
};

// The file's new bytes after the editor turned given (from editing_text of
// original) into edited. Lines the user left as they were keep their
// original bytes, so that a character with two codes keeps the one it had.
WriteBack write_back(std::string_view original, const EditingText& given, std::string_view edited);

}  // namespace kumo::helpers
