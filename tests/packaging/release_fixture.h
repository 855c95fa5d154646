// What the tests of the installer and its uninstaller share: fake player
// folders, the registry keys the installer touches (put back after every test),
// running a program with an exact command line (with or without administrator
// rights) and waiting for its answer, a window of the player's class, another
// process that holds a DLL loaded as a running player does, and folders reached
// by more than one spelling.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "other_process.h"
#include "simhost.h"

namespace release {

extern const wchar_t PLAYER_KEY[];
extern const wchar_t PLAYER_UNINSTALL_KEY[];
extern const wchar_t RUN_KEY[];
extern const wchar_t RUN_VALUE[];
extern const wchar_t UNINSTALLER[];
extern const wchar_t PLUGIN_FILE[];

std::wstring SetupPath();
// The uninstaller as built, before the installer carries it.
std::wstring BuiltUninstallerPath();
std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
// True once `path` is gone, false when it is still there after `ms`.
bool WaitUntilGone(const std::wstring& path, DWORD ms);

// Every file and folder under a root, by relative path, with the file's bytes
// ("<folder>" for a folder).
using Tree = std::map<std::wstring, std::string>;
Tree Snapshot(const std::wstring& root);
// The names of the entries that differ between two trees, for failure messages.
std::string Differences(const Tree& expected, const Tree& actual);

// Runs a command line exactly as given, through CreateProcess with no quoting of
// its own, and waits for it; its exit code, or -1 when it did not end. Without
// administrator rights it runs with the Administrators group for denying only,
// as a user's program runs on XP or with UAC off.
int RunAndWait(const std::wstring& commandLine, bool withoutAdminRights = false);
// Starts a command line as RunAndWait does, without waiting; a null handle on failure.
HANDLE Start(const std::wstring& commandLine, bool withoutAdminRights = false);

// The 8.3 short form of an existing path, another spelling of the same folder.
std::wstring ShortName(const std::wstring& path);
// Folders that the test run's set-up (spellings.cmake) makes: "real", "away\link",
// a link onto it, and a drive letter mapped onto it.
std::wstring SpellingsRoot();
extern const wchar_t MAPPED_DRIVE[];

// Spellings taken away while it lives, as a network drive or a mapped folder
// goes away: the folder `folder` that holds their links renamed, and named back
// at the end.
class SpellingGone {
 public:
  SpellingGone(const std::wstring& folder);
  ~SpellingGone();
  SpellingGone(const SpellingGone&) = delete;
  SpellingGone& operator=(const SpellingGone&) = delete;

 private:
  std::wstring folder_;
  bool gone_ = false;
};

// The files Windows deletes at its next start (from the value it reads then),
// each followed by "|".
std::wstring PendingDeletes();

std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* name);
DWORD ReadNumber(HKEY root, const std::wstring& path, const wchar_t* name);
bool SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value);

// The player's own records of its folder: the default value of its key, and the
// uninstaller named by its programs-list entry.
bool RecordPlayerFolder(const std::wstring& folder);
bool RecordPlayerUninstaller(const std::wstring& folder);

// Corvane's programs-list entries (keys under HKLM), by the folder each names.
struct Entry {
  std::wstring key;
  std::wstring location;
};
std::vector<Entry> CorvaneEntries();
// The key of the one entry that names `pluginsFolder`; empty when none does, and
// a failure when more than one does.
std::wstring EntryFor(const std::wstring& pluginsFolder);

// A scratch folder under the temporary folder, holding fake player
// installations; removed with all it holds at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::wstring& root() const { return root_; }
  // A player folder `name`: its executable, its settings (the plug-in's among
  // them) and another plug-in in Plugins; with `executable` or `plugins` false it
  // lacks that part. Returns its path.
  std::wstring MakePlayer(const std::wstring& name, bool executable = true, bool plugins = true);

 private:
  std::wstring root_;
};

// A player folder made under another root (SpellingsRoot()), removed at the end.
class PlayerAt {
 public:
  PlayerAt(const std::wstring& folder);
  ~PlayerAt();
  PlayerAt(const PlayerAt&) = delete;
  PlayerAt& operator=(const PlayerAt&) = delete;
  const std::wstring& folder() const { return folder_; }

 private:
  std::wstring folder_;
};

class KeySnapshot;

// The registry as the installer and uninstaller see it, put back at the end: the
// player's key and programs-list entry, Corvane's entries and the logon entries.
// Corvane's entries are removed at the start, so that every test begins without one.
class RegistryGuard {
 public:
  RegistryGuard();
  ~RegistryGuard();
  RegistryGuard(const RegistryGuard&) = delete;
  RegistryGuard& operator=(const RegistryGuard&) = delete;

 private:
  std::vector<std::unique_ptr<KeySnapshot>> keys_;
};

// A window of the player's class, as the running player has, while it lives.
class PlayerWindow {
 public:
  PlayerWindow();
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Another process holding a DLL loaded, as a player holds its plug-ins whatever
// its window is called.
class DllHolder {
 public:
  bool Start(const std::wstring& dll);
  // Unloads it and ends; true when the holder had it loaded.
  bool Finish();

 private:
  fixture::OtherProcess process_;
};

// The installer run silently into `player`, answering 0.
void Install(const std::wstring& player);

// The registry value of pending deletes, put back at the end.
class PendingDeletesGuard {
 public:
  PendingDeletesGuard();
  ~PendingDeletesGuard();
  PendingDeletesGuard(const PendingDeletesGuard&) = delete;
  PendingDeletesGuard& operator=(const PendingDeletesGuard&) = delete;

 private:
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

}  // namespace release
