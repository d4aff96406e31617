#pragma once
// What the loader and the selector agree on beyond the block's fixed fields:
// where the block travels, and the loader's own fields in its spare bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/loader_block_layout.h"

namespace kumo::platform::posix {

// The selector's end of the loader's link (loader_descriptors.h), inherited
// by the selector alone, over which it asks for the loader's block and the
// sound channel. No name the selector looks up (KUMO, TMP, COMSPEC, EDITOR,
// PAGER, QXDEF) begins these names, so no look-up can mistake them.
inline constexpr const char* kLinkFdVariable = "LOADER_LINK_FD";
// The key protocol the loader probed once: "kitty", "modify-other-keys" or "legacy".
inline constexpr const char* kKeyProtocolVariable = "LOADER_KEY_PROTOCOL";
// "off" when the user asked for no mouse (--no-mouse); else the selector
// has the terminal report clicks and the wheel.
inline constexpr const char* kMouseVariable = "LOADER_MOUSE";
// The loader's drive map, "C=/;D=/data".
inline constexpr const char* kDrivesVariable = "LOADER_DRIVES";
// "on" when the terminal is kumo-window's, which owns the audio device: the
// loader gives no sound channel, the beep is the bell and the click the
// window's own escape sequence (window_tone.h).
inline constexpr const char* kWindowVariable = "LOADER_WINDOW";

// The private work directory the loader made for the session, in DOS form:
// what the selector's TMP then names. Unset when TMP itself serves.
inline constexpr const char* kWorkDirectoryVariable = "LOADER_WORK_DIRECTORY";

// Every variable of the loader's begins so. They are the selector's alone:
// neither its DOS environment nor any command it starts sees them.
inline constexpr std::string_view kLoaderVariablePrefix = "LOADER_";
// entry: "NAME=value", as the environment holds it.
constexpr bool is_loader_variable(std::string_view entry) {
  return entry.starts_with(kLoaderVariablePrefix);
}

// The terminal's modes as the loader found them (a termios): what a
// selector whose loader is gone puts back, there being nobody else to.
inline constexpr std::size_t kTerminalAt = 0x300;
inline constexpr std::size_t kTerminalBytes = kLoaderBlockBytes - kTerminalAt;
static_assert(kTerminalAt >= kStateAreaAt + kStateAreaBytes);

}  // namespace kumo::platform::posix
