#include "descriptor.h"

#include "base/module.h"
#include "lifecycle.h"

using namespace corvane;

namespace {
int Init(void);

PluginDescriptor descriptor = {
    GP_DESCRIPTOR_VERSION, PLUGIN_BUILTIN_DESCRIPTION, Init, PluginConfig, PluginQuit, nullptr, nullptr,
};

// Initialisation is handed the record: it reads the player's fields of it and
// localises its description.
int Init(void) { return PluginInit(descriptor); }
}  // namespace

PluginDescriptor* Descriptor(void) {
  BindHostWindow(&descriptor.hostWindow);
  return &descriptor;
}
