// The records the plug-in exchanges with the player and its media library while
// it loads content: the add-entry request, the library's query and its items,
// and the title request. Two of them changed layout between releases of the
// player; both forms are kept, and the player's version picks one.
#pragma once
#include <windows.h>
#include <stddef.h>

// Argument of HC_ENQUEUE_FILE_W up to 5.666. The player copies the strings
// during the request.
struct EnqueueRecordClassic {
  const wchar_t* file;   // file or playlist path
  const wchar_t* title;  // display title, or null: then nothing after it is read
  int length;            // seconds, stored with the title as known information
};
static_assert(sizeof(EnqueueRecordClassic) == 12, "classic add-entry record is three 32-bit words");
static_assert(offsetof(EnqueueRecordClassic, file) == 0, "");
static_assert(offsetof(EnqueueRecordClassic, title) == 4, "");
static_assert(offsetof(EnqueueRecordClassic, length) == 8, "");

// The same request from 5.9 on: with a title, a non-null `ext` is copied as a
// text, so it must be null or a text.
struct EnqueueRecordExtended {
  const wchar_t* file;
  const wchar_t* title;
  const wchar_t* ext;
  int length;
};
static_assert(sizeof(EnqueueRecordExtended) == 16, "extended add-entry record is four 32-bit words");
static_assert(offsetof(EnqueueRecordExtended, file) == 0, "");
static_assert(offsetof(EnqueueRecordExtended, title) == 4, "");
static_assert(offsetof(EnqueueRecordExtended, ext) == 8, "");
static_assert(offsetof(EnqueueRecordExtended, length) == 12, "");

// What follows the title in a result of a library query, in both layouts.
struct LibraryItemDetails {
  const wchar_t* album;
  const wchar_t* artist;
  const wchar_t* comment;
  const wchar_t* genre;
  const wchar_t* albumArtist;
  const wchar_t* replayGainAlbum;
  const wchar_t* replayGainTrack;
  const wchar_t* publisher;
  const wchar_t* composer;
  int year;
  int track;
  int tracks;
  int length;  // seconds
};
static_assert(sizeof(LibraryItemDetails) == 52, "nine text pointers and four numbers");
static_assert(offsetof(LibraryItemDetails, album) == 0, "");
static_assert(offsetof(LibraryItemDetails, composer) == 32, "");
static_assert(offsetof(LibraryItemDetails, year) == 36, "");
static_assert(offsetof(LibraryItemDetails, track) == 40, "");
static_assert(offsetof(LibraryItemDetails, tracks) == 44, "");
static_assert(offsetof(LibraryItemDetails, length) == 48, "");

// One result of a library query, 128 bytes, as the library up to 5.64 lays it out.
struct LibraryItemClassic {
  const wchar_t* file;
  const wchar_t* title;
  LibraryItemDetails details;
  BYTE libraryOwned60[68];
};
static_assert(sizeof(LibraryItemClassic) == 128, "library items are 128 bytes each");
static_assert(offsetof(LibraryItemClassic, file) == 0, "");
static_assert(offsetof(LibraryItemClassic, title) == 4, "");
static_assert(offsetof(LibraryItemClassic, details) == 8, "album at 8, year at 44, length at 56");

// The same item from 5.66 on: a pointer after the title that the library leaves
// uninitialised in query results, so it is never read.
struct LibraryItemExtended {
  const wchar_t* file;
  const wchar_t* title;
  const void* extUnset;
  LibraryItemDetails details;
  BYTE libraryOwned64[64];
};
static_assert(sizeof(LibraryItemExtended) == 128, "library items are 128 bytes each");
static_assert(offsetof(LibraryItemExtended, file) == 0, "");
static_assert(offsetof(LibraryItemExtended, title) == 4, "");
static_assert(offsetof(LibraryItemExtended, extUnset) == 8, "");
static_assert(offsetof(LibraryItemExtended, details) == 12, "album at 12, year at 48, length at 60");

// Argument of both library requests; the library fills items and count on a run
// and releases them on the free.
struct LibraryQuery {
  const wchar_t* query;
  int maxResults;  // 0: no limit
  BYTE* items;     // `count` items of 128 bytes, in the layout of the player's release
  int count;
  int libraryUse;
};
static_assert(sizeof(LibraryQuery) == 20, "library query is five 32-bit words");
static_assert(offsetof(LibraryQuery, query) == 0, "");
static_assert(offsetof(LibraryQuery, maxResults) == 4, "");
static_assert(offsetof(LibraryQuery, items) == 8, "");
static_assert(offsetof(LibraryQuery, count) == 12, "");
static_assert(offsetof(LibraryQuery, libraryUse) == 16, "");
const size_t LIBRARY_ITEM_BYTES = 128;

// Answers of the title request's tag routine: a text, or null for none. The
// player copies the text before it calls the release routine.
typedef wchar_t* (__cdecl* TitleTagRoutine)(const wchar_t* tag, void* context);
typedef void(__cdecl* TitleTagRelease)(wchar_t* text, void* context);

// Argument of HC_FORMAT_TITLE.
struct TitleRequest {
  const wchar_t* file;
  int readFileTags;       // 0: the player opens no file for tags
  const wchar_t* format;  // null: the player's own title format
  void* context;          // handed to both routines
  wchar_t* out;
  int outCapacity;        // characters, terminator included
  TitleTagRoutine tag;    // null: only the file name's own fields are known
  TitleTagRelease release;
};
static_assert(sizeof(TitleRequest) == 32, "title request is eight 32-bit words");
static_assert(offsetof(TitleRequest, file) == 0, "");
static_assert(offsetof(TitleRequest, readFileTags) == 4, "");
static_assert(offsetof(TitleRequest, format) == 8, "");
static_assert(offsetof(TitleRequest, context) == 12, "");
static_assert(offsetof(TitleRequest, out) == 16, "");
static_assert(offsetof(TitleRequest, outCapacity) == 20, "");
static_assert(offsetof(TitleRequest, tag) == 24, "");
static_assert(offsetof(TitleRequest, release) == 28, "");
