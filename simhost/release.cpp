#include "release.h"

#include <cstdio>
#include <cstring>

namespace sim {

Release ReleaseOf(DWORD version) {
  Release release = {"", EntryLayout::Classic, ItemLayout::Classic, true, true};
  if (version == PLAYER_5_9) snprintf(release.name, sizeof release.name, "5.9");
  else if (version == PLAYER_5_666) snprintf(release.name, sizeof release.name, "5.666");
  else snprintf(release.name, sizeof release.name, "%u.%x", unsigned(version >> 12 & 0xF), unsigned(version & 0xFF));
  // 5.66 extended its library's items; the add-entry record followed by 5.9,
  // and the releases after 5.666 are read the way 5.9 reads it.
  if (version >= 0x5066) release.items = ItemLayout::Extended;
  if (version > PLAYER_5_666) release.entries = EntryLayout::Extended;
  release.wideIniCodes = version >= 0x5058;
  release.safeModeRestart = version >= 0x5064;
  return release;
}

EntryRecordRead ReadEntryRecord(const Release& release, const void* record) {
  const BYTE* bytes = static_cast<const BYTE*>(record);
  EntryRecordRead read = {};
  std::memcpy(&read.file, bytes, 4);
  std::memcpy(&read.title, bytes + 4, 4);
  if (!read.title) return read;
  int length = 0;
  if (release.entries == EntryLayout::Classic) {
    std::memcpy(&length, bytes + 8, 4);
  } else {
    std::memcpy(&read.ext, bytes + 8, 4);
    std::memcpy(&length, bytes + 12, 4);
  }
  read.length = length;
  return read;
}

}  // namespace sim
