// The client of the player's media library: its window, found through a name
// registered with the player, and its query records.
#pragma once
#include <windows.h>
#include <stddef.h>

// One result, laid out by the library; only two fields are read.
struct LibraryItem {
  const wchar_t* file;
  BYTE libraryOwned4[52];
  int length;  // handed on unchanged as the enqueue length
  BYTE libraryOwned60[68];
};
static_assert(sizeof(LibraryItem) == 128, "library items are 128 bytes each");
static_assert(offsetof(LibraryItem, file) == 0, "");
static_assert(offsetof(LibraryItem, length) == 56, "");

// Argument of both library requests; the library fills items and count on a run
// and releases them on the free.
struct LibraryQuery {
  const wchar_t* query;
  int maxResults;  // 0: no limit
  LibraryItem* items;
  int count;
  int libraryUse;
};
static_assert(sizeof(LibraryQuery) == 20, "library query is five 32-bit words");
static_assert(offsetof(LibraryQuery, query) == 0, "");
static_assert(offsetof(LibraryQuery, maxResults) == 4, "");
static_assert(offsetof(LibraryQuery, items) == 8, "");
static_assert(offsetof(LibraryQuery, count) == 12, "");
static_assert(offsetof(LibraryQuery, libraryUse) == 16, "");

// The library's window, cached while it exists; null or stale without a library.
HWND FindLibraryWindow(void);

// Runs the query after the leading "?" of `text` and adds every result to the
// playlist in order; the results are always released.
void RunLibraryQuery(const wchar_t* text);
