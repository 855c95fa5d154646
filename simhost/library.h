// The media-library plug-in of the simulated player: a window found through the
// name "LibraryGetWnd" that answers queries with items it holds until freed.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sim {

class Host;

struct MediaLibrary {
  struct Item {
    std::wstring file;
    int length;
  };
  bool present = true;            // false: no library is installed, its lookup code answers null
  std::vector<Item> results;      // what every run request returns
  std::vector<std::wstring> queries;  // texts of the run requests received
  int uncleanQueries = 0;             // run requests whose other fields were not 0 on entry
  int frees = 0;                      // free requests received
  int freesOfUnknown = 0;             // free requests for a query record never run
};

// The media library's window for `host`, created on first use.
HWND LibraryWindowFor(Host* host);

}  // namespace sim
