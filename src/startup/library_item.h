// One result of a media-library query, read in the layout of the player's release.
#pragma once
#include <windows.h>

#include "records.h"

// The fields a title can be made of; texts may be null, numbers 0 or less when
// the library does not know them.
struct LibraryItemFields : LibraryItemDetails {
  const wchar_t* file;
  const wchar_t* title;
};

enum LibraryItemLayout {
  LIBRARY_ITEMS_NOT_KNOWN,  // only the file name, the same in every layout, is read
  LIBRARY_ITEMS_CLASSIC,
  LIBRARY_ITEMS_EXTENDED,
};

LibraryItemLayout LibraryItemLayoutOf(DWORD hostVersion);

// Fills `fields` from the 128 bytes at `item`; what the layout does not give is
// null or 0.
void ReadLibraryItem(const BYTE* item, LibraryItemLayout layout, LibraryItemFields* fields);
