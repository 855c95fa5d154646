// The kept positions' file as the long files' tests read it: for each line, its
// place (the first field) by its path (the last field), whatever fields lie between.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "simhost.h"

namespace long_files_test {

const wchar_t STORE_NAME[] = L"corvane_positions.txt";
const char STORE_HEADER[] = "Corvane kept positions 1\r\n";

inline std::wstring StorePath(const sim::Host& host) { return host.iniDirectory + L"\\" + STORE_NAME; }
inline bool StoreExists(const sim::Host& host) {
  return GetFileAttributesW(StorePath(host).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// path -> ms, the header line left out.
inline std::map<std::wstring, int> Kept(const sim::Host& host) {
  std::map<std::wstring, int> kept;
  const std::string bytes = host.ReadFile(StorePath(host));
  size_t at = bytes.find('\n');
  while (at != std::string::npos && at + 1 < bytes.size()) {
    size_t end = bytes.find('\n', at + 1);
    std::string line = bytes.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find('\t'), last = line.rfind('\t');
    if (first != std::string::npos) {
      wchar_t wide[1024] = {};
      MultiByteToWideChar(CP_UTF8, 0, line.substr(last + 1).c_str(), -1, wide, 1024);
      kept[wide] = atoi(line.substr(0, first).c_str());
    }
    at = end;
  }
  return kept;
}

// The place kept for `path`, or -1.
inline int KeptAt(const sim::Host& host, const std::wstring& path) {
  std::map<std::wstring, int> kept = Kept(host);
  auto found = kept.find(path);
  return found == kept.end() ? -1 : found->second;
}

// A store of the first format, as an earlier run left it.
inline void WriteStore(const sim::Host& host, const std::string& lines) {
  host.WriteFile(StorePath(host), STORE_HEADER + lines);
}

}  // namespace long_files_test
