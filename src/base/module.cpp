/*
 * Keeps the player's window field and the plug-in's instance, and manages the references that keep
 * this module loaded.
 */
#include "module.h"

namespace corvane {

namespace {
const HWND* hostWindowField;
HINSTANCE pluginInstance;
HMODULE heldModule;
int holds;
}  // namespace

void BindHostWindow(const HWND* field) { hostWindowField = field; }
HWND HostWindow(void) { return hostWindowField ? *hostWindowField : nullptr; }
HINSTANCE PluginInstance(void) { return pluginInstance; }
void SetPluginInstance(HINSTANCE instance) { pluginInstance = instance; }

void KeepModuleLoaded(void) {
  HMODULE self;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&KeepModuleLoaded), &self);
}

void HoldModule(void) {
  HMODULE self;
  // Without the unchanged-refcount flag, success adds a module reference, which ReleaseModule
  // gives back.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HoldModule), &self)) {
    return;
  }
  heldModule = self;
  ++holds;
}

void ReleaseModule(void) {
  // With no counted hold, FreeLibrary would drop a reference that HoldModule never took.
  if (holds == 0) return;
  --holds;
  FreeLibrary(heldModule);
}

}  // namespace corvane
