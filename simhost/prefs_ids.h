// The player's Preferences dialog: its template and the controls plug-ins find in it.
#pragma once

#define IDD_SIM_PREFS 215
#define IDC_SIM_PREFS_TREE 1173
#define IDC_SIM_PREFS_PAGE_AREA 1186
// The page the player shows when a page's template is found nowhere.
#define IDD_SIM_PREFS_FAILED_PAGE 216
#define IDC_SIM_PREFS_FAILED_TEXT 1187
