#pragma once
// Where the Windows loader's block travels: the value of its inherited file
// mapping handle, in decimal, in one variable of the selector's environment.
// Like every loader variable its name begins with LOADER_, which no name the
// selector looks up begins with, and neither the selector's DOS environment
// nor a command sees it.

namespace kumo::platform::win32 {

inline constexpr const wchar_t* kBlockHandleVariable = L"LOADER_BLOCK_HANDLE";

}  // namespace kumo::platform::win32
