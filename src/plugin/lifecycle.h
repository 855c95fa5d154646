// Initialisation, configuration and quit, as the player calls them through the descriptor.
#pragma once

int PluginInit(void);
void PluginConfig(void);
void PluginQuit(void);

// StartupMessage steps (wParam of the plug-in's own message).
enum StartupStep { STARTUP_RUN_DELAYED = 0, STARTUP_REPEAT_SEEK = 1, STARTUP_CHAIN_END = 2 };

// The player's code for the name "corvane"; -1 before registration.
int StartupMessage(void);
