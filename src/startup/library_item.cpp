/*
 * Picks an item layout from the player's version, then copies a raw library item into one common
 * record.
 */
#include "library_item.h"

#include "base/host_codes.h"
#include "records.h"

namespace {
template <typename Item>
void CopyFields(const Item& item, LibraryItemFields* fields) {
  fields->title = item.title;
  // Assigns only the base part, so the file and title already set are kept.
  static_cast<LibraryItemDetails&>(*fields) = item.details;
}
}  // namespace

LibraryItemLayout LibraryItemLayoutOf(DWORD hostVersion) {
  if (hostVersion <= HOST_VERSION_LAST_CLASSIC_ITEMS) return LIBRARY_ITEMS_CLASSIC;
  if (hostVersion >= HOST_VERSION_FIRST_EXTENDED_ITEMS) return LIBRARY_ITEMS_EXTENDED;
  return LIBRARY_ITEMS_NOT_KNOWN;
}

void ReadLibraryItem(const BYTE* item, LibraryItemLayout layout, LibraryItemFields* fields) {
  *fields = LibraryItemFields();
  // The file pointer is at offset 0 in both layouts, so this holds for an unknown one too.
  fields->file = reinterpret_cast<const LibraryItemClassic*>(item)->file;
  if (layout == LIBRARY_ITEMS_CLASSIC) CopyFields(*reinterpret_cast<const LibraryItemClassic*>(item), fields);
  else if (layout == LIBRARY_ITEMS_EXTENDED) CopyFields(*reinterpret_cast<const LibraryItemExtended*>(item), fields);
}
