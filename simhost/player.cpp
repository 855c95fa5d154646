// The player's answers to the plug-in's requests and commands.
#include <cstdio>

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

}  // namespace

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
      case 40212:  // randomise the list (playlist window)
        if (window != playlistWindow) break;
        for (int i = count - 1; i > 0; --i) std::swap(p.playlist[i], p.playlist[NextRandom(p, i + 1)]);
        break;
    }
    return 0;
  }
  if (message != WM_USER || window != mainWindow) return 0;

  std::string& narrow = narrowScratch_[scratchTurn_];
  std::wstring& wide = wideScratch_[scratchTurn_];
  scratchTurn_ = (scratchTurn_ + 1) % 4;
  switch (lParam) {
    case 0: return LRESULT(options.version);
    case 101: p.playlist.clear(); p.position = 0; p.state = 0; p.timeMs = 0; return 0;
    case 104: return p.state;
    case 105: return p.state == 0 ? 0 : p.timeMs;
    case 106: p.timeMs = int(wParam); return 0;
    case 120: ++p.playlistSaves; return 0;
    case 121: p.position = int(wParam); return 0;
    case 122:
      if (int(wParam) == -666) return p.volume;
      p.volume = int(wParam);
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
    case 334: narrow = Narrow(iniFile); return reinterpret_cast<LRESULT>(narrow.c_str());
    case 335: narrow = Narrow(iniDirectory); return reinterpret_cast<LRESULT>(narrow.c_str());
    case 1334: wide = iniFile; return reinterpret_cast<LRESULT>(wide.c_str());
    case 1335: wide = iniDirectory; return reinterpret_cast<LRESULT>(wide.c_str());
    case 3011: ++p.fullSaves; return 0;
    case 3025:
      if (options.overrideServiceManager) return options.serviceManagerAnswer;
      return reinterpret_cast<LRESULT>(serviceManagerObject());
    case 65536: {
      bool isWide = false;
      std::string name = NameOf(wParam, &isWide);
      auto found = registeredNames.find(name);
      if (found != registeredNames.end()) return found->second;
      int code = FIRST_REGISTERED_CODE + int(registeredNames.size());
      registeredNames[name] = code;
      return code;
    }
  }
  return 0;
}

std::string DescribeRequest(const Request& r, const Host* host) {
  char line[256];
  const char* via = r.via == Via::Sent ? "sent  " : "posted";
  const char* target = host && r.target == host->playlistWindow ? "playlist" : "main";
  if (r.message == WM_COMMAND) {
    snprintf(line, sizeof line, "%s %-8s WM_COMMAND %u", via, target, unsigned(LOWORD(r.wParam)));
  } else if (r.message == WM_USER) {
    snprintf(line, sizeof line, "%s %-8s WM_USER code %ld arg %ld", via, target, long(r.lParam), long(r.wParam));
  } else {
    snprintf(line, sizeof line, "%s %-8s msg 0x%x wParam 0x%lx lParam 0x%lx", via, target, r.message,
             static_cast<unsigned long>(r.wParam), long(r.lParam));
  }
  return line;
}

}  // namespace sim
