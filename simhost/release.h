// The releases of the player the simulation can be, told apart by the version
// that code GET_VERSION answers: the records each reads, and the codes it knows.
#pragma once
#include <windows.h>

#include <optional>

namespace sim {

const DWORD PLAYER_5_666 = 0x5066;  // 5.666, the same number as 5.66
const DWORD PLAYER_5_9 = 0x5092;

// The add-entry record: {file, title, length} in 12 bytes, or with a text
// pointer `ext` before the length in 16.
enum class EntryLayout { Classic, Extended };
// The media library's 128-byte result item: 11 text pointers then the numbers,
// or with `ext` after the title, which moves everything from the album on by 4.
enum class ItemLayout { Classic, Extended };

struct Release {
  char name[8];          // as people name the release: "5.9", "5.666", else "5.yx" from the version
  EntryLayout entries;
  ItemLayout items;
  bool wideIniCodes;     // GET_INI_FILE and GET_INI_FOLDER are known
  bool safeModeRestart;  // RESTART_SAFE_MODE is known (from 5.64)
};

// The release that reports `version`. Where no release is known to have read a
// record one way or the other, the stricter reader is taken: the extended one.
Release ReleaseOf(DWORD version);

// The add-entry record as a release reads it, before it copies any text: with a
// null title the file alone, nothing else read.
struct EntryRecordRead {
  const wchar_t* file;
  const wchar_t* title;
  const wchar_t* ext;          // copied as a text when not null
  std::optional<int> length;   // read only with a title
};
EntryRecordRead ReadEntryRecord(const Release& release, const void* record);

}  // namespace sim
