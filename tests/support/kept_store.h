// The kept positions' file as the tests read and prepare it, written from the
// format the README gives: a header line, then per file the place and the
// length in ms, when the place was left ("2025-03-14T09:26:53Z", UTC, or "-")
// and the full path, separated by tabs. Dates are made relative to the clock
// of the moment, which is how the tests move it. The first format has only the
// place and the path.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "simhost.h"

namespace kept_store {

const wchar_t STORE_NAME[] = L"corvane_positions.txt";
const char HEADER_1[] = "Corvane kept positions 1\r\n";
const char HEADER_2[] = "Corvane kept positions 2\r\n";

inline std::wstring StorePath(const sim::Host& host) { return host.iniDirectory + L"\\" + STORE_NAME; }
inline bool StoreExists(const sim::Host& host) {
  return GetFileAttributesW(StorePath(host).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A store of the first format, as an earlier run left it.
inline void WriteStore(const sim::Host& host, const std::string& lines) {
  host.WriteFile(StorePath(host), HEADER_1 + lines);
}

inline std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(size), '\0');
  if (size) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0], size, nullptr, nullptr);
  return bytes;
}

inline std::wstring Wide(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  if (size) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), &wide[0], size);
  return wide;
}

// Seconds since 1601, UTC, now.
inline long long NowSeconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<long long>(((ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000000);
}

inline std::string DateOf(long long seconds) {
  const ULONGLONG ticks = ULONGLONG(seconds) * 10000000;
  FILETIME time = {DWORD(ticks), DWORD(ticks >> 32)};
  SYSTEMTIME d;
  FileTimeToSystemTime(&time, &d);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", d.wYear, d.wMonth, d.wDay, d.wHour, d.wMinute,
                d.wSecond);
  return text;
}

// A date `seconds` before now (after it when negative).
inline std::string DateAgo(long long seconds) { return DateOf(NowSeconds() - seconds); }

// Seconds since 1601 of a date in the file's form, or -1.
inline long long SecondsOf(const std::string& text) {
  SYSTEMTIME d = {};
  unsigned y, mo, da, h, mi, s;
  char z = 0;
  if (text.size() != 20 || std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &y, &mo, &da, &h, &mi, &s, &z) != 7 ||
      z != 'Z') {
    return -1;
  }
  d.wYear = WORD(y), d.wMonth = WORD(mo), d.wDay = WORD(da), d.wHour = WORD(h), d.wMinute = WORD(mi),
  d.wSecond = WORD(s);
  FILETIME time;
  if (!SystemTimeToFileTime(&d, &time)) return -1;
  return static_cast<long long>(((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000000);
}

// One line of the second format.
inline std::string Line(int ms, int lengthMs, const std::string& date, const std::wstring& path) {
  return std::to_string(ms) + "\t" + std::to_string(lengthMs) + "\t" + date + "\t" + Utf8(path) + "\r\n";
}

struct Kept {
  int ms;
  int lengthMs;
  std::string date;
  std::wstring path;
};

// The lines of a second-format file in order; a first line that is not the
// second header gives none.
inline std::vector<Kept> Lines(const std::string& bytes) {
  std::vector<Kept> lines;
  if (bytes.compare(0, sizeof HEADER_2 - 1, HEADER_2) != 0) return lines;
  size_t at = sizeof HEADER_2 - 1;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
    if (t3 == std::string::npos) {
      lines.push_back({-1, -1, "", Wide(line)});  // not a line of the format: shows in any comparison
      continue;
    }
    lines.push_back({std::atoi(line.substr(0, t1).c_str()), std::atoi(line.substr(t1 + 1, t2 - t1 - 1).c_str()),
                     line.substr(t2 + 1, t3 - t2 - 1), Wide(line.substr(t3 + 1))});
  }
  return lines;
}

// The store's lines as path -> place, in either format: the place is the first
// field and the path the last, whatever fields lie between; the header line is
// left out.
inline std::map<std::wstring, int> KeptByPath(const sim::Host& host) {
  std::map<std::wstring, int> kept;
  const std::string bytes = host.ReadFile(StorePath(host));
  size_t at = bytes.find('\n');
  while (at != std::string::npos && at + 1 < bytes.size()) {
    size_t end = bytes.find('\n', at + 1);
    std::string line = bytes.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find('\t'), last = line.rfind('\t');
    if (first != std::string::npos) kept[Wide(line.substr(last + 1))] = std::atoi(line.substr(0, first).c_str());
    at = end;
  }
  return kept;
}

// The place kept for `path`, or -1.
inline int KeptAt(const sim::Host& host, const std::wstring& path) {
  const std::map<std::wstring, int> kept = KeptByPath(host);
  auto found = kept.find(path);
  return found == kept.end() ? -1 : found->second;
}

// The file with each date from `from` to `to` (seconds since 1601) put as "@":
// the dates a keep made while the test ran, which it cannot spell in advance.
// Other dates stay as they are.
inline std::string Stamped(const std::string& bytes, long long from, long long to) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    at = end == std::string::npos ? bytes.size() : end + 1;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
    if (t3 != std::string::npos) {
      long long seconds = SecondsOf(line.substr(t2 + 1, t3 - t2 - 1));
      if (seconds >= from && seconds <= to) line = line.substr(0, t2 + 1) + "@" + line.substr(t3);
    }
    out += line;
  }
  return out;
}

// Makes `path` a file that opens but cannot be read: under Wine, a link (made
// by the system's own ln, which Wine starts as a program of its host) to the
// reading process's own memory, whose first page is not mapped. Wine gives no
// way to fail a read part-way (it does not honour a lock of a byte range on a
// read); a reader meets the failure at its first read here, on the path any
// later one takes. False when the link could not be made.
inline bool MakeUnreadable(const std::wstring& path) {
  typedef char*(CDECL * UnixName)(const wchar_t*);
  UnixName unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  DeleteFileW(path.c_str());
  char* name = unixName(path.c_str());
  if (!name) return false;
  std::wstring command = L"Z:\\bin\\ln -s /proc/self/mem \"" + Wide(name) + L"\"";
  HeapFree(GetProcessHeap(), 0, name);
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(L"Z:\\bin\\ln", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Wine does not wait for a program of its host: the link comes when it comes.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 500 && file == INVALID_HANDLE_VALUE; ++tries) {
    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  char byte;
  DWORD got = 0;
  const BOOL read = ReadFile(file, &byte, 1, &got, nullptr);
  CloseHandle(file);
  return !read;
}

// Puts `bytes` in place of what `path` is, a link made above included (Wine's
// DeleteFileW leaves such a link where it is; a move replaces it).
inline bool ReplaceWith(const std::wstring& path, const std::string& bytes) {
  const std::wstring side = path + L".new";
  HANDLE file = CreateFileW(side.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return whole && MoveFileExW(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace kept_store
