#include "title.h"

#include <iterator>

#include "base/host_codes.h"
#include "base/text.h"
#include "host/requests.h"
#include "records.h"

using namespace corvane;

namespace {
wchar_t titleBuffer[TITLE_BUFFER_CAPACITY];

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

// The player copies each answer before it asks for the next field, so one
// buffer per kind of number is enough.
wchar_t yearText[NUMBER_CAPACITY];
wchar_t trackText[2 * NUMBER_CAPACITY];

// The answer for a field the item lacks: the player shows it empty and looks
// nowhere else. It is not handed back to the release routine.
wchar_t* const LACKING = reinterpret_cast<wchar_t*>(-1);

// "%0*d" for a value above 0, appended.
void AppendPadded(wchar_t* dst, size_t capacity, int value, size_t width) {
  wchar_t digits[NUMBER_CAPACITY];
  FormatDecimal(digits, NUMBER_CAPACITY, value);
  for (size_t n = size_t(lstrlenW(digits)); n < width; ++n) TextAppend(dst, capacity, L"0");
  TextAppend(dst, capacity, digits);
}

// The numbers as the player's own library writes them: the year in four
// digits, the track in two, with the album's count of tracks when it is known.
wchar_t* NumberAnswer(const wchar_t* tag, const LibraryItemFields& item, bool* known) {
  *known = true;
  if (TextEqualsNoCase(tag, L"year")) {
    if (item.year <= 0) return LACKING;
    yearText[0] = 0;
    AppendPadded(yearText, std::size(yearText), item.year, 4);
    return yearText;
  }
  if (TextEqualsNoCase(tag, L"tracknumber") || TextEqualsNoCase(tag, L"track")) {
    if (item.track <= 0) return LACKING;
    trackText[0] = 0;
    AppendPadded(trackText, std::size(trackText), item.track, 2);
    if (item.tracks > 0) {
      TextAppend(trackText, std::size(trackText), L"/");
      AppendPadded(trackText, std::size(trackText), item.tracks, 2);
    }
    return trackText;
  }
  *known = false;
  return nullptr;
}

// The item's own texts are answered as they are, the empty ones too. A name the
// item has no field for gets no answer, so the player answers it itself (the
// folder, the length). The item record holds no disc, rating, play count, bit
// rate or bpm, so those are the player's too.
wchar_t* __cdecl ItemTag(const wchar_t* tag, void* context) {
  const LibraryItemFields* item = static_cast<const LibraryItemFields*>(context);
  if (!tag || !item) return nullptr;
  for (const TextTag& t : textTags) {
    if (!TextEqualsNoCase(tag, t.name)) continue;
    const wchar_t* text = item->*t.field;
    return text ? const_cast<wchar_t*>(text) : LACKING;
  }
  bool known = false;
  wchar_t* number = NumberAnswer(tag, *item, &known);
  return known ? number : nullptr;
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
