// The player's playback model and what it received for its playlist: the state
// its codes answer from and change.
#pragma once
#include <string>
#include <vector>

namespace sim {

struct Player {
  std::vector<std::wstring> playlist;
  int position = 0;
  int state = 0;          // 0 stopped, 1 playing, 3 paused
  int timeMs = 0;
  int volume = 200;
  bool shuffle = false;
  unsigned random = 12345;  // deterministic "random" entries
  int playlistSaves = 0;    // code SAVE_PLAYLIST
  int fullSaves = 0;        // code SAVE_PLAYLIST_AND_SETTINGS
  int entryMs = 240000;     // every entry's playing time

  // Lets `ms` of playing time pass: the time runs only while playing, and an
  // entry that ends gives way to the next (a random one with shuffle on); the
  // last one ends playback.
  void Advance(int ms);
  const wchar_t* CurrentFile() const;
};

// An entry added with code ADD_ENTRY, as the player copied it during the request.
struct EnqueuedEntry {
  std::wstring file;
  bool hasTitle;
  std::wstring title;
  int length;
};

// The player's view of the title request of code FORMAT_TITLE, copied as it arrived.
struct TitleRequestSeen {
  const wchar_t* file;
  int field4;
  const void* field8;
  const wchar_t* fileAgain;
  wchar_t* out;
  int outCapacity;
  const void* field24;
  const void* field28;
};
static_assert(sizeof(TitleRequestSeen) == 32, "eight 32-bit words");

}  // namespace sim
