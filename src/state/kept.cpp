#include "kept.h"

#include <windows.h>

#include "base/host_info.h"
#include "base/module.h"
#include "base/text.h"
#include "test_seams.h"

using namespace corvane;

namespace {

const char HEADER[] = "Corvane kept positions 1";
const size_t HEADER_LENGTH = sizeof HEADER - 1;
const wchar_t FILE_TEMPLATE[] = L"%s\\corvane_positions.txt";
const wchar_t TEMP_TEMPLATE[] = L"%s\\corvane_positions.tmp";

// The longest line a write makes, up to its line feed: ten digits, a tab, a path
// whose every unit takes three bytes (a pair takes four for two units), and the
// carriage return, with one byte to spare.
const size_t LINE_CAPACITY = 10 + 1 + (KEPT_PATH_CAPACITY - 1) * 3 + 2;
const size_t IO_CAPACITY = 64 * 1024;
// A file of our format holds at most 500 lines of LINE_CAPACITY; a reader that
// still finds no end after this many bytes is reading something else.
const DWORD READ_LIMIT = 16 * 1024 * 1024;

struct KeptEntry {
  int ms;
  int length;     // units, terminator left out
  unsigned sift;  // SiftKey of the path
  wchar_t path[KEPT_PATH_CAPACITY];
};

// Allocated once: the main window's message path allocates nothing.
struct KeptTable {
  KeptEntry entries[KEPT_FILES_MAX];
  // A permutation of the entries: the first `count` in use, most recent first,
  // the rest free. Moving a file to the front moves indices, not paths.
  short order[KEPT_FILES_MAX];
  char io[IO_CAPACITY];
  char line[LINE_CAPACITY];
  wchar_t decoded[KEPT_PATH_CAPACITY];
};

typedef int(WINAPI* CompareOrdinalRoutine)(const wchar_t*, int, const wchar_t*, int, BOOL);

KeptTable* table;
int count;
bool loadTried;
bool available;
// The file was absent or read as ours: a write may replace it.
bool writable;
bool changed;
bool removed;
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

// Units before the terminator, or -1 when the path does not fit an entry.
int BoundedLength(const wchar_t* path) {
  for (size_t i = 0; i < KEPT_PATH_CAPACITY; ++i) {
    if (!path[i]) return int(i);
  }
  return -1;
}

// What the file can hold and give back as the same path: no control character
// (a tab or line end would end the field), no half of a surrogate pair (UTF-8
// has no form for it).
bool Storable(const wchar_t* path, int length) {
  if (length <= 0) return false;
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

bool IsAsciiLetter(wchar_t unit) { return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z'); }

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

// The place in `order` of the path, or -1. Ignoring case maps each unit to one
// unit, so files of different lengths are never one: the length and the sift
// key sort out most entries before the platform compares.
int FindIndex(const wchar_t* path, int length, unsigned sift) {
  for (int i = 0; i < count; ++i) {
    const KeptEntry& e = table->entries[table->order[i]];
    if (e.length == length && e.sift == sift && compareOrdinal(e.path, length, path, length, TRUE) == CSTR_EQUAL) {
      return i;
    }
  }
  return -1;
}

// Moves the entry at place `from` of `order` to the front.
void ToFront(int from) {
  short entry = table->order[from];
  for (int i = from; i > 0; --i) table->order[i] = table->order[i - 1];
  table->order[0] = entry;
}

bool IsHeader(const char* line, size_t size) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line);
  // An editor may have put a mark before it.
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) line += 3, size -= 3;
  if (size > 0 && line[size - 1] == '\r') --size;
  if (size != HEADER_LENGTH) return false;
  for (size_t i = 0; i < size; ++i) {
    if (line[i] != HEADER[i]) return false;
  }
  return true;
}

// One data line, its line end left out. A line it cannot take whole is dropped.
void TakeLine(const char* line, size_t size) {
  if (count >= KEPT_FILES_MAX) return;
  if (size > 0 && line[size - 1] == '\r') --size;
  size_t i = 0;
  long long ms = 0;
  while (i < size && i < 11 && line[i] >= '0' && line[i] <= '9') ms = ms * 10 + (line[i++] - '0');
  if (i == 0 || i > 10 || ms > 0x7FFFFFFF || i >= size || line[i] != '\t') return;
  ++i;
  // Strict: a line that is not UTF-8 (an overlong form, a surrogate spelt
  // out, a lead byte without its trail) or does not fit fails whole.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line + i, int(size - i), table->decoded,
                                   int(KEPT_PATH_CAPACITY - 1));
  if (!Storable(table->decoded, length)) return;
  table->decoded[length] = 0;
  const unsigned sift = SiftKey(table->decoded, length);
  // A later line of a path already read is an older time of the same file.
  if (FindIndex(table->decoded, length, sift) >= 0) return;
  KeptEntry& e = table->entries[table->order[count]];
  e.ms = int(ms);
  e.length = length;
  e.sift = sift;
  TextCopy(e.path, KEPT_PATH_CAPACITY, table->decoded);
  ++count;
}

// Reads the file into the empty table, and decides whether a write may replace it.
void ReadStore(void) {
  HANDLE file = CreateFileW(filePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A file that is there but cannot be read now may hold what we cannot see.
    writable = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return;
  }
  bool first = true;
  bool ours = true;
  size_t lineSize = 0;
  bool overLong = false;
  DWORD total = 0;
  DWORD got = 0;
  while (ours && total < READ_LIMIT && ::ReadFile(file, table->io, IO_CAPACITY, &got, nullptr) && got > 0) {
    total += got;
    for (DWORD k = 0; k < got && ours; ++k) {
      char c = table->io[k];
      if (c != '\n') {
        if (lineSize < LINE_CAPACITY) {
          table->line[lineSize++] = c;
        } else {
          overLong = true;
        }
        continue;
      }
      if (first) {
        ours = !overLong && IsHeader(table->line, lineSize);
        first = false;
      } else if (!overLong) {
        TakeLine(table->line, lineSize);
      }
      lineSize = 0;
      overLong = false;
    }
  }
  CloseHandle(file);
  // A header without its line end is a file without entries; a data line
  // without one may be a path cut short, which names another file.
  if (first && lineSize > 0) ours = !overLong && IsHeader(table->line, lineSize);
  if (!ours) count = 0;
  writable = ours;
}

// The first line of the file is our header, or the file is empty.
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
  return IsHeader(start, size);
}

bool WriteAll(HANDLE file, const char* bytes, size_t size) {
  DWORD written = 0;
  return WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size;
}

bool WriteTable(HANDLE file) {
  char* io = table->io;
  size_t used = 0;
  for (size_t i = 0; i < HEADER_LENGTH; ++i) io[used++] = HEADER[i];
  io[used++] = '\r';
  io[used++] = '\n';
  for (int i = 0; i < count; ++i) {
    if (IO_CAPACITY - used < LINE_CAPACITY + 2) {
      if (!WriteAll(file, io, used)) return false;
      used = 0;
    }
    const KeptEntry& e = table->entries[table->order[i]];
    wchar_t digits[NUMBER_CAPACITY];
    FormatDecimal(digits, NUMBER_CAPACITY, e.ms);
    for (const wchar_t* d = digits; *d; ++d) io[used++] = char(*d);
    io[used++] = '\t';
    // Storable paths have no half pairs: their UTF-8 is exact.
    used += size_t(WideCharToMultiByte(CP_UTF8, 0, e.path, e.length, io + used, int(IO_CAPACITY - used), nullptr,
                                       nullptr));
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
  for (int i = 0; i < KEPT_FILES_MAX; ++i) table->order[i] = short(i);
  count = 0;
  ReadStore();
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

void KeepPosition(const wchar_t* path, int ms) {
  if (!available || removed || !path || ms < 0) return;
  int length = BoundedLength(path);
  if (!Storable(path, length)) return;
  const unsigned sift = SiftKey(path, length);
  int i = FindIndex(path, length, sift);
  if (i >= 0) {
    KeptEntry& e = table->entries[table->order[i]];
    if (i == 0 && e.ms == ms) return;
    e.ms = ms;
    ToFront(i);
  } else {
    // The first free entry, or the oldest one in use.
    int place = count < KEPT_FILES_MAX ? count++ : KEPT_FILES_MAX - 1;
    KeptEntry& e = table->entries[table->order[place]];
    e.ms = ms;
    e.length = length;
    e.sift = sift;
    TextCopy(e.path, KEPT_PATH_CAPACITY, path);
    ToFront(place);
  }
  changed = true;
}

void ForgetPosition(const wchar_t* path) {
  if (!available || removed || !path) return;
  int length = BoundedLength(path);
  if (length <= 0) return;
  int i = FindIndex(path, length, SiftKey(path, length));
  if (i < 0) return;
  short entry = table->order[i];
  for (int k = i; k < count - 1; ++k) table->order[k] = table->order[k + 1];
  table->order[--count] = entry;
  changed = true;
}

bool WriteKeptPositions(void) {
  if (!available || removed || !writable) return false;
  if (!changed) return true;
  HANDLE file = CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool whole = WriteTable(file) && FlushFileBuffers(file);
  CloseHandle(file);
  if (!whole || !MoveFileExW(tempPath, filePath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(tempPath);
    return false;
  }
  changed = false;
  return true;
}

void RemoveKeptPositions(void) {
  bool known = available || FindPaths();
  removed = true;
  count = 0;
  changed = false;
  if (!known) return;
  if (FileIsOurs()) DeleteFileW(filePath);
  DeleteFileW(tempPath);
}

void ResetKeptPositions(void) {
  count = 0;
  loadTried = available = writable = changed = removed = false;
}
