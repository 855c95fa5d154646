// The client of the player's media library: its window, found through a name
// registered with the player, and its queries.
#pragma once
#include <windows.h>

// Runs the query after the leading "?" of `text` and adds every result to the
// playlist in order; the results are always released.
void RunLibraryQuery(const wchar_t* text);
