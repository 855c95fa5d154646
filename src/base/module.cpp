#include "module.h"

namespace {
const HWND* hostWindowField;
HINSTANCE pluginInstance;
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
