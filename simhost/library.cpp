// The media-library plug-in of the simulated player: a window that answers the
// query request with items of 128 bytes, in the layout of the player's release,
// and keeps them until they are freed.
#include <cstring>
#include <deque>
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

// The item's texts in the order of their pointers at the start of the record.
std::wstring MediaLibrary::Item::* const ITEM_TEXTS[] = {
    &MediaLibrary::Item::file,         &MediaLibrary::Item::title,           &MediaLibrary::Item::album,
    &MediaLibrary::Item::artist,       &MediaLibrary::Item::comment,         &MediaLibrary::Item::genre,
    &MediaLibrary::Item::albumArtist,  &MediaLibrary::Item::replayGainAlbum, &MediaLibrary::Item::replayGainTrack,
    &MediaLibrary::Item::publisher,    &MediaLibrary::Item::composer};
const size_t ITEM_TEXT_COUNT = sizeof ITEM_TEXTS / sizeof ITEM_TEXTS[0];
const size_t EXT_OFFSET = 8;  // after the title, in the extended layout

// What the library leaves in the words it does not set (`ext`, and the bytes
// past the numbers): an address of readable text that names no field, as
// leftover memory often holds one. A reader of the wrong layout or with a
// wrong item stride then takes this text or a number for a field and shows it,
// rather than faulting before a test can say which field went wrong.
const wchar_t UNSET_TEXT[] = L"(left unset by the library)";

// Results stay valid from the run until the free of the same record.
struct HeldResults {
  std::deque<std::wstring> texts;  // a deque keeps every text where it is while more are added
  std::vector<unsigned char> items;
};
std::map<const void*, HeldResults> held;

void Put(unsigned char* item, size_t offset, const void* value, size_t size) { std::memcpy(item + offset, value, size); }

void WriteItem(const MediaLibrary::Item& from, ItemLayout layout, HeldResults& h, unsigned char* item) {
  size_t shift = 0;
  for (size_t k = 0; k < ITEM_TEXT_COUNT; ++k) {
    if (layout == ItemLayout::Extended && k == 2) {
      const void* unset = UNSET_TEXT;
      Put(item, EXT_OFFSET, &unset, 4);
      shift = 4;
    }
    const std::wstring& text = from.*ITEM_TEXTS[k];
    const wchar_t* pointer = nullptr;
    if (!text.empty()) {
      h.texts.push_back(text);
      pointer = h.texts.back().c_str();
    }
    Put(item, 4 * k + shift, &pointer, 4);
  }
  const int numbers[] = {from.year, from.track, from.tracks, from.length};
  Put(item, 4 * ITEM_TEXT_COUNT + shift, numbers, sizeof numbers);
}

void RunQuery(Host* host, QueryRecord* q) {
  MediaLibrary& lib = host->library;
  const Misbehaviour::Library& misbehave = host->options.misbehave.library;
  lib.queries.push_back(q->query ? q->query : L"<null>");
  if (q->maxResults || q->items || q->count || q->libraryUse) ++lib.uncleanQueries;
  HeldResults& h = held[q];
  h.texts.clear();
  h.items.assign(lib.results.size() * ITEM_SIZE, 0);
  const void* unset = UNSET_TEXT;
  for (size_t at = 0; at < h.items.size(); at += 4) Put(&h.items[at], 0, &unset, 4);
  ItemLayout layout = ReleaseOf(host->options.version).items;
  for (size_t i = 0; i < lib.results.size(); ++i) WriteItem(lib.results[i], layout, h, &h.items[i * ITEM_SIZE]);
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

std::wstring ItemTag(const MediaLibrary::Item& item, const std::wstring& tag) {
  static const wchar_t* const TEXT_TAGS[] = {L"filename", L"title",   L"album",       L"artist",
                                             L"comment",  L"genre",   L"albumartist", L"replaygain_album_gain",
                                             L"replaygain_track_gain", L"publisher", L"composer"};
  for (size_t k = 0; k < ITEM_TEXT_COUNT; ++k) {
    if (lstrcmpiW(tag.c_str(), TEXT_TAGS[k]) == 0) return item.*ITEM_TEXTS[k];
  }
  struct { const wchar_t* tag; int value; } numbers[] = {
      {L"year", item.year}, {L"tracknumber", item.track}, {L"totaltracks", item.tracks}};
  for (const auto& number : numbers) {
    if (lstrcmpiW(tag.c_str(), number.tag) == 0) return number.value > 0 ? std::to_wstring(number.value) : L"";
  }
  return L"";
}

}  // namespace sim
