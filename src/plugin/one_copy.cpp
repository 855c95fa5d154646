#include "one_copy.h"

#include <windows.h>

#include "base/module.h"

using namespace corvane;

namespace {
// Fixed for every version and build of the plug-in, and made from nothing of
// the copy's own (its file name, its path): any two copies find each other. It
// holds the module of the copy that runs.
const wchar_t RUNNING_COPY_PROPERTY[] = L"Corvane.RunningCopy";
}  // namespace

bool AnotherCopyRuns(void) { return GetPropW(HostWindow(), RUNNING_COPY_PROPERTY) != nullptr; }

void ClaimPlayer(void) { SetPropW(HostWindow(), RUNNING_COPY_PROPERTY, HANDLE(PluginInstance())); }

void ReleasePlayer(void) {
  // At the player's exit the window is gone already, and the claim with it.
  HWND window = HostWindow();
  if (IsWindow(window) && GetPropW(window, RUNNING_COPY_PROPERTY) == HANDLE(PluginInstance())) {
    RemovePropW(window, RUNNING_COPY_PROPERTY);
  }
}
