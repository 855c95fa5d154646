// The plug-in's version, as the description, the message-box caption and the
// file's version resource show it. The build reads the release's file names from
// here and refuses to configure when the texts and the numbers disagree.
#pragma once

#define PLUGIN_VERSION_MAJOR 2
#define PLUGIN_VERSION_MINOR 5
#define PLUGIN_VERSION_PATCH 3
#define PLUGIN_VERSION_A "2.5.3"
#define PLUGIN_VERSION_W L"2.5.3"
