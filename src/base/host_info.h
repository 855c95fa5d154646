// The player's version and INI locations, asked once and kept.
#pragma once
#include <windows.h>

namespace corvane {

const size_t HOST_INI_FILE_CAPACITY = 520;
const size_t INI_DIRECTORY_CAPACITY = 260;

// Asks the player (code 0) through `window` the first time only.
DWORD GetHostVersion(HWND window);

// Fill and return the module's buffers; narrow requests below HOST_VERSION_WIDE_INI.
const wchar_t* GetHostIniFile(HWND window);
const wchar_t* GetIniDirectory(HWND window);

}  // namespace corvane
