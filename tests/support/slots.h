// The test program's own import slots for the player's dialog-creation routines:
// the simulated player creates its Preferences dialog through them.
#pragma once
#include <windows.h>

#include <cstring>

namespace prefs_test {

// The import address table slot of `name` from `dll` in the program's image, or null.
inline void** ProgramImportSlot(const char* dll, const char* name) {
  auto base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  DWORD directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory); entry->FirstThunk; ++entry) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), dll) != 0) continue;
    auto names = reinterpret_cast<DWORD*>(base + entry->OriginalFirstThunk);
    auto slots = reinterpret_cast<void**>(base + entry->FirstThunk);
    for (int k = 0; names[k]; ++k) {
      if (names[k] & IMAGE_ORDINAL_FLAG32) continue;
      if (std::strcmp(reinterpret_cast<char*>(base + names[k] + 2), name) == 0) return &slots[k];
    }
  }
  return nullptr;
}

inline DWORD ProtectionOf(const void* address) {
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(address, &info, sizeof info);
  return info.Protect;
}

}  // namespace prefs_test
