// The player's playback model and what it received for its playlist: the state
// its codes answer from and change.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "codes.h"
#include "release.h"

namespace sim {

struct Player {
  std::vector<std::wstring> playlist;
  int position = 0;
  int state = play_state::STOPPED;
  int timeMs = 0;
  int volume = 200;
  bool shuffle = false;
  unsigned random = 12345;  // deterministic "random" entries
  int playlistSaves = 0;    // code SAVE_PLAYLIST
  int fullSaves = 0;        // code SAVE_PLAYLIST_AND_SETTINGS
  // The playlist file is written only when the list changed since it was last
  // written: on SAVE_PLAYLIST, SAVE_PLAYLIST_AND_SETTINGS with 1 or 2, and at the
  // session's end. Filling `playlist` directly is no change.
  bool listChanged = false;
  int playlistFileWrites = 0;
  int entryMs = 240000;     // every entry's playing time

  // Lets `ms` of playing time pass: the time runs only while playing, and an
  // entry that ends gives way to the next (a random one with shuffle on); the
  // last one ends playback.
  void Advance(int ms);
  void WritePlaylistIfChanged();
  const wchar_t* CurrentFile() const;
};

// An entry added with code ADD_ENTRY, as the player copied it during the request.
struct EnqueuedEntry {
  std::wstring file;
  bool hasTitle;
  std::wstring title;
  std::optional<int> length;  // read, and known to the player, only with a title
  bool hasExt;                // the extended record's `ext`, copied as a text
  std::wstring ext;
};

// Answers of a title request's tag routine: a text, null for none, or -1 for an
// empty one; a text is handed back to the release routine once copied.
typedef wchar_t* (__cdecl* TitleTagRoutine)(const wchar_t* tag, void* context);
typedef void(__cdecl* TitleTagRelease)(wchar_t* text, void* context);

// The title request of code FORMAT_TITLE, copied as it arrived.
struct TitleRequestSeen {
  const wchar_t* file;
  int readFileTags;       // 1: the player asks the input plug-in, which opens the file
  const wchar_t* format;  // null: the player's own title format
  void* context;          // handed to both routines
  wchar_t* out;
  int outCapacity;
  TitleTagRoutine tag;    // null: only the fields of the file's name are known
  TitleTagRelease release;
};
static_assert(sizeof(TitleRequestSeen) == 32, "eight 32-bit words");

}  // namespace sim
