// The playback state as the periodic save last saw it, in the text form of one
// settings key: the four numbers and a check over them. A crash in the middle
// of the key's write leaves a text whose check fails, and that text is no record.
#pragma once
#include <stddef.h>

struct LiveRecord {
  int track;     // playlist index
  int time_pos;  // milliseconds; -1 when the player is stopped
  int length;    // playlist length
  int state;     // the player's play state: 0 stopped, 1 playing, 3 paused
};

inline bool SameLiveRecord(const LiveRecord& a, const LiveRecord& b) {
  return a.track == b.track && a.time_pos == b.time_pos && a.length == b.length && a.state == b.state;
}

// "track time length state check", decimal numbers separated by one space.
const size_t LIVE_RECORD_TEXT_CAPACITY = 72;
void FormatLiveRecord(wchar_t* text, size_t capacity, const LiveRecord& record);
// False for anything but exactly five numbers whose last checks the first four.
bool ParseLiveRecord(const wchar_t* text, LiveRecord& record);
