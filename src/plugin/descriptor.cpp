#include "descriptor.h"

int PluginInit(void);
void PluginConfig(void);
void PluginQuit(void);

namespace {
PluginDescriptor descriptor = {
    GP_DESCRIPTOR_VERSION, PLUGIN_BUILTIN_DESCRIPTION, PluginInit, PluginConfig, PluginQuit, nullptr, nullptr,
};
HINSTANCE pluginInstance;
}  // namespace

PluginDescriptor* Descriptor(void) { return &descriptor; }
HWND HostWindow(void) { return descriptor.hostWindow; }
HINSTANCE PluginInstance(void) { return pluginInstance; }
void SetPluginInstance(HINSTANCE instance) { pluginInstance = instance; }
