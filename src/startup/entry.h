// Adding one entry to the player's playlist, in the record its release reads.
#pragma once
#include <windows.h>

// True when the player's release is known to read a title and length with an
// entry; otherwise only the file is handed over.
bool EntryTitlesKnown(void);

// Adds `file` with an optional display title and its length in seconds; the
// player copies the strings during the request.
void AddPlaylistEntry(const wchar_t* file, const wchar_t* title, int length);
