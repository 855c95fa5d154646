// Initialisation, configuration and quit, as the player calls them through the descriptor.
#pragma once

int PluginInit(void);
void PluginConfig(void);
void PluginQuit(void);
