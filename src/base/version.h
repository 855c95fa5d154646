// The plug-in's version, as the description and the message-box caption show it.
#pragma once

#define PLUGIN_VERSION_A "2.5.3"
#define PLUGIN_VERSION_W L"2.5.3"
