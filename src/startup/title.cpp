#include "title.h"

#include <iterator>

#include "base/host_codes.h"
#include "base/text.h"
#include "host/requests.h"
#include "records.h"

namespace {
wchar_t titleBuffer[TITLE_BUFFER_CAPACITY];

struct NumberTag {
  const wchar_t* name;
  int LibraryItemFields::*field;
};
struct TextTag {
  const wchar_t* name;
  const wchar_t* LibraryItemFields::*field;
};
const TextTag textTags[] = {
    {L"filename", &LibraryItemFields::file},
    {L"title", &LibraryItemFields::title},
    {L"album", &LibraryItemFields::album},
    {L"artist", &LibraryItemFields::artist},
    {L"comment", &LibraryItemFields::comment},
    {L"genre", &LibraryItemFields::genre},
    {L"albumartist", &LibraryItemFields::albumArtist},
    {L"replaygain_album_gain", &LibraryItemFields::replayGainAlbum},
    {L"replaygain_track_gain", &LibraryItemFields::replayGainTrack},
    {L"publisher", &LibraryItemFields::publisher},
    {L"composer", &LibraryItemFields::composer},
};
const NumberTag numberTags[] = {
    {L"year", &LibraryItemFields::year},
    {L"tracknumber", &LibraryItemFields::track},
    {L"totaltracks", &LibraryItemFields::tracks},
};
// One buffer per number tag: the player may hold one answer while it asks for
// the next.
wchar_t numberTexts[std::size(numberTags)][NUMBER_CAPACITY];

// A field the item lacks is answered empty, which the player shows as empty
// without looking elsewhere; a tag the item has no field for gets no answer.
wchar_t noText[1];

wchar_t* __cdecl ItemTag(const wchar_t* tag, void* context) {
  const LibraryItemFields* item = static_cast<const LibraryItemFields*>(context);
  if (!tag || !item) return nullptr;
  for (const TextTag& t : textTags) {
    if (!TextEqualsNoCase(tag, t.name)) continue;
    const wchar_t* text = item->*t.field;
    return text ? const_cast<wchar_t*>(text) : noText;
  }
  for (size_t i = 0; i < std::size(numberTags); ++i) {
    if (!TextEqualsNoCase(tag, numberTags[i].name)) continue;
    int value = item->*numberTags[i].field;
    if (value <= 0) return noText;
    FormatDecimal(numberTexts[i], NUMBER_CAPACITY, value);
    return numberTexts[i];
  }
  return nullptr;
}

// Every answer is the item's own text or one of the buffers above.
void __cdecl ReleaseItemTag(wchar_t*, void*) {}
}  // namespace

const wchar_t* FormatItemTitle(const LibraryItemFields& item) {
  titleBuffer[0] = 0;
  TitleRequest request = {item.file, 0,       nullptr, const_cast<LibraryItemFields*>(&item),
                          titleBuffer, int(TITLE_BUFFER_CAPACITY), ItemTag, ReleaseItemTag};
  AskHost(HC_FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
  // The player is trusted with the capacity, not with the terminator.
  titleBuffer[TITLE_BUFFER_CAPACITY - 1] = 0;
  return titleBuffer[0] ? titleBuffer : nullptr;
}
