// Initialisation, configuration and quit, as the player calls them through the
// descriptor (descriptor.h), which hands initialisation its record.
#pragma once
#include "descriptor_record.h"

int PluginInit(PluginDescriptor& descriptor);
void PluginConfig(void);
void PluginQuit(void);
