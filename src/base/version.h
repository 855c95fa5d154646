// The plug-in's version, as the description, the message-box caption and the
// file's version resource show it. The three numbers are the one place the
// version is written: the texts are made from them, and the build reads the
// release's file names, the installer's and the uninstaller's version from here.
#pragma once

#define PLUGIN_VERSION_MAJOR 2
#define PLUGIN_VERSION_MINOR 7
#define PLUGIN_VERSION_PATCH 0

#define PLUGIN_VERSION_TEXT_(number) #number
#define PLUGIN_VERSION_TEXT(number) PLUGIN_VERSION_TEXT_(number)
#define PLUGIN_VERSION_A                                                                     \
  PLUGIN_VERSION_TEXT(PLUGIN_VERSION_MAJOR) "." PLUGIN_VERSION_TEXT(PLUGIN_VERSION_MINOR) "." \
  PLUGIN_VERSION_TEXT(PLUGIN_VERSION_PATCH)
#define PLUGIN_VERSION_W L"" PLUGIN_VERSION_A
