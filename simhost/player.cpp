// The player's answers to the plug-in's requests and commands.
#include <algorithm>
#include <cstdio>

#include "codes.h"
#include "helpers.h"
#include "host.h"
#include "internal.h"

namespace sim {
namespace {

using namespace code;
using namespace command;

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

int NextRandom(Player& p, int count) {
  p.random = p.random * 1103515245u + 12345u;
  return count > 0 ? int((p.random >> 16) % unsigned(count)) : 0;
}

// Texts are copied now: the plug-in reuses its title buffer for the next entry.
// A non-null `ext` is copied as the player copies it, so a stray value faults.
void Enqueue(Host& host, const void* record) {
  if (!record) return;
  EntryRecordRead read = ReadEntryRecord(ReleaseOf(host.options.version), record);
  if (!read.file) return;
  EnqueuedEntry entry = {read.file, read.title != nullptr, read.title ? read.title : L"", read.length,
                         read.ext != nullptr, read.ext ? read.ext : L""};
  host.enqueued.push_back(entry);
  host.player.playlist.push_back(entry.file);
}

// The base name of a path, without folders and extension.
std::wstring BaseName(const std::wstring& file) {
  size_t slash = file.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// The name of the folder that holds a file.
std::wstring FolderName(const std::wstring& file) {
  size_t slash = file.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"";
  std::wstring folder = file.substr(0, slash);
  size_t above = folder.find_last_of(L"\\/");
  return above == std::wstring::npos ? folder : folder.substr(above + 1);
}

// One title being made: where each field comes from.
struct TitleMaking {
  Host& host;
  const TitleRequestSeen& request;
  bool fileOpened;

  // The tag routine first: its text, or -1 or an empty text for an empty field.
  // Without an answer, the player's own fields of the file's name, then, only
  // when the request asks for them, the input plug-in's tags, read from the file.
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
    std::wstring file = request.file ? request.file : L"";
    if (lstrcmpiW(tag.c_str(), L"filename") == 0) return BaseName(file);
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

  // Expands the format from `at` to the end of the block it is in; `shown` tells
  // whether a field in it was not empty.
  std::wstring Expand(const std::wstring& format, size_t& at, bool* shown) {
    std::wstring out;
    while (at < format.size()) {
      wchar_t c = format[at++];
      if (c == L']') break;
      if (c == L'[') {
        bool inner = false;
        std::wstring block = Expand(format, at, &inner);
        if (inner) {
          out += block;
          *shown = true;
        }
        continue;
      }
      size_t close = c == L'%' ? format.find(L'%', at) : std::wstring::npos;
      if (close == std::wstring::npos) {
        out += c;
        continue;
      }
      std::wstring value = Field(format.substr(at, close - at));
      at = close + 1;
      if (!value.empty()) *shown = true;
      out += value;
    }
    return out;
  }
};

void FormatTitle(Host& host, TitleRequestSeen* request) {
  if (!request) return;
  host.titleRequests.push_back(*request);
  if (!request->out || request->outCapacity <= 0) return;
  if (host.options.misbehave.titleUnterminated) {
    for (int i = 0; i < request->outCapacity; ++i) request->out[i] = L'T';
    return;
  }
  std::wstring format = request->format ? request->format : host.titleFormat;
  if (format.empty()) return;
  TitleMaking making = {host, *request, false};
  size_t at = 0;
  bool shown = false;
  std::wstring title;
  while (at < format.size()) title += making.Expand(format, at, &shown);
  size_t n = std::min(title.size(), size_t(request->outCapacity - 1));
  std::copy(title.begin(), title.begin() + n, request->out);
  request->out[n] = 0;
}

bool ValidEntry(const Player& p, int index) { return index >= 0 && index < int(p.playlist.size()); }

}  // namespace

void Player::Advance(int ms) {
  while (state == 1 && ms > 0 && entryMs > 0) {
    int step = std::min(ms, std::max(0, entryMs - timeMs));
    timeMs += step;
    ms -= step;
    if (timeMs < entryMs) break;
    int count = int(playlist.size());
    timeMs = 0;
    if (shuffle) {
      position = NextRandom(*this, count);
    } else if (position + 1 < count) {
      ++position;
    } else {
      state = 0;
    }
  }
}

const wchar_t* Player::CurrentFile() const {
  return ValidEntry(*this, position) ? playlist[position].c_str() : L"";
}

LRESULT internal::Answer(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Player& p = host.player;
  int count = int(p.playlist.size());
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case PLAY:
        if (count == 0) break;
        if (p.state == 0) p.timeMs = 0;
        p.state = 1;
        break;
      case PAUSE:
        if (p.state == 1) p.state = 3;
        else if (p.state == 3) p.state = 1;
        break;
      case NEXT_ENTRY:
        if (count == 0) break;
        p.position = p.shuffle ? NextRandom(p, count) : (p.position + 1) % count;
        p.timeMs = 0;
        break;
      case START_OF_LIST:
        if (count == 0) break;
        p.position = p.shuffle ? NextRandom(p, count) : 0;
        p.timeMs = 0;
        p.state = 1;
        break;
      case RANDOMISE_LIST:  // the current entry keeps playing
        if (window != host.playlistWindow) break;
        for (int i = count - 1; i > 0; --i) {
          int j = NextRandom(p, i + 1);
          std::swap(p.playlist[i], p.playlist[j]);
          if (p.position == i) p.position = j;
          else if (p.position == j) p.position = i;
        }
        break;
    }
    return 0;
  }
  if (message != WM_USER || window != host.mainWindow) return 0;

  const Misbehaviour& misbehave = host.options.misbehave;
  std::string& narrow = narrowScratch[scratchTurn];
  std::wstring& wide = wideScratch[scratchTurn];
  scratchTurn = (scratchTurn + 1) % 4;
  auto path = misbehave.pathAnswers.find(int(lParam));
  if (path != misbehave.pathAnswers.end()) {
    if (lParam == GET_INI_FILE_NARROW || lParam == GET_INI_FOLDER_NARROW) {
      narrow = Narrow(path->second);
      return reinterpret_cast<LRESULT>(narrow.c_str());
    }
    wide = path->second;
    return reinterpret_cast<LRESULT>(wide.c_str());
  }
  auto number = misbehave.numberAnswers.find(int(lParam));
  if (number != misbehave.numberAnswers.end()) return number->second;
  switch (lParam) {
    case GET_VERSION: return LRESULT(host.options.version);
    case CLEAR_PLAYLIST: p.playlist.clear(); p.position = 0; p.state = 0; p.timeMs = 0; return 0;
    case GET_PLAY_STATE: return p.state;
    case GET_PLAY_TIME:
      if (wParam == 1) return p.state == 0 ? -1 : p.entryMs / 1000;
      return p.state == 0 ? -1 : p.timeMs;
    case JUMP_TO_TIME:  // seeks only within a playing or paused entry; before its start is its start
      if (p.state == 0) return -1;
      p.timeMs = std::max(0, std::min(int(wParam), p.entryMs - 1));
      return 0;
    case SAVE_PLAYLIST: ++p.playlistSaves; return 0;
    case SET_LIST_POSITION:  // an index outside the list leaves the position
      if (ValidEntry(p, int(wParam))) p.position = int(wParam);
      return 0;
    case VOLUME:
      if (long(wParam) == ASK_VOLUME) return p.volume;
      p.volume = std::max(0, std::min(255, int(wParam)));
      return 0;
    case GET_LIST_LENGTH: return count;
    case GET_LIST_POSITION: return p.position;
    case GET_ENTRY_FILE:
      if (int(wParam) < 0 || int(wParam) >= count) return 0;
      wide = p.playlist[wParam];
      return reinterpret_cast<LRESULT>(wide.c_str());
    case GET_SHUFFLE: return p.shuffle ? 1 : 0;
    case SET_SHUFFLE: p.shuffle = wParam != 0; return 0;
    case GET_PLAYLIST_WINDOW: return reinterpret_cast<LRESULT>(host.playlistWindow);
    case FORMAT_TITLE: FormatTitle(host, reinterpret_cast<TitleRequestSeen*>(wParam)); return 0;
    case ADD_PAGE_NARROW:
    case ADD_PAGE:
    case REMOVE_PAGE:
    case OPEN_PREFS_AT_PAGE: return internal::PrefsRequest(host, int(lParam), wParam);
    case GET_INI_FILE_NARROW: narrow = Narrow(host.iniFile); return reinterpret_cast<LRESULT>(narrow.c_str());
    case GET_INI_FOLDER_NARROW: narrow = Narrow(host.iniDirectory); return reinterpret_cast<LRESULT>(narrow.c_str());
    case GET_INI_FILE:
    case GET_INI_FOLDER:
      if (!ReleaseOf(host.options.version).wideIniCodes) return UNHANDLED;
      wide = lParam == GET_INI_FILE ? host.iniFile : host.iniDirectory;
      return reinterpret_cast<LRESULT>(wide.c_str());
    case ADD_ENTRY: Enqueue(host, reinterpret_cast<const void*>(wParam)); return 0;
    case GET_FILE_TYPE_FILTER: return internal::HandOutFileTypeFilter(host, wParam);
    case SAVE_PLAYLIST_AND_SETTINGS: ++p.fullSaves; return 0;
    case GET_SERVICE_MANAGER:
      if (misbehave.overrideServiceManager) return misbehave.serviceManagerAnswer;
      return reinterpret_cast<LRESULT>(ServiceManagerObject());
    case REGISTER_NAME: {
      if (!wParam) return 0;
      bool isWide = false;
      std::string name = NameOf(wParam, &isWide);
      host.registrations.push_back({name, isWide});
      auto forced = misbehave.registrationAnswers.find(name);
      if (forced != misbehave.registrationAnswers.end()) return forced->second;
      if (lstrcmpiA(name.c_str(), "LibraryGetWnd") == 0 && misbehave.library.lookupCode) {
        return misbehave.library.lookupCode;
      }
      if (int known = RegisteredCode(host, name.c_str())) return known;
      int handedOut = int(FIRST_REGISTERED) + int(host.registeredNames.size());
      host.registeredNames[name] = handedOut;
      return handedOut;
    }
  }
  // The media library answers its registered code with its window; without a
  // library the code is one the player does not handle.
  int lookup = RegisteredCode(host, "LibraryGetWnd");
  if (lookup && lParam == lookup && int(wParam) == -1) {
    if (misbehave.library.lookupAnswer) return misbehave.library.lookupAnswer;
    if (HWND window = LibraryWindowFor(&host)) return reinterpret_cast<LRESULT>(window);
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
