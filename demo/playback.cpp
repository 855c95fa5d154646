// What the scenarios that play share: their playlist and how they tell the time.
#include <cstdio>

#include "demo.h"

namespace demo {
namespace {
const wchar_t* const PLAYLIST[] = {L"C:\\Music\\Morning.mp3", L"C:\\Music\\Commute.mp3", L"C:\\Music\\Desk.ogg",
                                    L"C:\\Music\\Lunch.flac", L"C:\\Music\\Walk.mp3", L"C:\\Music\\Evening.mp3"};
}  // namespace

void FillPlaylist(sim::Host& host) {
  for (const wchar_t* file : PLAYLIST) host.player.playlist.push_back(file);
}

std::string Clock(int ms) {
  if (ms < 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", ms / 60000, ms / 1000 % 60);
  return text;
}

}  // namespace demo
