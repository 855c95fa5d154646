#include "live_record.h"

#include "base/text.h"

using namespace corvane;

namespace {
const int FIELD_COUNT = 5;

// FNV-1a over the four numbers: a text cut anywhere, or a digit changed, no
// longer matches its check.
int CheckOf(const LiveRecord& r) {
  const int fields[] = {r.track, r.time_pos, r.length, r.state};
  unsigned hash = 2166136261u;
  for (int field : fields) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (unsigned(field) >> shift) & 0xFFu;
      hash *= 16777619u;
    }
  }
  return int(hash);
}

// One number of the record: an optional minus and at least one digit, ended by
// a space or the end of the text; within the 32-bit range.
const wchar_t* ReadField(const wchar_t* at, int& value) {
  bool negative = *at == L'-';
  if (negative) ++at;
  if (*at < L'0' || *at > L'9') return nullptr;
  long long magnitude = 0;
  while (*at >= L'0' && *at <= L'9') {
    magnitude = magnitude * 10 + (*at - L'0');
    if (magnitude > 2147483648LL) return nullptr;
    ++at;
  }
  if (!negative && magnitude > 2147483647LL) return nullptr;
  value = int(negative ? -magnitude : magnitude);
  return at;
}
}  // namespace

void FormatLiveRecord(wchar_t* text, size_t capacity, const LiveRecord& record) {
  const int fields[FIELD_COUNT] = {record.track, record.time_pos, record.length, record.state, CheckOf(record)};
  if (capacity) text[0] = 0;
  for (int i = 0; i < FIELD_COUNT; ++i) {
    wchar_t number[NUMBER_CAPACITY];
    FormatDecimal(number, NUMBER_CAPACITY, fields[i]);
    if (i) TextAppend(text, capacity, L" ");
    TextAppend(text, capacity, number);
  }
}

bool ParseLiveRecord(const wchar_t* text, LiveRecord& record) {
  if (!text) return false;
  int fields[FIELD_COUNT];
  const wchar_t* at = text;
  for (int i = 0; i < FIELD_COUNT; ++i) {
    if (i && *at++ != L' ') return false;
    at = ReadField(at, fields[i]);
    if (!at) return false;
  }
  if (*at) return false;
  LiveRecord read = {fields[0], fields[1], fields[2], fields[3]};
  if (CheckOf(read) != fields[4]) return false;
  record = read;
  return true;
}
