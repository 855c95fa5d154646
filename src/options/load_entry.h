// The load-on-start entry's buttons on "Extra Options": choosing a file with the
// system's open-file dialog, and the help box on what the entry may hold.
#pragma once
#include <windows.h>

// Lets the user pick a file or playlist for file_load and shows the result in
// edit 1020 of `page`. Cancelling leaves file_load as it was.
void BrowseForLoadFile(HWND page);

// The help text on files, playlists and media-library queries, in a message box
// owned by `page`, captioned with the plug-in's box title.
void ShowLoadHelp(HWND page);
