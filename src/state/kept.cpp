#include "kept.h"

#include <windows.h>

#include "base/host_info.h"
#include "base/module.h"
#include "base/text.h"
#include "test_seams.h"

using namespace corvane;

namespace {

const char HEADER_1[] = "Corvane kept positions 1";
const char HEADER_2[] = "Corvane kept positions 2";
const size_t HEADER_LENGTH = sizeof HEADER_2 - 1;
static_assert(sizeof HEADER_1 == sizeof HEADER_2, "one length read for either header");
const wchar_t FILE_TEMPLATE[] = L"%s\\corvane_positions.txt";
const wchar_t TEMP_TEMPLATE[] = L"%s\\corvane_positions.tmp";

// When a place was left, as a line gives it: "2025-03-14T09:26:53Z", UTC.
const size_t DATE_LENGTH = 20;
const char UNKNOWN_DATE = '-';

// The longest line a write makes, up to its line feed: two numbers of ten
// digits, a date, three tabs, a path whose every unit takes three bytes (a pair
// takes four for two units), and the carriage return, with one byte to spare.
const size_t LINE_CAPACITY = 10 + 1 + 10 + 1 + DATE_LENGTH + 1 + (KEPT_PATH_CAPACITY - 1) * 3 + 2;
const size_t IO_CAPACITY = 64 * 1024;
// A file of our format holds at most 500 lines of LINE_CAPACITY; a reader that
// still finds no end after this many bytes has not read the file whole.
const DWORD READ_LIMIT = 16 * 1024 * 1024;
// The table's files and, while a write merges, the lines it read from the file.
const int POOL = 2 * KEPT_FILES_MAX;

struct KeptEntry {
  int ms;
  int lengthMs;      // 0: not known
  ULONGLONG leftAt;  // seconds since 1601, UTC; 0: not known. A forgotten path's: when it was forgotten.
  bool onDisk;       // as the file held it when last read or written
  wchar_t path[KEPT_PATH_CAPACITY];
};

// What a look-up compares first, apart from the paths: a search reads these
// side by side rather than one from each entry's page.
struct PathKey {
  int length;     // units, terminator left out
  unsigned sift;  // SiftKey of the path
};

// Allocated once: the main window's message path allocates nothing.
struct KeptTable {
  KeptEntry entries[POOL];
  PathKey keys[POOL];
  // A permutation of the entries: the first `count` in use, most recent first;
  // while a write merges, the next `diskCount` the lines read, in the file's
  // order; the rest free. Moving a file to the front moves indices, not paths.
  short order[POOL];
  short merged[POOL];
  unsigned char marks[POOL];
  // The paths this run forgot, in no order; the oldest forget makes room.
  KeptEntry forgotten[KEPT_FILES_MAX];
  PathKey forgottenKeys[KEPT_FILES_MAX];
  char io[IO_CAPACITY];
  char line[LINE_CAPACITY];
  wchar_t decoded[KEPT_PATH_CAPACITY];
};

typedef int(WINAPI* CompareOrdinalRoutine)(const wchar_t*, int, const wchar_t*, int, BOOL);

enum ReadResult { READ_ABSENT, READ_OURS, READ_FOREIGN, READ_FAILED, READ_UNCHANGED };

// A file as a handle sees it: its size, when it was made and last written.
// Another player's write moves in a file made and written later, an editor
// writes it later. (The file's index would say more, but the system reads the
// volume's serial number with it, which costs more than a read of the whole
// store under Wine.)
struct FileIdentity {
  bool known;
  LARGE_INTEGER size;
  FILETIME made;
  FILETIME written;
};

KeptTable* table;
int count;
int diskCount;
int forgottenCount;
bool loadTried;
bool available;
// The file was absent or read whole as ours at the load: a write may replace it.
bool writable;
bool changed;
bool removed;
// The file as this run last read it whole or wrote it: found so again, it holds
// nothing the table lacks, and a write need not read it.
FileIdentity lastSeen;
CompareOrdinalRoutine compareOrdinal;
wchar_t filePath[MAX_PATH];
wchar_t tempPath[MAX_PATH];

// A path of a template and the INI directory, or false when it would be cut or
// too long for the file routines.
bool BuildPath(wchar_t* dst, const wchar_t* tmpl) {
  if (!IsWindow(HostWindow())) return false;
  const wchar_t* directory = GetIniDirectory(HostWindow());
  if (!directory[0]) return false;
  const wchar_t* args[] = {directory};
  wchar_t path[MAX_PATH + 1];
  size_t written = FormatTemplate(path, MAX_PATH + 1, tmpl, args, 1);
  size_t expected = size_t(lstrlenW(directory)) + size_t(lstrlenW(tmpl)) - 2;
  if (written != expected || written >= MAX_PATH) return false;
  TextCopy(dst, MAX_PATH, path);
  return true;
}

bool FindPaths(void) { return BuildPath(filePath, FILE_TEMPLATE) && BuildPath(tempPath, TEMP_TEMPLATE); }

// The calendar of the file's dates, counted here in 32 bits: the system's
// conversions cost a call into the system per line (a full store has 500),
// and a division in 64 bits would bring the compiler's library routine for it.
const ULONGLONG DAY_SECONDS = 24 * 3600;
// Days from 1 March of year 0 of the proleptic Gregorian calendar, where the
// 400-year eras the counts below run in begin, to 1 January 1601.
const unsigned DAYS_BEFORE_1601 = 584694;
const unsigned DAYS_PER_ERA = 146097;
// Seconds up to here have days that a division of 32 bits finds (a date past
// the year 9999 is no date).
const ULONGLONG SECONDS_LIMIT = ULONGLONG(1) << 38;

bool IsLeap(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static const unsigned char DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : DAYS[month - 1];
}

// Days since 1 January 1601 of a date from 1601 on, the year counted from March.
unsigned DaysOf(unsigned year, unsigned month, unsigned day) {
  if (month <= 2) --year;
  const unsigned era = year / 400;
  const unsigned yearOfEra = year - era * 400;
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * DAYS_PER_ERA + dayOfEra - DAYS_BEFORE_1601;
}

void DateOf(unsigned days, unsigned* year, unsigned* month, unsigned* day) {
  const unsigned count = days + DAYS_BEFORE_1601;
  const unsigned era = count / DAYS_PER_ERA;
  const unsigned dayOfEra = count - era * DAYS_PER_ERA;
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  *month = shifted < 10 ? shifted + 3 : shifted - 9;
  *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

ULONGLONG SecondsOf(unsigned days, unsigned hour, unsigned minute, unsigned second) {
  return ULONGLONG(days) * DAY_SECONDS + hour * 3600 + minute * 60 + second;
}

// The system's clock, UTC, in seconds since 1601.
ULONGLONG NowSeconds(void) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return SecondsOf(DaysOf(now.wYear, now.wMonth, now.wDay), now.wHour, now.wMinute, now.wSecond);
}

// Coming back, the listener hears the last seconds again to find the thread;
// the longer away, the more: within an hour 5 s, within a day 10 s, after that
// 20 s. A place of unknown date, or left "later" than now (the clock was put
// back), gets the least.
int RewindMs(ULONGLONG leftAt, ULONGLONG now) {
  const ULONGLONG HOUR = 3600;
  const ULONGLONG DAY = 24 * HOUR;
  if (!leftAt || now <= leftAt + HOUR) return 5000;
  return now <= leftAt + DAY ? 10000 : 20000;
}

// Another file under the same name: both lengths known, and further apart than
// 2 seconds and than 1 % of the kept length. In 64 bits: the difference of two
// ints does not fit one.
bool AnotherLength(int keptMs, int nowMs) {
  if (keptMs <= 0 || nowMs <= 0) return false;
  const LONGLONG difference = keptMs > nowMs ? LONGLONG(keptMs) - nowMs : LONGLONG(nowMs) - keptMs;
  return difference > 2000 && difference * 100 > LONGLONG(keptMs);
}

// Units before the terminator, or -1 when the path does not fit an entry.
int BoundedLength(const wchar_t* path) {
  for (size_t i = 0; i < KEPT_PATH_CAPACITY; ++i) {
    if (!path[i]) return int(i);
  }
  return -1;
}

bool IsAsciiLetter(wchar_t unit) { return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z'); }
bool IsSeparator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// A file's full path: "C:\..." or "\\server\share...". A name the player plays
// from elsewhere is not one: "cda://D,3" is track 3 of whatever disc is in the
// drive, and an address names what its server sends today.
bool IsFilePath(const wchar_t* path, int length) {
  if (length >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
  if (length < 5 || path[0] != L'\\' || path[1] != L'\\') return false;
  int i = 2;
  while (i < length && !IsSeparator(path[i])) ++i;
  if (i == 2 || i >= length) return false;
  const int share = ++i;
  while (i < length && !IsSeparator(path[i])) ++i;
  return i > share;
}

// A file's path that the file can hold and give back as the same path: no
// control character (a tab or line end would end the field), no half of a
// surrogate pair (UTF-8 has no form for it).
bool Storable(const wchar_t* path, int length) {
  if (length <= 0 || !IsFilePath(path, length)) return false;
  for (int i = 0; i < length; ++i) {
    wchar_t unit = path[i];
    if (unit < 0x20) return false;
    if (IsHighSurrogate(unit)) {
      if (i + 1 >= length || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// A key that two paths the platform finds equal always share: a case mapping
// joins letters only, and never an ASCII digit or sign with anything else, so
// those stand in the key where they are and every other unit counts alike. The
// chapters of one book, of one length and told apart by their numbers, differ
// in it, and the platform compares only the paths that share it.
unsigned SiftKey(const wchar_t* path, int length) {
  unsigned key = 2166136261u;
  for (int i = 0; i < length; ++i) {
    const wchar_t unit = path[i];
    const unsigned kept = unit < 0x80 && !IsAsciiLetter(unit) ? unsigned(unit) : 0xFFFFu;
    key = (key ^ kept) * 16777619u;
  }
  return key;
}

// Ignoring case maps each unit to one unit, so files of different lengths are
// never one: the length and the sift key sort out most entries before the
// platform compares.
// The keys checked in the search's own loop, the platform called only when they match.
bool SameKey(const PathKey& key, int length, unsigned sift) { return key.length == length && key.sift == sift; }
bool SameText(const wchar_t* kept, const wchar_t* path, int length) {
  return compareOrdinal(kept, length, path, length, TRUE) == CSTR_EQUAL;
}

// The place in `order`, from `first` on and among `n`, of the path, or -1.
int FindIn(int first, int n, const wchar_t* path, int length, unsigned sift) {
  for (int i = first; i < first + n; ++i) {
    const short e = table->order[i];
    if (SameKey(table->keys[e], length, sift) && SameText(table->entries[e].path, path, length)) return i;
  }
  return -1;
}

int FindIndex(const wchar_t* path, int length, unsigned sift) { return FindIn(0, count, path, length, sift); }

int FindForgotten(const wchar_t* path, int length, unsigned sift) {
  for (int i = 0; i < forgottenCount; ++i) {
    if (SameKey(table->forgottenKeys[i], length, sift) && SameText(table->forgotten[i].path, path, length)) return i;
  }
  return -1;
}

void RememberForgotten(short entry, ULONGLONG now) {
  const KeptEntry& e = table->entries[entry];
  const PathKey& key = table->keys[entry];
  int f = FindForgotten(e.path, key.length, key.sift);
  if (f < 0) {
    if (forgottenCount < KEPT_FILES_MAX) {
      f = forgottenCount++;
    } else {
      f = 0;
      for (int i = 1; i < forgottenCount; ++i) {
        if (table->forgotten[i].leftAt < table->forgotten[f].leftAt) f = i;
      }
    }
    table->forgottenKeys[f] = key;
    TextCopy(table->forgotten[f].path, KEPT_PATH_CAPACITY, e.path);
  }
  table->forgotten[f].leftAt = now;
}

void IdentityOf(HANDLE file, FileIdentity* identity) {
  identity->known =
      GetFileSizeEx(file, &identity->size) && GetFileTime(file, &identity->made, nullptr, &identity->written);
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.size.QuadPart == b.size.QuadPart && SameTime(a.made, b.made) &&
         SameTime(a.written, b.written);
}

// Moves the entry at place `from` of `order` to the front.
void ToFront(int from) {
  short entry = table->order[from];
  for (int i = from; i > 0; --i) table->order[i] = table->order[i - 1];
  table->order[0] = entry;
}

// The format's version the first line names, or 0: not ours.
int HeaderVersion(const char* line, size_t size) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
  // An editor may have put a mark before it.
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) line += 3, size -= 3;
  if (size > 0 && line[size - 1] == '\r') --size;
  if (size != HEADER_LENGTH) return 0;
  bool first = true;
  bool second = true;
  for (size_t i = 0; i < size; ++i) {
    first = first && line[i] == HEADER_1[i];
    second = second && line[i] == HEADER_2[i];
  }
  return second ? 2 : first ? 1 : 0;
}

// A field of 1 to 10 digits worth at most 2147483647, and its tab.
bool TakeNumber(const char* line, size_t size, size_t* at, int* value) {
  size_t i = *at;
  long long number = 0;
  while (i < size && i - *at < 11 && line[i] >= '0' && line[i] <= '9') number = number * 10 + (line[i++] - '0');
  const size_t digits = i - *at;
  if (digits == 0 || digits > 10 || number > 0x7FFFFFFF || i >= size || line[i] != '\t') return false;
  *value = int(number);
  *at = i + 1;
  return true;
}

bool TakeDigits(const char* text, int digits, unsigned* value) {
  unsigned number = 0;
  for (int i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + unsigned(text[i] - '0');
  }
  *value = number;
  return true;
}

// "-", or a date and time of the form "2025-03-14T09:26:53Z" that exists, from 1601 on.
bool ParseDate(const char* text, size_t size, ULONGLONG* seconds) {
  if (size == 1 && text[0] == UNKNOWN_DATE) {
    *seconds = 0;
    return true;
  }
  if (size != DATE_LENGTH || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return false;
  }
  unsigned year, month, day, hour, minute, second;
  if (!TakeDigits(text, 4, &year) || !TakeDigits(text + 5, 2, &month) || !TakeDigits(text + 8, 2, &day) ||
      !TakeDigits(text + 11, 2, &hour) || !TakeDigits(text + 14, 2, &minute) || !TakeDigits(text + 17, 2, &second)) {
    return false;
  }
  if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return false;
  }
  *seconds = SecondsOf(DaysOf(year, month, day), hour, minute, second);
  return true;
}

size_t PutDigits(char* out, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
  return size_t(digits);
}

// A date past 9999 (a clock gone wrong) has no four-digit year: not known.
size_t PutDate(char* out, ULONGLONG seconds) {
  // 86400 is 128 times 675: the days in 32 bits.
  const unsigned days = seconds < SECONDS_LIMIT ? unsigned(seconds >> 7) / 675 : 0;
  unsigned year, month, day;
  DateOf(days, &year, &month, &day);
  if (!seconds || seconds >= SECONDS_LIMIT || year > 9999) {
    out[0] = UNKNOWN_DATE;
    return 1;
  }
  const unsigned time = unsigned(seconds - ULONGLONG(days) * DAY_SECONDS);
  size_t used = PutDigits(out, year, 4);
  out[used++] = '-';
  used += PutDigits(out + used, month, 2);
  out[used++] = '-';
  used += PutDigits(out + used, day, 2);
  out[used++] = 'T';
  used += PutDigits(out + used, time / 3600, 2);
  out[used++] = ':';
  used += PutDigits(out + used, time / 60 % 60, 2);
  out[used++] = ':';
  used += PutDigits(out + used, time % 60, 2);
  out[used++] = 'Z';
  return used;
}

size_t PutNumber(char* out, int value) {
  wchar_t digits[NUMBER_CAPACITY];
  FormatDecimal(digits, NUMBER_CAPACITY, value);
  size_t used = 0;
  for (const wchar_t* d = digits; *d; ++d) out[used++] = char(*d);
  return used;
}

// One data line of the format `version`, its line end left out: into the
// table at the load, after the table among the lines a merge read. A line it
// cannot take whole is dropped.
void TakeLine(int version, const char* line, size_t size, bool toDisk) {
  const int first = toDisk ? count : 0;
  int& taken = toDisk ? diskCount : count;
  if (taken >= KEPT_FILES_MAX) return;
  if (size > 0 && line[size - 1] == '\r') --size;
  size_t i = 0;
  int ms = 0;
  int lengthMs = 0;
  ULONGLONG leftAt = 0;
  if (!TakeNumber(line, size, &i, &ms)) return;
  if (version == 2) {
    if (!TakeNumber(line, size, &i, &lengthMs)) return;
    const size_t date = i;
    while (i < size && line[i] != '\t') ++i;
    if (i >= size || !ParseDate(line + date, i - date, &leftAt)) return;
    ++i;
  }
  // Strict: a line that is not UTF-8 (an overlong form, a surrogate spelt
  // out, a lead byte without its trail) or does not fit fails whole.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line + i, int(size - i), table->decoded,
                                   int(KEPT_PATH_CAPACITY - 1));
  if (!Storable(table->decoded, length)) return;
  table->decoded[length] = 0;
  const unsigned sift = SiftKey(table->decoded, length);
  // A later line of a path already read is an older time of the same file.
  if (FindIn(first, taken, table->decoded, length, sift) >= 0) return;
  const short slot = table->order[first + taken];
  KeptEntry& e = table->entries[slot];
  e.ms = ms;
  e.lengthMs = lengthMs;
  e.leftAt = leftAt;
  e.onDisk = true;
  table->keys[slot].length = length;
  table->keys[slot].sift = sift;
  TextCopy(e.path, KEPT_PATH_CAPACITY, table->decoded);
  ++taken;
}

// Reads the file: into the empty table at the load, after it at a merge
// (unless it is the file this run last saw). Ours only when the first line is
// one of our headers (or the file is empty) and every byte of it could be read.
ReadResult ReadStore(bool toDisk) {
  lastSeen.known = lastSeen.known && toDisk;
  HANDLE file = CreateFileW(filePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A file that is there but cannot be read now may hold what we cannot see.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? READ_ABSENT : READ_FAILED;
  }
  FileIdentity identity;
  IdentityOf(file, &identity);
  if (SameFile(identity, lastSeen)) {
    CloseHandle(file);
    return READ_UNCHANGED;
  }
  int version = 0;
  bool first = true;
  bool failed = false;
  size_t lineSize = 0;
  bool overLong = false;
  DWORD total = 0;
  while (first || version) {
    DWORD got = 0;
    if (!::ReadFile(file, table->io, IO_CAPACITY, &got, nullptr) || total + got > READ_LIMIT) {
      failed = true;
      break;
    }
    if (got == 0) break;
    total += got;
    for (DWORD k = 0; k < got && (first || version); ++k) {
      char c = table->io[k];
      if (c != '\n') {
        if (lineSize < LINE_CAPACITY) {
          table->line[lineSize++] = c;
        } else {
          overLong = true;
          // No header is that long.
          if (first) first = false, version = 0;
        }
        continue;
      }
      if (first) {
        version = overLong ? 0 : HeaderVersion(table->line, lineSize);
        first = false;
      } else if (!overLong) {
        TakeLine(version, table->line, lineSize, toDisk);
      }
      lineSize = 0;
      overLong = false;
    }
  }
  CloseHandle(file);
  if (failed) return READ_FAILED;
  // A header without its line end is a file without entries; a data line
  // without one may be a path cut short, which names another file.
  const bool ours = first ? lineSize == 0 || (!overLong && HeaderVersion(table->line, lineSize)) : version != 0;
  if (ours) lastSeen = identity;
  return ours ? READ_OURS : READ_FOREIGN;
}

// The lines a write read (after the table in `order`) and the table become the
// table: of each path the most recent wins, the table's at a tie; a path this
// run forgot comes back only if it was left since; a file the table had from
// the disk and the disk no longer has was forgotten there. The two lists keep
// their own order and meet by date, the KEPT_FILES_MAX most recent kept.
void Merge(void) {
  enum : unsigned char { DROPPED = 1, SEEN = 2, TAKEN = 4 };
  short* order = table->order;
  unsigned char* marks = table->marks;
  KeptEntry* entries = table->entries;
  const int end = count + diskCount;
  for (int i = 0; i < end; ++i) marks[order[i]] = 0;
  for (int k = count; k < end; ++k) {
    const KeptEntry& line = entries[order[k]];
    const PathKey& key = table->keys[order[k]];
    const int m = FindIndex(line.path, key.length, key.sift);
    if (m >= 0) {
      marks[order[m]] |= SEEN;
      marks[line.leftAt > entries[order[m]].leftAt ? order[m] : order[k]] |= DROPPED;
    } else {
      const int f = FindForgotten(line.path, key.length, key.sift);
      if (f >= 0 && line.leftAt <= table->forgotten[f].leftAt) marks[order[k]] |= DROPPED;
    }
  }
  for (int m = 0; m < count; ++m) {
    if (entries[order[m]].onDisk && !(marks[order[m]] & SEEN)) marks[order[m]] |= DROPPED;
  }
  int taken = 0;
  int a = 0;
  int b = count;
  while (taken < KEPT_FILES_MAX) {
    while (a < count && (marks[order[a]] & DROPPED)) ++a;
    while (b < end && (marks[order[b]] & DROPPED)) ++b;
    if (a >= count && b >= end) break;
    const bool fromDisk = a >= count || (b < end && entries[order[b]].leftAt > entries[order[a]].leftAt);
    const short e = order[fromDisk ? b++ : a++];
    marks[e] |= TAKEN;
    table->merged[taken++] = e;
  }
  int next = taken;
  for (int i = 0; i < POOL; ++i) {
    if (i >= end || !(marks[order[i]] & TAKEN)) table->merged[next++] = order[i];
  }
  for (int i = 0; i < POOL; ++i) order[i] = table->merged[i];
  count = taken;
  diskCount = 0;
}

// The first line of the file is one of our headers, or the file is empty.
bool FileIsOurs(void) {
  HANDLE file = CreateFileW(filePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char start[HEADER_LENGTH + 6];
  DWORD got = 0;
  bool read = ::ReadFile(file, start, sizeof start, &got, nullptr) != 0;
  CloseHandle(file);
  if (!read) return false;
  if (got == 0) return true;
  size_t size = 0;
  while (size < got && start[size] != '\n') ++size;
  if (size == got && got == sizeof start) return false;
  return HeaderVersion(start, size) != 0;
}

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
  DWORD written = 0;
  return WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size;
}

bool WriteTable(HANDLE file) {
  char* io = table->io;
  size_t used = 0;
  for (size_t i = 0; i < HEADER_LENGTH; ++i) io[used++] = HEADER_2[i];
  io[used++] = '\r';
  io[used++] = '\n';
  for (int i = 0; i < count; ++i) {
    if (IO_CAPACITY - used < LINE_CAPACITY + 2) {
      if (!WriteAll(file, io, used)) return false;
      used = 0;
    }
    const KeptEntry& e = table->entries[table->order[i]];
    used += PutNumber(io + used, e.ms);
    io[used++] = '\t';
    used += PutNumber(io + used, e.lengthMs);
    io[used++] = '\t';
    used += PutDate(io + used, e.leftAt);
    io[used++] = '\t';
    // Storable paths have no half pairs: their UTF-8 is exact.
    used += size_t(WideCharToMultiByte(CP_UTF8, 0, e.path, table->keys[table->order[i]].length, io + used,
                                       int(IO_CAPACITY - used), nullptr, nullptr));
    io[used++] = '\r';
    io[used++] = '\n';
  }
  return WriteAll(file, io, used);
}

CompareOrdinalRoutine FindCompareOrdinal(void) {
  // Looked up, not imported: systems before Vista lack it, and the plug-in
  // still loads there, without a store.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<CompareOrdinalRoutine>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "CompareStringOrdinal")))
                : nullptr;
}

}  // namespace

bool KeptPositionsPossible(void) { return FindCompareOrdinal() != nullptr; }

bool LoadKeptPositions(void) {
  if (loadTried) return available;
  loadTried = true;
  compareOrdinal = FindCompareOrdinal();
  if (!compareOrdinal || !FindPaths()) return false;
  if (!table) {
    table = static_cast<KeptTable*>(
        VirtualAlloc(nullptr, sizeof(KeptTable), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  if (!table) return false;
  for (int i = 0; i < POOL; ++i) table->order[i] = short(i);
  count = diskCount = forgottenCount = 0;
  const ReadResult read = ReadStore(false);
  // A file not read whole is left alone for the run, the part read too: half a
  // store would jump some files and not others, by where the read failed.
  if (read != READ_OURS) count = 0;
  writable = read == READ_ABSENT || read == READ_OURS;
  changed = false;
  available = true;
  return true;
}

int FindKeptPosition(const wchar_t* path) {
  if (!available || removed || !path) return -1;
  int length = BoundedLength(path);
  if (length <= 0) return -1;
  int i = FindIndex(path, length, SiftKey(path, length));
  return i < 0 ? -1 : table->entries[table->order[i]].ms;
}

int FindKeptJump(const wchar_t* path, int lengthMs) {
  if (!available || removed || !path) return -1;
  int length = BoundedLength(path);
  if (length <= 0) return -1;
  int i = FindIndex(path, length, SiftKey(path, length));
  if (i < 0) return -1;
  const KeptEntry& e = table->entries[table->order[i]];
  if (AnotherLength(e.lengthMs, lengthMs)) return -1;
  const int rewind = RewindMs(e.leftAt, NowSeconds());
  return e.ms > rewind ? e.ms - rewind : 0;
}

void KeepPosition(const wchar_t* path, int ms, int lengthMs) {
  if (!available || removed || !path || ms < 0) return;
  int length = BoundedLength(path);
  if (!Storable(path, length)) return;
  if (lengthMs < 0) lengthMs = 0;
  const unsigned sift = SiftKey(path, length);
  int i = FindIndex(path, length, sift);
  KeptEntry* e = nullptr;
  if (i >= 0) {
    e = &table->entries[table->order[i]];
    // The same place kept again keeps the date it was first left at.
    if (i == 0 && e->ms == ms && e->lengthMs == lengthMs) return;
    ToFront(i);
  } else {
    // The first free entry, or the oldest one in use.
    int place = count < KEPT_FILES_MAX ? count++ : KEPT_FILES_MAX - 1;
    const short slot = table->order[place];
    e = &table->entries[slot];
    table->keys[slot].length = length;
    table->keys[slot].sift = sift;
    TextCopy(e->path, KEPT_PATH_CAPACITY, path);
    ToFront(place);
  }
  e->ms = ms;
  e->lengthMs = lengthMs;
  e->leftAt = NowSeconds();
  e->onDisk = false;
  changed = true;
}

void ForgetPosition(const wchar_t* path) {
  if (!available || removed || !path) return;
  int length = BoundedLength(path);
  if (length <= 0) return;
  int i = FindIndex(path, length, SiftKey(path, length));
  if (i < 0) return;
  short entry = table->order[i];
  RememberForgotten(entry, NowSeconds());
  for (int k = i; k < count - 1; ++k) table->order[k] = table->order[k + 1];
  table->order[--count] = entry;
  changed = true;
}

bool WriteKeptPositions(void) {
  if (!available || removed || !writable) return false;
  if (!changed) return true;
  diskCount = 0;
  const ReadResult read = ReadStore(true);
  if (read == READ_FOREIGN) writable = false;
  if (read == READ_FOREIGN || read == READ_FAILED) {
    diskCount = 0;
    return false;
  }
  if (read != READ_UNCHANGED) Merge();
  HANDLE file = CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Flushed before the move: after a power cut the name holds either the old
  // file or the whole new one, never a new name over data still unwritten.
  bool whole = WriteTable(file) && FlushFileBuffers(file);
  // The move keeps the file, its size and its last write: this is what the
  // name holds afterwards. (Should a system differ, the next write only reads
  // the file again.)
  FileIdentity written;
  IdentityOf(file, &written);
  CloseHandle(file);
  if (!whole || !MoveFileExW(tempPath, filePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(tempPath);
    return false;
  }
  lastSeen = written;
  for (int i = 0; i < count; ++i) table->entries[table->order[i]].onDisk = true;
  changed = false;
  return true;
}

void RemoveKeptPositions(void) {
  bool known = available || FindPaths();
  removed = true;
  count = diskCount = forgottenCount = 0;
  changed = false;
  lastSeen.known = false;
  if (!known) return;
  if (FileIsOurs()) DeleteFileW(filePath);
  DeleteFileW(tempPath);
}

void ResetKeptPositions(void) {
  count = diskCount = forgottenCount = 0;
  lastSeen.known = false;
  loadTried = available = writable = changed = removed = false;
}
