// The one descriptor, the plug-in's entry: the player reaches initialisation,
// configuration and quit (lifecycle.h) through it.
#pragma once
#include "descriptor_record.h"

// The player asks for it before anything else, so this is also where the module
// learns where its host window will be filled in.
PluginDescriptor* Descriptor(void);
