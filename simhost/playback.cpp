// What the player does at a start, a stop and a file's end, and what it tells
// its main window then: the start notices, the stop notice with its record,
// the end of a file.
#include <algorithm>
#include <cstdio>
#include <cwchar>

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
  WPARAM wParam;
  LPARAM lParam;
} own;

void SendOwn(Host& host, LPARAM notice, WPARAM argument) {
  OwnSend outer = own;
  own = {true, argument, notice};
  SendMessageW(host.mainWindow, WM_USER, argument, notice);
  own = outer;
}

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
  if (!own.active || message != WM_USER || own.wParam != wParam || own.lParam != lParam) return false;
  own.active = false;
  return true;
}

void internal::StartEntry(Host& host) {
  Player& p = host.player;
  if (p.inStartNotice || p.position < 0 || p.position >= int(p.playlist.size())) return;
  const std::wstring& file = p.playlist[p.position];
  lstrcpynW(p.playingFile, file.c_str(), MAX_PATH);
  p.playingIndex = p.position;
  p.timeMs = 0;
  p.endPosted = false;
  if (p.unopenable.count(file)) {
    // Nothing started: the input's end of file makes the player skip on.
    p.state = STOPPED;
    p.endPosted = true;
    Note(host, "input failed to open " + Narrow(file) + ": end of file posted");
    PostMessageW(host.mainWindow, END_OF_FILE_MESSAGE, 0, 0);
    return;
  }
  p.state = PLAYING;
  Note(host, "started " + Narrow(file));
  if (!p.playTracking) return;
  char narrow[MAX_PATH];
  NarrowName(p.playingFile, narrow, MAX_PATH);
  p.inStartNotice = true;
  Note(host, std::string("sent playing file (narrow) ") + narrow);
  SendOwn(host, PLAYING_FILE_NARROW, reinterpret_cast<WPARAM>(narrow));
  Note(host, "sent playing file " + Narrow(p.playingFile));
  SendOwn(host, PLAYING_FILE, reinterpret_cast<WPARAM>(p.playingFile));
  p.inStartNotice = false;
}

void internal::StopPlayback(Host& host, int fullstop) {
  Player& p = host.player;
  if (p.inStartNotice) return;
  StopRecord record = {fullstop == 0 && p.state != STOPPED ? p.timeMs : 0, fullstop};
  // The input is closed before anyone hears of it: the time is gone by then.
  p.state = STOPPED;
  p.timeMs = 0;
  p.endPosted = false;
  if (host.options.version < FIRST_STOP_NOTICE) return;
  char words[64];
  snprintf(words, sizeof words, "sent stopped playing {%d, %d}", record.lastTimeMs, record.fullstop);
  Note(host, words);
  SendOwn(host, STOPPED_PLAYING, reinterpret_cast<WPARAM>(&record));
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
  SendOwn(host, FILE_ENDED, 0);
  int count = int(p.playlist.size());
  bool more = count > 0 && (p.shuffle || p.position + 1 < count);
  if (!more) {
    StopPlayback(host, 2);
    return;
  }
  p.position = p.shuffle ? internal::NextRandom(p, count) : p.position + 1;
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
