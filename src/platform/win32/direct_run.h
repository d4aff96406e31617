#pragma once
// The direct run on Windows, which has no overlay: the selector starts the
// program in its own console, waits for it and ends with its exit status.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"

namespace kumo::platform::win32 {

// Starts program (a host path) with the arguments, inheriting no handle and
// none of the loader's variables; on success ends this process with the
// program's exit status and does not return. A start that fails gives the
// DOS error: 2 not found, 3 path not found, 5 access denied, 8 not enough
// memory, 11 no program.
dos::Error run_in_place(const std::wstring& program, const std::vector<std::wstring>& arguments);

// The command line that makes CommandLineToArgvW (and the C runtimes) give
// back program and arguments word for word.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

// An environment block (NAME=value strings, each ended by a zero, and a
// final zero) without the loader's variables.
std::wstring without_loader_variables(const wchar_t* block);

}  // namespace kumo::platform::win32
