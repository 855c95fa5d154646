// The player's answers to the plug-in's requests and commands.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "codes.h"
#include "helpers.h"
#include "host.h"
#include "internal.h"

namespace sim {
namespace {

using namespace code;
using namespace command;
using namespace play_state;

// The answer to a code the player does not handle: how a plug-in tells an interface is missing.
const LRESULT UNHANDLED = 1;

// Texts handed out stay valid until a few answers later.
std::string narrowScratch[4];
std::wstring wideScratch[4];
int scratchTurn;

// The player reads a name as narrow text, whatever the caller meant: a UTF-16
// name is the one letter before its first zero byte. Whether it looked like
// UTF-16 is noted for the tests, not used.
std::string NameOf(WPARAM wParam, bool* wide) {
  const char* bytes = reinterpret_cast<const char*>(wParam);
  *wide = bytes[0] && !bytes[1];
  return bytes;
}

// Names are one whatever their case: the code of the first that came, or 0.
int RegisteredCode(const Host& host, const char* name) {
  for (const auto& entry : host.registeredNames) {
    if (lstrcmpiA(entry.first.c_str(), name) == 0) return entry.second;
  }
  return 0;
}

using internal::NextRandom;

// Texts are copied now: the plug-in reuses its title buffer for the next entry.
// A non-null `ext` is copied as the player copies it, so a stray value faults.
void Enqueue(Host& host, const void* record) {
  if (!record) return;
  EntryRecordRead read = ReadEntryRecord(ReleaseOf(host.options.version), record);
  if (!read.file) return;
  EnqueuedEntry entry = {read.file, read.title != nullptr, read.title ? read.title : L"", read.length,
                         read.ext != nullptr, read.ext ? read.ext : L""};
  host.enqueued.push_back(entry);
  host.player.AddEntry(entry.file);
}

// The last part of a path: what follows its last folder.
std::wstring FilePart(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The name of the folder that holds a file.
std::wstring FolderName(const std::wstring& file) {
  size_t slash = file.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"";
  std::wstring folder = file.substr(0, slash);
  size_t above = folder.find_last_of(L"\\/");
  return above == std::wstring::npos ? folder : folder.substr(above + 1);
}

// A part of a title as it is made: its text, and whether a field in it was found.
// An empty field is never found.
struct Made {
  std::wstring text;
  bool found;
};

// One title being made: where each field comes from.
struct TitleMaking {
  Host& host;
  const TitleRequestSeen& request;
  bool fileOpened;

  // The tag routine first, every time a field appears: -1 is empty and is not
  // handed back; any other text, the empty one too, is copied and handed back at
  // once. Without an answer, the player's own fields of the file's name (the path
  // as given and its folder), then, only when the request asks for them, the
  // input plug-in's tags, read from the file.
  std::wstring Field(const std::wstring& tag) {
    if (request.tag) {
      wchar_t* answer = request.tag(tag.c_str(), request.context);
      if (answer == reinterpret_cast<wchar_t*>(-1)) return L"";
      if (answer) {
        std::wstring text = answer;
        if (request.release) request.release(answer, request.context);
        return text;
      }
    }
    std::wstring file = request.file;
    if (lstrcmpiW(tag.c_str(), L"filename") == 0) return file;
    if (lstrcmpiW(tag.c_str(), L"folder") == 0) return FolderName(file);
    if (request.readFileTags != 1) return L"";
    if (!fileOpened) host.filesOpened.push_back(file);
    fileOpened = true;
    // The file holds the tags the library read from it.
    for (const MediaLibrary::Item& item : host.library.results) {
      if (lstrcmpiW(item.file.c_str(), file.c_str()) == 0) return ItemTag(item, tag);
    }
    return L"";
  }

  // The functions the player's formats use; every argument was made first, so
  // the fields of a branch not taken were asked too. Others make nothing.
  static Made Call(const std::wstring& name, const std::vector<Made>& args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Made{L"", false}; };
    if (lstrcmpiW(name.c_str(), L"if2") == 0) return arg(0).found ? arg(0) : arg(1);
    if (lstrcmpiW(name.c_str(), L"if") == 0) return arg(0).found ? arg(1) : arg(2);
    if (lstrcmpiW(name.c_str(), L"filepart") == 0) return {FilePart(arg(0).text), arg(0).found};
    return {L"", false};
  }

  // Makes the format from `at` up to one of `stops` (left there) or its end:
  // text, %field%, [block shown only when a field in it was found], $name(a,b).
  Made Sequence(const std::wstring& format, size_t& at, const wchar_t* stops) {
    Made out = {L"", false};
    while (at < format.size() && !wcschr(stops, format[at])) {
      wchar_t c = format[at++];
      if (c == L'[') {
        Made block = Sequence(format, at, L"]");
        if (at < format.size()) ++at;
        if (block.found) {
          out.text += block.text;
          out.found = true;
        }
        continue;
      }
      if (c == L'$') {
        size_t open = format.find(L'(', at);
        if (open != std::wstring::npos) {
          std::wstring name = format.substr(at, open - at);
          at = open + 1;
          std::vector<Made> args;
          for (;;) {
            args.push_back(Sequence(format, at, L",)"));
            if (at >= format.size()) break;
            if (format[at++] == L')') break;
          }
          Made made = Call(name, args);
          out.text += made.text;
          out.found = out.found || made.found;
          continue;
        }
      }
      size_t close = c == L'%' ? format.find(L'%', at) : std::wstring::npos;
      if (close == std::wstring::npos) {
        out.text += c;
        continue;
      }
      std::wstring value = Field(format.substr(at, close - at));
      at = close + 1;
      if (!value.empty()) out.found = true;
      out.text += value;
    }
    return out;
  }
};

void FormatTitle(Host& host, TitleRequestSeen* request) {
  if (!request) return;
  host.titleRequests.push_back(*request);
  // Without a file name the player makes nothing, and writes nothing.
  if (!request->file || !request->file[0]) return;
  if (!request->out || request->outCapacity <= 0) return;
  if (host.options.misbehave.titleUnterminated) {
    for (int i = 0; i < request->outCapacity; ++i) request->out[i] = L'T';
    return;
  }
  std::wstring format = request->format ? request->format : host.titleFormat;
  if (format.empty()) return;
  TitleMaking making = {host, *request, false};
  size_t at = 0;
  std::wstring title;
  // A stray closing mark is text.
  while (at < format.size()) {
    title += making.Sequence(format, at, L"").text;
  }
  size_t n = std::min(title.size(), size_t(request->outCapacity - 1));
  std::copy(title.begin(), title.begin() + n, request->out);
  request->out[n] = 0;
}

bool ValidEntry(const Player& p, int index) { return index >= 0 && index < int(p.playlist.size()); }

// The playback and playlist commands of WM_COMMAND. Asked from inside a start
// notice, a start or a stop is ignored (the routines below see to it).
void FollowCommand(Host& host, HWND window, long command) {
  Player& p = host.player;
  int count = int(p.playlist.size());
  switch (command) {
    case PLAY:
      if (p.state == PAUSED) {  // only un-pauses: no start
        p.state = PLAYING;
        internal::PostMisc(host, misc_notice::TITLE);
        internal::PostMisc(host, misc_notice::UNPAUSED);
        break;
      }
      // Playing, it restarts: the file is stopped and the entry at the list's
      // position starts from 0 (the old file closed first).
      if (p.state == PLAYING) {
        internal::SwitchTo(host, p.position, true);
        break;
      }
      if (count == 0) {
        if (p.inStartNotice) break;
        ++p.openFileDialogs;
        host.playbackEvents.push_back("open-file dialog shown");
        break;
      }
      internal::StartEntry(host);
      break;
    case PAUSE:
      if (p.state == STOPPED) break;
      p.state = p.state == PLAYING ? PAUSED : PLAYING;
      internal::PostMisc(host, misc_notice::TITLE);
      internal::PostMisc(host, p.state == PAUSED ? misc_notice::PAUSED : misc_notice::UNPAUSED);
      break;
    case STOP: internal::StopPlayback(host, 0); break;
    case NEXT_ENTRY:
    case PREVIOUS_ENTRY: {
      if (count == 0 || p.inStartNotice) break;
      // Asked before the position moves, in any play state; an entry named plays, even when stopped.
      const int chosen = internal::AskWhichEntry(host, command == PREVIOUS_ENTRY ? PREVIOUS_QUESTION : FILE_ENDED);
      if (chosen >= 0) {
        internal::SwitchTo(host, chosen, true);
        break;
      }
      int to = command == PREVIOUS_ENTRY ? std::max(0, p.position - 1)
               : p.shuffle              ? NextRandom(p, count)
                                        : (p.position + 1) % count;
      // Stopped, the switch closes nothing but still tells of a stop, and starts nothing.
      internal::SwitchTo(host, to, p.state != STOPPED);
      break;
    }
    case START_OF_LIST:
      if (count == 0) break;
      if (p.state != STOPPED) internal::SwitchTo(host, p.shuffle ? NextRandom(p, count) : 0, true);
      else {
        if (p.inStartNotice) break;
        p.position = p.shuffle ? NextRandom(p, count) : 0;
        internal::StartEntry(host);
      }
      break;
    case RANDOMISE_LIST:  // the current entry keeps playing
      if (window != host.playlistWindow) break;
      for (int i = count - 1; i > 0; --i) {
        int j = NextRandom(p, i + 1);
        std::swap(p.playlist[i], p.playlist[j]);
        p.listChanged = true;
        if (p.position == i) p.position = j;
        else if (p.position == j) p.position = i;
      }
      break;
  }
}

// One WM_USER request as a job sees it; the texts it hands out live in this
// answer's turn of the scratch texts.
struct Asked {
  Host& host;
  long code;
  WPARAM argument;
  std::string& narrow;
  std::wstring& wide;
};

// Each job answers the codes that are its own: true with the answer, false for
// a code of another job.
typedef bool (*Job)(const Asked& asked, LRESULT* answer);

LRESULT Text(const std::string& text) { return reinterpret_cast<LRESULT>(text.c_str()); }
LRESULT Text(const std::wstring& text) { return reinterpret_cast<LRESULT>(text.c_str()); }

// The answers a misbehaving player gives in place of its own.
bool ForcedAnswer(const Asked& asked, LRESULT* answer) {
  const Misbehaviour& misbehave = asked.host.options.misbehave;
  auto path = misbehave.pathAnswers.find(int(asked.code));
  if (path != misbehave.pathAnswers.end()) {
    if (asked.code == GET_INI_FILE_NARROW || asked.code == GET_INI_FOLDER_NARROW) {
      asked.narrow = Narrow(path->second);
      *answer = Text(asked.narrow);
    } else {
      asked.wide = path->second;
      *answer = Text(asked.wide);
    }
    return true;
  }
  auto number = misbehave.numberAnswers.find(int(asked.code));
  if (number == misbehave.numberAnswers.end()) return false;
  *answer = number->second;
  return true;
}

bool PlaybackAnswer(const Asked& asked, LRESULT* answer) {
  Player& p = asked.host.player;
  WPARAM wParam = asked.argument;
  switch (asked.code) {
    case GET_PLAY_STATE: *answer = p.state; return true;
    case GET_PLAY_TIME: {
      // The length comes from the open input while playing (unknown is -1 ms, so
      // 0 s), from the entry's cached length in seconds when stopped (-1 unknown).
      const int lengthMs = p.LengthMsOf(p.position);
      if (wParam == 1 || wParam == 2) {
        const int cached = lengthMs < 0 ? -1 : lengthMs / 1000;
        const int told = p.timeMs < p.lengthLateMs ? -1 : lengthMs;
        if (p.state != STOPPED) *answer = wParam == 1 ? told / 1000 : told;
        else *answer = wParam == 1 ? cached : (ValidEntry(p, p.position) ? cached * 1000 : -1);
      } else {
        *answer = p.state == STOPPED ? -1 : p.timeMs;
      }
      return true;
    }
    case JUMP_TO_TIME: {  // paused counts as playing; before its start is its start; a stream cannot seek,
                          // nor a hidden entry's sub-file
      const int lengthMs = p.LengthMsOf(p.position);
      if (p.state == STOPPED || lengthMs < 0 || p.playingHidden) {
        *answer = -1;
        return true;
      }
      p.timeMs = std::max(0, std::min(int(wParam), lengthMs - 1));
      *answer = 0;
      return true;
    }
    case ALLOW_PLAY_TRACKING: p.playTracking = wParam != 0; *answer = 0; return true;
    case GET_PLAYING_FILE: *answer = reinterpret_cast<LRESULT>(p.playingFile); return true;
    case VOLUME:
      if (long(wParam) == ASK_VOLUME) {
        *answer = p.volume;
        return true;
      }
      p.volume = std::max(0, std::min(255, int(wParam)));
      internal::PostMisc(asked.host, misc_notice::VOLUME);
      *answer = 0;
      return true;
    case GET_SHUFFLE: *answer = p.shuffle ? 1 : 0; return true;
    case SET_SHUFFLE: p.shuffle = wParam != 0; *answer = 0; return true;
  }
  return false;
}

bool PlaylistAnswer(const Asked& asked, LRESULT* answer) {
  Player& p = asked.host.player;
  WPARAM wParam = asked.argument;
  int count = int(p.playlist.size());
  *answer = 0;
  switch (asked.code) {
    case CLEAR_PLAYLIST:
      if (!p.playlist.empty()) p.listChanged = true;
      p.playlist.clear();
      p.position = 0;
      p.state = STOPPED;
      p.timeMs = 0;
      return true;
    case SAVE_PLAYLIST:
      ++p.playlistSaves;
      if (count == 0) *answer = -1;
      else p.WritePlaylistIfChanged();
      return true;
    case SAVE_PLAYLIST_AND_SETTINGS:
      ++p.fullSaves;
      if (wParam == 1 || wParam == 2) p.WritePlaylistIfChanged();
      return true;
    case SET_LIST_POSITION:  // clamped to the list: before its start is its first entry; on an
                             // empty list a position past it is none, until an entry comes
      p.position = count == 0 && int(wParam) > 0 ? -1 : std::max(0, std::min(int(wParam), count - 1));
      return true;
    case GET_LIST_LENGTH: *answer = count; return true;
    case GET_LIST_POSITION: *answer = p.position; return true;
    case GET_ENTRY_FILE:
      if (int(wParam) < 0 || int(wParam) >= count) return true;
      asked.wide = p.playlist[wParam];
      *answer = Text(asked.wide);
      return true;
    case GET_ENTRY_FILE_NARROW: {
      if (int(wParam) < 0 || int(wParam) >= count) return true;
      const std::wstring& file = p.playlist[wParam];
      int n = WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, nullptr, 0, nullptr, nullptr);
      asked.narrow.assign(size_t(n > 0 ? n : 1), '\0');
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, &asked.narrow[0], n, nullptr, nullptr);
      asked.narrow.resize(asked.narrow.size() - 1);
      *answer = Text(asked.narrow);
      return true;
    }
    case ADD_ENTRY: Enqueue(asked.host, reinterpret_cast<const void*>(wParam)); return true;
    case FORMAT_TITLE: FormatTitle(asked.host, reinterpret_cast<TitleRequestSeen*>(wParam)); return true;
    case GET_FILE_TYPE_FILTER: *answer = internal::HandOutFileTypeFilter(asked.host, wParam); return true;
  }
  return false;
}

// The player's release and where it keeps its files; the wide paths only from
// the release that has them.
bool VersionAndPathAnswer(const Asked& asked, LRESULT* answer) {
  Host& host = asked.host;
  switch (asked.code) {
    case GET_VERSION: *answer = LRESULT(host.options.version); return true;
    case GET_INI_FILE_NARROW:
      asked.narrow = Narrow(host.iniFile);
      *answer = Text(asked.narrow);
      return true;
    case GET_INI_FOLDER_NARROW:
      asked.narrow = Narrow(host.iniDirectory);
      *answer = Text(asked.narrow);
      return true;
    case GET_INI_FILE:
    case GET_INI_FOLDER:
      if (!ReleaseOf(host.options.version).wideIniCodes) {
        *answer = UNHANDLED;
        return true;
      }
      asked.wide = asked.code == GET_INI_FILE ? host.iniFile : host.iniDirectory;
      *answer = Text(asked.wide);
      return true;
  }
  return false;
}

bool PrefsAnswer(const Asked& asked, LRESULT* answer) {
  switch (asked.code) {
    case ADD_PAGE_NARROW:
    case ADD_PAGE:
    case REMOVE_PAGE:
    case UPDATE_PAGE_NARROW:
    case UPDATE_PAGE:
    case OPEN_PREFS_AT_PAGE: *answer = internal::PrefsRequest(asked.host, int(asked.code), asked.argument); return true;
  }
  return false;
}

// Names registered for codes of their own, and the service manager.
bool RegistrationAnswer(const Asked& asked, LRESULT* answer) {
  Host& host = asked.host;
  const Misbehaviour& misbehave = host.options.misbehave;
  if (asked.code == GET_SERVICE_MANAGER) {
    *answer = misbehave.overrideServiceManager ? misbehave.serviceManagerAnswer
                                               : reinterpret_cast<LRESULT>(ServiceManagerObject());
    return true;
  }
  if (asked.code != REGISTER_NAME) return false;
  *answer = 0;
  if (!asked.argument) return true;
  bool isWide = false;
  std::string name = NameOf(asked.argument, &isWide);
  host.registrations.push_back({name, isWide});
  auto forced = misbehave.registrationAnswers.find(name);
  if (forced != misbehave.registrationAnswers.end()) {
    *answer = forced->second;
  } else if (lstrcmpiA(name.c_str(), "LibraryGetWnd") == 0 && misbehave.library.lookupCode) {
    *answer = misbehave.library.lookupCode;
  } else if (int known = RegisteredCode(host, name.c_str())) {
    *answer = known;
  } else {
    int handedOut = int(FIRST_REGISTERED) + int(host.registeredNames.size());
    host.registeredNames[name] = handedOut;
    *answer = handedOut;
  }
  return true;
}

// The playlist's window; the media library answers its registered code with
// its window, and without a library the code is one the player does not handle.
bool WindowAnswer(const Asked& asked, LRESULT* answer) {
  Host& host = asked.host;
  if (asked.code == GET_PLAYLIST_WINDOW) {
    *answer = reinterpret_cast<LRESULT>(host.playlistWindow);
    return true;
  }
  const Misbehaviour& misbehave = host.options.misbehave;
  int lookup = RegisteredCode(host, "LibraryGetWnd");
  if (!lookup || asked.code != lookup || int(asked.argument) != -1) return false;
  if (misbehave.library.lookupAnswer) {
    *answer = misbehave.library.lookupAnswer;
    return true;
  }
  HWND window = LibraryWindowFor(&host);
  if (!window) return false;
  *answer = reinterpret_cast<LRESULT>(window);
  return true;
}

// In this order: the forced answers stand before every job's own, and the
// library's registered code is looked at after the player's fixed codes.
const Job JOBS[] = {ForcedAnswer,  PlaybackAnswer,     PlaylistAnswer, VersionAndPathAnswer,
                    PrefsAnswer,   RegistrationAnswer, WindowAnswer};

}  // namespace

int internal::NextRandom(Player& p, int count) {
  p.random = p.random * 1103515245u + 12345u;
  return count > 0 ? int((p.random >> 16) % unsigned(count)) : 0;
}

void Player::Advance(int ms) {
  if (state != PLAYING || ms <= 0 || endPosted) return;
  const int lengthMs = LengthMsOf(position);
  if (lengthMs < 0) {  // a stream plays on
    timeMs += ms;
    return;
  }
  auto early = endsEarlyAtMs.find(playlist[position]);
  const int endMs = early == endsEarlyAtMs.end() ? lengthMs : std::min(lengthMs, early->second);
  timeMs = std::min(endMs, timeMs + ms);
  if (timeMs < endMs) return;
  // The input has played its file out (or given up): it tells the main window,
  // whose handler moves on; until then the state is whole (still playing, there).
  endPosted = true;
  if (notify) PostMessageW(notify, END_OF_FILE_MESSAGE, 0, 0);
}

int Player::LengthMsOf(int index) const {
  if (!ValidEntry(*this, index)) return -1;
  auto known = lengthsMs.find(playlist[index]);
  return known == lengthsMs.end() ? entryMs : known->second;
}

void Player::AddEntry(const std::wstring& file) {
  playlist.push_back(file);
  listChanged = true;
  if (position < 0) position = 0;
}

void Player::WritePlaylistIfChanged() {
  if (!listChanged) return;
  listChanged = false;
  ++playlistFileWrites;
}

const wchar_t* Player::CurrentFile() const {
  return ValidEntry(*this, position) ? playlist[position].c_str() : L"";
}

LRESULT internal::Answer(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    FollowCommand(host, window, long(LOWORD(wParam)));
    return 0;
  }
  if (message != WM_USER || window != host.mainWindow) return 0;
  Asked asked = {host, long(lParam), wParam, narrowScratch[scratchTurn], wideScratch[scratchTurn]};
  scratchTurn = (scratchTurn + 1) % 4;
  LRESULT answer = 0;
  for (Job job : JOBS) {
    if (job(asked, &answer)) return answer;
  }
  return UNHANDLED;
}

std::string DescribeRequest(const Request& r, const Host* host) {
  char line[256];
  const char* via = r.via == Via::Sent ? "sent  " : "posted";
  const char* target = "other";
  if (host && r.target == host->mainWindow) target = "main";
  else if (host && r.target == host->playlistWindow) target = "playlist";
  else if (r.message == library::REQUEST_MESSAGE) target = "library";
  if (r.message == WM_COMMAND) {
    const char* name = CommandName(long(LOWORD(r.wParam)));
    snprintf(line, sizeof line, "%s %-8s WM_COMMAND %u%s%s%s", via, target, unsigned(LOWORD(r.wParam)),
             name ? " (" : "", name ? name : "", name ? ")" : "");
  } else if (r.message == WM_USER) {
    const char* name = RequestName(long(r.lParam));
    std::string registered;
    for (const auto& entry : host ? host->registeredNames : std::map<std::string, int>()) {
      if (entry.second == r.lParam) registered = "the code registered for \"" + entry.first + "\"";
    }
    if (!registered.empty()) name = registered.c_str();
    // One code both sets the volume and, with -666, asks for it.
    if (r.lParam == VOLUME) name = long(r.wParam) == ASK_VOLUME ? "ask the volume" : "set volume";
    snprintf(line, sizeof line, "%s %-8s WM_USER code %ld arg %ld%s%s%s", via, target, long(r.lParam),
             long(r.wParam), name ? " (" : "", name ? name : "", name ? ")" : "");
  } else if (r.message == library::REQUEST_MESSAGE) {
    const char* name = LibraryRequestName(long(r.lParam));
    snprintf(line, sizeof line, "%s %-8s request 0x%lx%s%s%s", via, target, long(r.lParam), name ? " (" : "",
             name ? name : "", name ? ")" : "");
  } else {
    snprintf(line, sizeof line, "%s %-8s msg 0x%x wParam 0x%lx lParam 0x%lx", via, target, r.message,
             static_cast<unsigned long>(r.wParam), long(r.lParam));
  }
  return line;
}

}  // namespace sim
