// The record through which the player reaches the plug-in, as the player lays it out.
#pragma once
#include <windows.h>
#include <stddef.h>

#include "base/version.h"

// Layout fixed by the player's general-purpose plug-in interface.
struct PluginDescriptor {
  int version;                  // GP_DESCRIPTOR_VERSION
  const char* description;      // narrow text; localised by PluginInit
  int (*init)(void);            // 0 done, 1 stopped early
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;              // filled by the player before init
  HINSTANCE instance;           // filled by the player before init
};
static_assert(sizeof(PluginDescriptor) == 28, "descriptor is seven 32-bit words");
static_assert(offsetof(PluginDescriptor, version) == 0, "");
static_assert(offsetof(PluginDescriptor, description) == 4, "");
static_assert(offsetof(PluginDescriptor, init) == 8, "");
static_assert(offsetof(PluginDescriptor, config) == 12, "");
static_assert(offsetof(PluginDescriptor, quit) == 16, "");
static_assert(offsetof(PluginDescriptor, hostWindow) == 20, "");
static_assert(offsetof(PluginDescriptor, instance) == 24, "");

const int GP_DESCRIPTOR_VERSION = 0x10;

#define PLUGIN_BUILTIN_DESCRIPTION "Corvane v" PLUGIN_VERSION_A
