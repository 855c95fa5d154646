#include "entry.h"

#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/module.h"
#include "host/requests.h"
#include "records.h"

using namespace corvane;

namespace {
bool TitlesKnownFor(DWORD version) {
  return version <= HOST_VERSION_LAST_CLASSIC_ENTRIES || version >= HOST_VERSION_FIRST_EXTENDED_ENTRIES;
}
}  // namespace

bool EntryTitlesKnown(void) { return TitlesKnownFor(GetHostVersion(HostWindow())); }

void AddPlaylistEntry(const wchar_t* file, const wchar_t* title, int length) {
  DWORD version = GetHostVersion(HostWindow());
  // A title makes the player read the words after it, which moved between
  // releases: a length read as the extension's text pointer would fault in it.
  // Without a title every release reads the file alone.
  if (!TitlesKnownFor(version)) title = nullptr;
  if (version >= HOST_VERSION_FIRST_EXTENDED_ENTRIES) {
    EnqueueRecordExtended entry = {file, title, nullptr, length};
    AskHost(HC_ENQUEUE_FILE_W, reinterpret_cast<WPARAM>(&entry));
  } else {
    EnqueueRecordClassic entry = {file, title, length};
    AskHost(HC_ENQUEUE_FILE_W, reinterpret_cast<WPARAM>(&entry));
  }
}
