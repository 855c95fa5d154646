// The media-library plug-in of the simulated player: a window that answers the
// query request with items of 128 bytes and keeps them until they are freed.
#include <cstring>
#include <map>

#include "codes.h"
#include "helpers.h"
#include "host.h"

namespace sim {
namespace {


// The query record as the library reads and fills it.
struct QueryRecord {
  const wchar_t* query;
  int maxResults;
  void* items;
  int count;
  int libraryUse;
};
static_assert(sizeof(QueryRecord) == 20, "five 32-bit words");

const size_t ITEM_SIZE = 128;
const size_t ITEM_FILE_OFFSET = 0;
const size_t ITEM_LENGTH_OFFSET = 56;

// Results stay valid from the run until the free of the same record.
struct HeldResults {
  std::vector<std::wstring> files;
  std::vector<unsigned char> items;
};
std::map<const void*, HeldResults> held;

void RunQuery(Host* host, QueryRecord* q) {
  MediaLibrary& lib = host->library;
  const Misbehaviour::Library& misbehave = host->options.misbehave.library;
  lib.queries.push_back(q->query ? q->query : L"<null>");
  if (q->maxResults || q->items || q->count || q->libraryUse) ++lib.uncleanQueries;
  HeldResults& h = held[q];
  h.files.clear();
  for (const MediaLibrary::Item& item : lib.results) h.files.push_back(item.file);
  h.items.assign(lib.results.size() * ITEM_SIZE, 0xCD);  // the bytes we do not define are noise
  for (size_t i = 0; i < lib.results.size(); ++i) {
    unsigned char* item = &h.items[i * ITEM_SIZE];
    const wchar_t* file = h.files[i].c_str();
    std::memcpy(item + ITEM_FILE_OFFSET, &file, sizeof file);
    std::memcpy(item + ITEM_LENGTH_OFFSET, &lib.results[i].length, sizeof(int));
  }
  q->items = misbehave.nullItems || h.items.empty() ? nullptr : h.items.data();
  q->count = misbehave.overrideCount ? misbehave.count : int(lib.results.size());
}

void FreeQuery(Host* host, QueryRecord* q) {
  ++host->library.frees;
  auto found = held.find(q);
  if (found == held.end()) {
    ++host->library.freesOfUnknown;
    return;
  }
  // Poison what the plug-in might still read after the free.
  std::fill(found->second.items.begin(), found->second.items.end(), 0xDD);
  held.erase(found);
  q->items = nullptr;
  q->count = 0;
}

LRESULT CALLBACK LibraryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Host* host = Current();
  if (host && message == library::REQUEST_MESSAGE) {
    host->log.push_back({Via::Sent, window, message, wParam, lParam, true});
    auto* q = reinterpret_cast<QueryRecord*>(wParam);
    if (!q) return 0;
    if (lParam == library::RUN_QUERY) {
      RunQuery(host, q);
      return host->options.misbehave.library.runAnswer;
    }
    if (lParam == library::FREE_QUERY) FreeQuery(host, q);
    return 0;
  }
  if (host && message == WM_DESTROY && window == host->libraryWindow) {
    host->libraryWindow = nullptr;
    held.clear();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND LibraryWindowFor(Host* host) {
  if (!host->library.present) return nullptr;
  if (host->libraryWindow && IsWindow(host->libraryWindow)) return host->libraryWindow;
  RegisterWindowClass(L"SimMediaLibrary", LibraryProc);
  // Owned by the main window, so it goes when the player's window goes.
  host->libraryWindow = CreateWindowExW(0, L"SimMediaLibrary", L"Media Library", WS_OVERLAPPED, 0, 0, 100, 100,
                                        host->mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
  return host->libraryWindow;
}

}  // namespace sim
