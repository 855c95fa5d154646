#include "library.h"

#include "base/host_codes.h"
#include "base/host_info.h"
#include "base/module.h"
#include "entry.h"
#include "host/requests.h"
#include "library_item.h"
#include "records.h"
#include "state/settings.h"
#include "title.h"

using namespace corvane;

namespace {
HWND libraryWindow;
int libraryLookupCode;

// The library's window, cached while it exists; null or stale without a library.
HWND FindLibraryWindow(void) {
  if (libraryWindow && IsWindow(libraryWindow)) return libraryWindow;
  if (libraryLookupCode < FIRST_REGISTERED_CODE) {
    libraryLookupCode = int(AskHost(HC_REGISTER_NAME, reinterpret_cast<WPARAM>(LIBRARY_LOOKUP_NAME)));
  }
  // A code in the player's own range names one of its requests (101 would clear
  // the playlist): it is never sent as the lookup, and there is no library.
  if (libraryLookupCode < FIRST_REGISTERED_CODE) {
    libraryWindow = nullptr;
    return nullptr;
  }
  libraryWindow = reinterpret_cast<HWND>(AskHost(libraryLookupCode, WPARAM(-1)));
  // The query record holds pointers into this process, and after a low code the
  // answer is that of another request (the player's version, say): only a
  // window of this process is the library.
  DWORD owner = 0;
  if (!IsWindow(libraryWindow) || !GetWindowThreadProcessId(libraryWindow, &owner) ||
      owner != GetCurrentProcessId()) {
    libraryWindow = nullptr;
  }
  return libraryWindow;
}

}  // namespace

void RunLibraryQuery(const wchar_t* text) {
  LibraryQuery query = {text + 1, 0, nullptr, 0, 0};
  LRESULT answer = SendMessageW(FindLibraryWindow(), MLM_REQUEST, reinterpret_cast<WPARAM>(&query), ML_RUN_QUERY);
  // A library that claims success without results adds nothing.
  if (answer == 1 && query.items && query.count > 0) {
    LibraryItemLayout layout = LibraryItemLayoutOf(GetHostVersion(HostWindow()));
    // A title needs the item's fields and a record that carries it.
    bool formatTitles = Settings().use_atf != 0 && layout != LIBRARY_ITEMS_NOT_KNOWN && EntryTitlesKnown();
    for (int i = 0; i < query.count; ++i) {
      LibraryItemFields item;
      ReadLibraryItem(query.items + size_t(i) * LIBRARY_ITEM_BYTES, layout, &item);
      AddPlaylistEntry(item.file, formatTitles ? FormatItemTitle(item) : nullptr, item.length);
    }
  }
  // Released whatever the run answered; the strings stayed the library's until now.
  SendMessageW(FindLibraryWindow(), MLM_REQUEST, reinterpret_cast<WPARAM>(&query), ML_FREE_QUERY);
}
