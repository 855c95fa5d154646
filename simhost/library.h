// The media-library plug-in of the simulated player: a window found through the
// name "LibraryGetWnd" that answers queries with items it holds until freed.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sim {

class Host;

struct MediaLibrary {
  // One item it holds; an empty text is a field it does not know.
  struct Item {
    std::wstring file;
    int length = 0;  // seconds
    std::wstring title, album, artist, comment, genre, albumArtist, replayGainAlbum, replayGainTrack, publisher,
        composer;
    int year = 0, track = 0, tracks = 0;
  };
  bool present = true;            // false: no library is installed, its lookup code is not handled (1)
  std::vector<Item> results;      // what every run request returns
  std::vector<std::wstring> queries;  // texts of the run requests received
  int uncleanQueries = 0;             // run requests whose other fields were not 0 on entry
  int frees = 0;                      // free requests received
  int freesOfUnknown = 0;             // free requests for a query record never run
};

// The media library's window for `host`, created on first use.
HWND LibraryWindowFor(Host* host);

// A text field of the item by its tag name ("artist", "albumartist", "year"...),
// as the file's own tags hold it; empty when the item lacks it.
std::wstring ItemTag(const MediaLibrary::Item& item, const std::wstring& tag);

}  // namespace sim
