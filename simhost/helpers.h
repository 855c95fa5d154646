// Small helpers of the simulated player that its programs and tests use too.
#pragma once
#include <windows.h>

#include <string>

namespace sim {

// The whole text of a window or control.
std::wstring WindowText(HWND window);

// Registers a window class of this program once; later calls do nothing.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// gen_corvane.dll beside the running program.
std::wstring PluginPath();
// The program the player runs as: the path of this process's own image.
std::wstring ProgramPath();
// A file beside the running program.
std::wstring BesideProgram(const wchar_t* file);
std::string Narrow(const std::wstring& text);

}  // namespace sim
