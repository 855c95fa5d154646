/*
 * Gives the player the descriptor through a function with C linkage.
 */
#include "descriptor.h"

extern "C" PluginDescriptor* winampGetGeneralPurposePlugin(void) { return Descriptor(); }
