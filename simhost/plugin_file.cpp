// The one place the simulated player knows the plug-in's own file: in an
// object of its own, so that a program that never asks for it (the runner for
// plug-in authors, which the kit carries) links nothing of it.
#include "helpers.h"
#include "host.h"

namespace sim {

std::wstring PluginPath() { return BesideProgram(L"gen_corvane.dll"); }

std::wstring Host::CopyOfPlugin(const std::wstring& fileName) const {
  std::wstring folder = iniDirectory + L"\\Plugins";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring path = folder + L"\\" + fileName;
  return CopyFileW(PluginPath().c_str(), path.c_str(), FALSE) ? path : std::wstring();
}

}  // namespace sim
