// The real plug-in's options page in the simulated player's Preferences dialog,
// driven as a user drives it, with this process's current-user registry moved
// into a scratch key so that the logon entry can be watched and the real one is
// never touched.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "simhost.h"

namespace options_test {

const wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t RUN_VALUE[] = L"corvane_winamp";

// While it exists, HKEY_CURRENT_USER of this process, the plug-in's calls
// included, is a fresh scratch key holding an empty Run key (or none). At the
// end the scratch key goes and the real Run key must hold what it held before.
class ScratchUser {
 public:
  explicit ScratchUser(bool withRunKey = true);
  ~ScratchUser();
  ScratchUser(const ScratchUser&) = delete;
  ScratchUser& operator=(const ScratchUser&) = delete;

  bool RunKeyExists() const;
  // The names of the Run key's values, in no particular order.
  std::vector<std::wstring> RunValueNames() const;
  // False when the value is missing; otherwise its data (one terminator
  // dropped), its type and its size in bytes.
  bool ReadRunValue(std::wstring* data, DWORD* type = nullptr, DWORD* bytes = nullptr,
                    const wchar_t* name = RUN_VALUE) const;
  // Stored with its terminator, as another program would.
  void WriteRunValue(const std::wstring& data, const wchar_t* name = RUN_VALUE, DWORD type = REG_SZ);
  void DeleteRunValue(const wchar_t* name = RUN_VALUE);
  // From here on everyone may do only `access` on the Run key (KEY_READ: read but not change).
  void RestrictRunKey(DWORD access);

 private:
  std::wstring path_;  // under the real current user
  HKEY scratch_ = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> realRunBefore_;
};

enum class Tab { Autoplay = 0, Extra = 1 };

class OptionsPage {
 public:
  explicit OptionsPage(bool withRunKey = true, sim::HostOptions options = sim::HostOptions())
      : registry(withRunKey), host(std::move(options)) {}
  ~OptionsPage();
  OptionsPage(const OptionsPage&) = delete;
  OptionsPage& operator=(const OptionsPage&) = delete;

  ScratchUser registry;  // before the host: the plug-in is unloaded before the registry goes back
  sim::Host host;

  // A key of the settings as a previous run left it; before Open.
  void Set(const wchar_t* key, const std::wstring& value);
  void Set(const wchar_t* key, long value);

  // Loads a fresh copy of the plug-in, initialises it, lets its delayed start
  // run, and opens the Preferences through its configuration on `tab`.
  ::testing::AssertionResult Open(Tab tab);
  // The dialog of the tab now shown, or null.
  HWND TabDialog() const;
  // A click on the tab's caption.
  void Select(Tab tab);

  // The control on the tab now shown, or null.
  HWND Control(int id) const;
  // BM_CLICK: the box toggles and the button tells the tab, as under the mouse.
  void Click(int id);
  bool Checked(int id) const;
  bool Enabled(int id) const;
  std::wstring Text(int id) const;
  // The whole text replaced, as pasting over a selection does.
  void Type(int id, const std::wstring& text);
  // Characters typed at the end of the text.
  void TypeMore(int id, const std::wstring& text);

  // The player's main window closes (the plug-in's final save), then its quit;
  // a test that does not close the player has it closed at its end.
  void ClosePlayer();
  // The value of `key` in the settings file, "<missing>" when absent.
  std::wstring Saved(const wchar_t* key) const;
  DWORD SavedOptions() const;

 private:
  void Quit();
  bool loaded_ = false;
};

}  // namespace options_test
