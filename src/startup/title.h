// Display titles for library results, made by the player from the item's own
// fields the way its own library makes them: no file is opened at start.
#pragma once
#include "library_item.h"

const size_t TITLE_BUFFER_CAPACITY = 2048;

// The player's title for the item in its own title format, or null when it made
// none. The one buffer is overwritten by the next call.
const wchar_t* FormatItemTitle(const LibraryItemFields& item);
