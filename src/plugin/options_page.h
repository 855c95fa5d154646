// The plug-in's page in the player's Preferences dialog: dialog 100 with its two tabs.
#pragma once

// Registers the page with its localised name and tab captions.
void RegisterOptionsPage(void);
// Opens the Preferences dialog at the page, on the tab it last showed.
void OpenOptionsPrefs(void);
// The framework's teardown; in the module that owns the framework it removes
// every module's pages.
void RemoveOptionsPage(void);
