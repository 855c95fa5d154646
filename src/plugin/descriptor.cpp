#include "descriptor.h"

#include "base/module.h"
#include "lifecycle.h"

using namespace corvane;

namespace {
PluginDescriptor descriptor = {
    GP_DESCRIPTOR_VERSION, PLUGIN_BUILTIN_DESCRIPTION, PluginInit, PluginConfig, PluginQuit, nullptr, nullptr,
};
}  // namespace

PluginDescriptor* Descriptor(void) {
  BindHostWindow(&descriptor.hostWindow);
  return &descriptor;
}
