// The player's answers to the plug-in's requests and commands.
#include <algorithm>
#include <cstdio>

#include "filedialog.h"
#include "simhost.h"

namespace sim {
namespace {

const int FIRST_REGISTERED_CODE = 0x10100;

// Names arrive as UTF-16 or 8-bit text; UTF-16 ASCII has a zero second byte.
std::string NameOf(WPARAM wParam, bool* wide) {
  const char* bytes = reinterpret_cast<const char*>(wParam);
  if (!bytes) return std::string();
  *wide = bytes[0] && !bytes[1];
  if (*wide) return Narrow(reinterpret_cast<const wchar_t*>(wParam));
  return bytes;
}

int NextRandom(Player& p, int count) {
  p.random = p.random * 1103515245u + 12345u;
  return count > 0 ? int((p.random >> 16) % unsigned(count)) : 0;
}

// The record of code 1100 as the player reads it.
struct EnqueueSeen {
  const wchar_t* file;
  const wchar_t* title;
  int length;
};
static_assert(sizeof(EnqueueSeen) == 12, "three 32-bit words");

void Enqueue(Host& host, const EnqueueSeen* record) {
  if (!record || !record->file) return;
  // Copied now: the plug-in reuses its title buffer for the next entry.
  EnqueuedEntry entry = {record->file, record->title != nullptr, record->title ? record->title : L"",
                         record->length};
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

void FormatTitle(Host& host, TitleRequestSeen* request) {
  if (!request) return;
  host.titleRequests.push_back(*request);
  if (!request->out || request->outCapacity <= 0) return;
  if (host.titleUnterminated) {
    for (int i = 0; i < request->outCapacity; ++i) request->out[i] = L'T';
    return;
  }
  if (host.titleFormat.empty()) return;
  std::wstring title;
  const std::wstring& format = host.titleFormat;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'f') {
      title += request->file ? BaseName(request->file) : L"";
      ++i;
    } else {
      title += format[i];
    }
  }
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

LRESULT Host::Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Player& p = player;
  int count = int(p.playlist.size());
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case 40045:  // play: resumes when paused, starts the current entry when stopped
        if (count == 0) break;
        if (p.state == 0) p.timeMs = 0;
        p.state = 1;
        break;
      case 40046:  // pause toggles between playing and paused
        if (p.state == 1) p.state = 3;
        else if (p.state == 3) p.state = 1;
        break;
      case 40048:  // next entry, random with shuffle on
        if (count == 0) break;
        p.position = p.shuffle ? NextRandom(p, count) : (p.position + 1) % count;
        p.timeMs = 0;
        break;
      case 40154:  // start of list; with shuffle on the player picks a random entry
        if (count == 0) break;
        p.position = p.shuffle ? NextRandom(p, count) : 0;
        p.timeMs = 0;
        p.state = 1;
        break;
      case 40212:  // randomise the list (playlist window); the current entry keeps playing
        if (window != playlistWindow) break;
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
  if (message != WM_USER || window != mainWindow) return 0;

  std::string& narrow = narrowScratch_[scratchTurn_];
  std::wstring& wide = wideScratch_[scratchTurn_];
  scratchTurn_ = (scratchTurn_ + 1) % 4;
  auto path = pathAnswers.find(int(lParam));
  if (path != pathAnswers.end()) {
    if (lParam == 334 || lParam == 335) {
      narrow = Narrow(path->second);
      return reinterpret_cast<LRESULT>(narrow.c_str());
    }
    wide = path->second;
    return reinterpret_cast<LRESULT>(wide.c_str());
  }
  auto number = numberAnswers.find(int(lParam));
  if (number != numberAnswers.end()) return number->second;
  switch (lParam) {
    case 0: return LRESULT(options.version);
    case 101: p.playlist.clear(); p.position = 0; p.state = 0; p.timeMs = 0; return 0;
    case 104: return p.state;
    case 105:  // wParam 0: play time in ms; 1: the entry's length in seconds
      if (wParam == 1) return p.state == 0 ? -1 : p.entryMs / 1000;
      return p.state == 0 ? 0 : p.timeMs;
    case 106:  // seeks only within a playing or paused entry
      if (p.state == 0 || int(wParam) < 0) return -1;
      p.timeMs = std::min(int(wParam), p.entryMs - 1);
      return 0;
    case 120: ++p.playlistSaves; return 0;
    case 121:  // an index outside the list leaves the position
      if (ValidEntry(p, int(wParam))) p.position = int(wParam);
      return 0;
    case 122:
      if (int(wParam) == -666) return p.volume;
      p.volume = std::max(0, std::min(255, int(wParam)));
      return 0;
    case 124: return count;
    case 125: return p.position;
    case 214:
      if (int(wParam) < 0 || int(wParam) >= count) return 0;
      wide = p.playlist[wParam];
      return reinterpret_cast<LRESULT>(wide.c_str());
    case 250: return p.shuffle ? 1 : 0;
    case 252: p.shuffle = wParam != 0; return 0;
    case 260: return reinterpret_cast<LRESULT>(playlistWindow);
    case 298: FormatTitle(*this, reinterpret_cast<TitleRequestSeen*>(wParam)); return 0;
    case 332:
    case 1332:
    case 333:
    case 380: return PrefsRequest(int(lParam), wParam);
    case 334: narrow = Narrow(iniFile); return reinterpret_cast<LRESULT>(narrow.c_str());
    case 335: narrow = Narrow(iniDirectory); return reinterpret_cast<LRESULT>(narrow.c_str());
    case 1334: wide = iniFile; return reinterpret_cast<LRESULT>(wide.c_str());
    case 1335: wide = iniDirectory; return reinterpret_cast<LRESULT>(wide.c_str());
    case 1100: Enqueue(*this, reinterpret_cast<const EnqueueSeen*>(wParam)); return 0;
    case 1292: return HandOutFileTypeFilter(wParam);
    case 3011: ++p.fullSaves; return 0;
    case 3025:
      if (options.overrideServiceManager) return options.serviceManagerAnswer;
      return reinterpret_cast<LRESULT>(serviceManagerObject());
    case 65536: {
      bool isWide = false;
      std::string name = NameOf(wParam, &isWide);
      registrations.push_back({name, isWide});
      auto forced = registrationAnswers.find(name);
      if (forced != registrationAnswers.end()) return forced->second;
      if (name == "LibraryGetWnd" && library.lookupCodeOverride) return library.lookupCodeOverride;
      auto found = registeredNames.find(name);
      if (found != registeredNames.end()) return found->second;
      int code = FIRST_REGISTERED_CODE + int(registeredNames.size());
      registeredNames[name] = code;
      return code;
    }
  }
  // The media library answers its registered code with its window.
  auto lookup = registeredNames.find("LibraryGetWnd");
  if (lookup != registeredNames.end() && lParam == lookup->second && int(wParam) == -1) {
    if (library.lookupAnswer) return library.lookupAnswer;
    return reinterpret_cast<LRESULT>(LibraryWindowFor(this));
  }
  return 0;
}

namespace {
// What the player's codes and commands ask for, in words.
struct CodeName {
  long code;
  const char* name;
};
const CodeName REQUEST_NAMES[] = {
    {0, "get version"}, {101, "clear playlist"}, {104, "get play state"}, {105, "get play time"},
    {106, "jump to time"}, {120, "save playlist"}, {121, "set playlist position"}, {122, "volume"},
    {124, "get playlist length"}, {125, "get playlist position"}, {135, "restart"}, {214, "get entry's file"},
    {250, "get shuffle"}, {252, "set shuffle"}, {260, "get playlist window"}, {298, "format title"},
    {332, "add Preferences page (narrow name)"}, {333, "remove Preferences page"}, {334, "get INI file (narrow)"},
    {335, "get INI folder (narrow)"}, {380, "open Preferences at page"}, {1100, "add entry"},
    {1292, "get file-type filter"}, {1332, "add Preferences page"}, {1334, "get INI file"},
    {1335, "get INI folder"}, {3011, "save playlist and settings"}, {3025, "get service manager"},
    {65536, "register name"},
};
const CodeName COMMAND_NAMES[] = {
    {40045, "play"}, {40046, "pause"}, {40048, "next entry"}, {40154, "start of list"}, {40212, "randomise list"},
};
const char* NameOf(const CodeName* names, size_t count, long code) {
  for (size_t i = 0; i < count; ++i) {
    if (names[i].code == code) return names[i].name;
  }
  return nullptr;
}
}  // namespace

std::string DescribeRequest(const Request& r, const Host* host) {
  char line[256];
  const char* via = r.via == Via::Sent ? "sent  " : "posted";
  const char* target = "other";
  if (host && r.target == host->mainWindow) target = "main";
  else if (host && r.target == host->playlistWindow) target = "playlist";
  else if (r.message == 0x1400) target = "library";
  if (r.message == WM_COMMAND) {
    const char* name = NameOf(COMMAND_NAMES, sizeof COMMAND_NAMES / sizeof *COMMAND_NAMES, long(LOWORD(r.wParam)));
    snprintf(line, sizeof line, "%s %-8s WM_COMMAND %u%s%s%s", via, target, unsigned(LOWORD(r.wParam)),
             name ? " (" : "", name ? name : "", name ? ")" : "");
  } else if (r.message == WM_USER) {
    const char* name = NameOf(REQUEST_NAMES, sizeof REQUEST_NAMES / sizeof *REQUEST_NAMES, long(r.lParam));
    std::string registered;
    for (const auto& entry : host ? host->registeredNames : std::map<std::string, int>()) {
      if (entry.second == r.lParam) registered = "the code registered for \"" + entry.first + "\"";
    }
    if (!registered.empty()) name = registered.c_str();
    // One code both sets the volume and, with -666, asks for it.
    if (r.lParam == 122) name = long(r.wParam) == -666 ? "ask the volume" : "set volume";
    snprintf(line, sizeof line, "%s %-8s WM_USER code %ld arg %ld%s%s%s", via, target, long(r.lParam),
             long(r.wParam), name ? " (" : "", name ? name : "", name ? ")" : "");
  } else if (r.message == 0x1400) {
    snprintf(line, sizeof line, "%s %-8s request 0x%lx", via, target, long(r.lParam));
  } else {
    snprintf(line, sizeof line, "%s %-8s msg 0x%x wParam 0x%lx lParam 0x%lx", via, target, r.message,
             static_cast<unsigned long>(r.wParam), long(r.lParam));
  }
  return line;
}

}  // namespace sim
