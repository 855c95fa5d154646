// What the player does at a start, a stop and a file's end, and what it tells
// its main window then: the start notices, the stop notice with its record,
// the end of a file.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <deque>

#include "codes.h"
#include "helpers.h"
#include "host.h"
#include "internal.h"

namespace sim {
namespace {

using namespace code;
using namespace play_state;

// The notice the player is sending now: when it reaches the player's own
// procedure (after whatever stands in front of it) it is neither logged as the
// plug-in's request nor answered as one. Requests sent from inside a handler of
// it are other messages and are logged and answered.
struct OwnSend {
  bool active;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
} own;

LRESULT SendOwn(Host& host, LPARAM notice, WPARAM argument) {
  return internal::SendOwnMessage(host, WM_USER, argument, notice);
}

// The misc notices posted and not yet taken by the loop, oldest first.
std::deque<WPARAM> ownPosts;

// The narrow name as the player makes it, in a buffer of its own stack: its
// short 8.3 form where the ANSI code page cannot spell the name.
void NarrowName(const wchar_t* wide, char* out, int capacity) {
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, capacity, nullptr, &lost);
  if (n > 0 && !lost) return;
  wchar_t shortName[MAX_PATH];
  DWORD got = GetShortPathNameW(wide, shortName, MAX_PATH);
  if (got > 0 && got < MAX_PATH) n = WideCharToMultiByte(CP_ACP, 0, shortName, -1, out, capacity, nullptr, nullptr);
  if (n <= 0) out[0] = 0;
  out[capacity - 1] = 0;
}

void Note(Host& host, const std::string& event) { host.playbackEvents.push_back(event); }

}  // namespace

bool internal::IsOwnNotice(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!own.active || message != own.message || own.wParam != wParam || own.lParam != lParam) return false;
  own.active = false;
  return true;
}

LRESULT internal::SendOwnMessage(Host& host, UINT message, WPARAM wParam, LPARAM lParam) {
  OwnSend outer = own;
  own = {true, message, wParam, lParam};
  LRESULT answer = SendMessageW(host.mainWindow, message, wParam, lParam);
  own = outer;
  return answer;
}

LRESULT internal::OwnAnswer(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return internal::Answer(host, window, message, wParam, lParam);
  if (message != WM_USER) return 0;
  Player& p = host.player;
  switch (lParam) {
    case FILE_ENDED:
    case PREVIOUS_QUESTION: return -1;
    case CLEAR_PLAYLIST_HANDED_OVER:
      // The list goes; a file playing plays on until the start that follows.
      if (!p.playlist.empty()) p.listChanged = true;
      p.playlist.clear();
      p.position = 0;
      Note(host, "list cleared");
      SendOwn(host, LIST_CHANGED, 0);
      return 0;
    case START_HANDED_OVER:
      if (p.playlist.empty()) return 0;
      if (p.state != STOPPED) internal::SwitchTo(host, 0, true);
      else {
        p.position = 0;
        internal::StartEntry(host);
      }
      return 0;
  }
  return 0;
}

void internal::PostMisc(Host& host, int kind) {
  // The pause and un-pause kinds are 5.65's.
  if ((kind == misc_notice::PAUSED || kind == misc_notice::UNPAUSED) && host.options.version < 0x5065) return;
  if (!PostMessageW(host.mainWindow, WM_USER, WPARAM(kind), MISC_NOTICE)) return;
  ownPosts.push_back(WPARAM(kind));
}

bool internal::TakeOwnPost(const Host& host, const MSG& msg) {
  if (ownPosts.empty() || msg.hwnd != host.mainWindow || msg.message != WM_USER || msg.lParam != MISC_NOTICE ||
      msg.wParam != ownPosts.front()) {
    return false;
  }
  ownPosts.pop_front();
  return true;
}

void internal::ForgetOwnPosts(void) { ownPosts.clear(); }

int internal::AskWhichEntry(Host& host, long question) {
  LRESULT answer = SendOwn(host, question, 0);
  const int count = int(host.player.playlist.size());
  return answer >= 0 && answer < count ? int(answer) : -1;
}

void internal::StartEntry(Host& host) {
  Player& p = host.player;
  if (p.inStartNotice || p.position < 0 || p.position >= int(p.playlist.size())) return;
  const std::wstring& file = p.playlist[p.position];
  lstrcpynW(p.playingFile, file.c_str(), MAX_PATH);
  p.playingIndex = p.position;
  p.timeMs = 0;
  p.endPosted = false;
  p.playingHidden = false;
  // Twice at every start, one that fails too.
  internal::PostMisc(host, misc_notice::VOLUME);
  internal::PostMisc(host, misc_notice::VOLUME);
  if (p.unopenable.count(file)) {
    p.state = STOPPED;
    // The only entry: the stop on that path returns at once, and nothing is told.
    if (p.playlist.size() == 1) {
      Note(host, "input failed to open " + Narrow(file) + ": nothing sent");
      return;
    }
    // Nothing started: the input's end of file makes the player skip on.
    p.endPosted = true;
    Note(host, "input failed to open " + Narrow(file) + ": end of file posted");
    PostMessageW(host.mainWindow, END_OF_FILE_MESSAGE, 0, 0);
    return;
  }
  p.state = PLAYING;
  auto hidden = p.hiddenSubFiles.find(file);
  if (hidden != p.hiddenSubFiles.end()) {
    // A sub-file of the entry's chain: no start notice names it.
    p.playingHidden = true;
    lstrcpynW(p.playingFile, hidden->second.c_str(), MAX_PATH);
    Note(host, "started hidden " + Narrow(hidden->second) + " of " + Narrow(file));
  } else {
    Note(host, "started " + Narrow(file));
  }
  if (p.playTracking && !p.playingHidden) {
    char narrow[MAX_PATH];
    NarrowName(p.playingFile, narrow, MAX_PATH);
    p.inStartNotice = true;
    Note(host, std::string("sent playing file (narrow) ") + narrow);
    SendOwn(host, PLAYING_FILE_NARROW, reinterpret_cast<WPARAM>(narrow));
    Note(host, "sent playing file " + Narrow(p.playingFile));
    SendOwn(host, PLAYING_FILE, reinterpret_cast<WPARAM>(p.playingFile));
    p.inStartNotice = false;
  }
  internal::PostMisc(host, misc_notice::TITLE);
  internal::PostMisc(host, misc_notice::TITLE);
  internal::PostMisc(host, misc_notice::STATUS);
}

void internal::StopPlayback(Host& host, int fullstop) {
  Player& p = host.player;
  if (p.inStartNotice) return;
  StopRecord record = {fullstop == 0 && p.state != STOPPED ? p.timeMs : 0, fullstop};
  // The input is closed before anyone hears of it: the time is gone by then.
  p.state = STOPPED;
  p.timeMs = 0;
  p.endPosted = false;
  p.playingHidden = false;
  if (host.options.version >= FIRST_STOP_NOTICE) {
    char words[64];
    snprintf(words, sizeof words, "sent stopped playing {%d, %d}", record.lastTimeMs, record.fullstop);
    Note(host, words);
    SendOwn(host, STOPPED_PLAYING, reinterpret_cast<WPARAM>(&record));
  }
  internal::PostMisc(host, misc_notice::TITLE);
  internal::PostMisc(host, misc_notice::STATUS);
}

void internal::SwitchTo(Host& host, int index, bool start) {
  Player& p = host.player;
  if (p.inStartNotice || p.playlist.empty()) return;
  // The list names the new entry before the old file is closed.
  p.position = std::max(0, std::min(index, int(p.playlist.size()) - 1));
  lstrcpynW(p.playingFile, p.playlist[p.position].c_str(), MAX_PATH);
  StopPlayback(host, 0);
  if (start) StartEntry(host);
}

void internal::FileEnded(Host& host) {
  Player& p = host.player;
  if (!p.endPosted) return;
  p.endPosted = false;
  Note(host, "sent file ended");
  const int chosen = internal::AskWhichEntry(host, FILE_ENDED);
  int count = int(p.playlist.size());
  bool more = chosen >= 0 || (count > 0 && (p.shuffle || p.position + 1 < count));
  if (!more) {
    StopPlayback(host, 2);
    return;
  }
  p.position = chosen >= 0 ? chosen : p.shuffle ? internal::NextRandom(p, count) : p.position + 1;
  lstrcpynW(p.playingFile, p.playlist[p.position].c_str(), MAX_PATH);
  StopPlayback(host, 1);
  StartEntry(host);
}

void Host::DoubleClick(int index) { internal::SwitchTo(*this, index, true); }

void Host::PlayFor(int ms) {
  player.Advance(ms);
  Pump();
}

void Host::PlayTo(int ms) {
  if (ms > player.timeMs) player.Advance(ms - player.timeMs);
  Pump();
}

void Host::PlayToEnd() {
  int length = player.LengthMsOf(player.position);
  if (length > player.timeMs) player.Advance(length - player.timeMs);
  Pump();
}

}  // namespace sim
