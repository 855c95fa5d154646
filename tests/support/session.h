// A session of the real plug-in in the simulated player: its settings written to
// the player's INI file (or another settings file) before the start, as a
// previous run would have left them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "simhost.h"

namespace session {

struct Saved {
  DWORD options;
  int time_pos;
  int track;
  int length;
};

inline void SetNumber(const std::wstring& file, const wchar_t* key, long value) {
  WritePrivateProfileStringW(L"Corvane", key, std::to_wstring(value).c_str(), file.c_str());
}
inline void SetNumber(sim::Host& host, const wchar_t* key, long value) { SetNumber(host.iniFile, key, value); }

inline void SetText(const std::wstring& file, const wchar_t* key, const wchar_t* text) {
  WritePrivateProfileStringW(L"Corvane", key, text, file.c_str());
}
inline void SetText(sim::Host& host, const wchar_t* key, const wchar_t* text) { SetText(host.iniFile, key, text); }

inline void WriteSaved(sim::Host& host, const Saved& saved, int wmaHack = 0) {
  SetNumber(host, L"options", long(saved.options));
  SetNumber(host, L"time_pos", saved.time_pos);
  SetNumber(host, L"track", saved.track);
  SetNumber(host, L"length", saved.length);
  SetNumber(host, L"wma_hack", wmaHack);
}

inline void FillPlaylist(sim::Host& host, int entries, const wchar_t* extension = L".mp3") {
  for (int i = 0; i < entries; ++i) {
    host.player.playlist.push_back(L"C:\\music\\" + std::to_wstring(i) + extension);
  }
}

// Loads a fresh copy of gen_corvane.dll into the player: the DLL beside the
// test program, whose module state starts clean when the previous copy was
// unloaded. Every test starts the plug-in through these two.
inline ::testing::AssertionResult Load(sim::Host& host) {
  if (host.Load(sim::PluginPath())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (host.loadErrors.empty() ? "load failed" : host.loadErrors[0]);
}

// Loads a fresh copy and initialises it, as the player starts a plug-in.
inline ::testing::AssertionResult Start(sim::Host& host) {
  ::testing::AssertionResult loaded = Load(host);
  if (!loaded) return loaded;
  int result = host.Init();
  if (result != 0) return ::testing::AssertionFailure() << "init returned " << result;
  return ::testing::AssertionSuccess();
}

inline int StartupCode(const sim::Host& host) {
  auto found = host.registeredNames.find("corvane");
  return found == host.registeredNames.end() ? -1 : found->second;
}

inline WNDPROC ProcOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)); }
inline WNDPROC ClassProcOf(HWND window) {
  return reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC));
}

}  // namespace session
