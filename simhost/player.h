// The player's playback model and what it received for its playlist: the state
// its codes answer from and change.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codes.h"
#include "release.h"

namespace sim {

struct Player {
  std::vector<std::wstring> playlist;
  int position = 0;         // -1: none (SET_LIST_POSITION past the end of an empty list)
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
  int entryMs = 240000;     // the playing time of every file not named in lengthsMs
  // Files of another length; -1 is a stream, whose length is never known.
  std::map<std::wstring, int> lengthsMs;
  // Files the input fails to open: their start posts WM_WA_MPEG_EOF to skip on.
  std::set<std::wstring> unopenable;
  // Files whose input gives up part-way (a damaged file, a share that drops):
  // at this time it ends the file as at its end, with WM_WA_MPEG_EOF.
  std::map<std::wstring, int> endsEarlyAtMs;
  // The input tells a file's length only once its time has reached this: until
  // then, playing, it answers as for a stream (0 s, -1 ms). 0: from the start.
  int lengthLateMs = 0;
  // Code ALLOW_PLAY_TRACKING with 0 switches the start notices off.
  bool playTracking = true;
  // Hidden entries: a playlist entry that plays a sub-file of its own chain.
  // While one plays there is no start notice, no seek (JUMP_TO_TIME answers -1),
  // and GET_PLAYING_FILE names the sub-file while the list names the entry.
  std::map<std::wstring, std::wstring> hiddenSubFiles;
  bool playingHidden = false;
  // Play on an empty list while stopped: the player's modal open-file dialog,
  // counted here (and told in the playback events) instead of shown.
  int openFileDialogs = 0;

  // The player's global wide name of the file it plays: the address the start
  // notice hands out and GET_PLAYING_FILE answers; its text changes at a switch.
  wchar_t playingFile[MAX_PATH] = {};
  // Where the end of a file is posted (the main window); none for a model alone.
  HWND notify = nullptr;
  int playingIndex = -1;     // the entry the player started last; -1 none (or set by hand)
  bool endPosted = false;    // the input told the end of this file (or its failed open)
  bool inStartNotice = false;  // a start or stop asked now is ignored

  // Lets `ms` of playing time pass: the time runs only while playing and stops at
  // the file's end, where the input posts WM_WA_MPEG_EOF to the main window
  // (the player's handler of it moves on). A stream never ends.
  void Advance(int ms);
  void WritePlaylistIfChanged();
  // An entry added at the list's end; the first one sets a position of none to 0.
  void AddEntry(const std::wstring& file);
  const wchar_t* CurrentFile() const;
  // A playlist entry's length in ms: -1 unknown (a stream, or no such entry).
  int LengthMsOf(int index) const;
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
