#include "module.h"

namespace {
const HWND* hostWindowField;
HINSTANCE pluginInstance;
}  // namespace

void BindHostWindow(const HWND* field) { hostWindowField = field; }
HWND HostWindow(void) { return hostWindowField ? *hostWindowField : nullptr; }
HINSTANCE PluginInstance(void) { return pluginInstance; }
void SetPluginInstance(HINSTANCE instance) { pluginInstance = instance; }
