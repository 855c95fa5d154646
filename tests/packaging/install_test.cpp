// The built installer, run silently under Wine into fake player folders: what it
// adds to the folder and to the registry, what it refuses, and what its
// uninstaller takes away again. The registry keys it touches are put back as they
// were after every case.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/version.h"
#include "simhost.h"

namespace {

const wchar_t PLAYER_KEY[] = L"Software\\Winamp";
const wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane";
// The player's own entry in the programs list, the installer's second place to look.
const wchar_t PLAYER_UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp";
const wchar_t PLAYER_WINDOW_CLASS[] = L"Winamp v1.x";
const DWORD RUN_TIMEOUT_MS = 60000;

std::wstring BuildFolder() {
  std::wstring dll = sim::PluginPath();  // <build>\bin\gen_corvane.dll
  std::wstring bin = dll.substr(0, dll.find_last_of(L'\\'));
  return bin.substr(0, bin.find_last_of(L'\\'));
}

std::wstring SetupPath() { return BuildFolder() + L"\\dist\\corvane-" PLUGIN_VERSION_W L"-setup.exe"; }

std::string ReadAll(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << sim::Narrow(path);
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Every file and folder under `root`, by relative path, with the file's bytes
// ("<folder>" for a folder).
using Tree = std::map<std::wstring, std::string>;
void Collect(const std::wstring& root, const std::wstring& relative, Tree* tree) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((root + relative + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = relative + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      (*tree)[path] = "<folder>";
      Collect(root, path, tree);
    } else {
      (*tree)[path] = ReadAll(root + path);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}
Tree Snapshot(const std::wstring& root) {
  Tree tree;
  Collect(root, L"", &tree);
  return tree;
}

// The names of the entries that differ between two trees, for failure messages.
std::string Differences(const Tree& expected, const Tree& actual) {
  std::string text;
  for (const auto& e : expected) {
    auto a = actual.find(e.first);
    if (a == actual.end()) text += " missing " + sim::Narrow(e.first) + ";";
    else if (a->second != e.second) text += " changed " + sim::Narrow(e.first) + ";";
  }
  for (const auto& a : actual) {
    if (!expected.count(a.first)) text += " added " + sim::Narrow(a.first) + ";";
  }
  return text;
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + L"\\" + name);
      else DeleteFileW((path + L"\\" + name).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

// A key's values as they were, put back by Restore; a key that did not exist is
// deleted again (when nothing else has put subkeys under it).
class KeySnapshot {
 public:
  KeySnapshot(HKEY root, const wchar_t* path) : root_(root), path_(path) {
    HKEY key;
    existed_ = RegOpenKeyExW(root_, path_, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!existed_) return;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      DWORD nameLength = 256, type = 0, size = 0;
      if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      Value v{name, type, std::vector<BYTE>(size)};
      nameLength = 256;
      RegEnumValueW(key, i, name, &nameLength, nullptr, &type, v.data.data(), &size);
      values_.push_back(v);
    }
    RegCloseKey(key);
  }
  ~KeySnapshot() {
    HKEY key;
    if (RegOpenKeyExW(root_, path_, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      // Values are removed from the end, so that the indexes stay valid.
      for (;;) {
        DWORD count = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS ||
            count == 0) {
          break;
        }
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumValueW(key, count - 1, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            RegDeleteValueW(key, name) != ERROR_SUCCESS) {
          break;
        }
      }
      RegCloseKey(key);
    }
    if (!existed_) {
      RegDeleteKeyW(root_, path_);
      return;
    }
    if (RegCreateKeyExW(root_, path_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    for (const Value& v : values_) RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(), DWORD(v.data.size()));
    RegCloseKey(key);
  }

 private:
  struct Value {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
  };
  HKEY root_;
  const wchar_t* path_;
  bool existed_ = false;
  std::vector<Value> values_;
};

bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::wstring ReadString(HKEY root, const wchar_t* path, const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"<missing>";
  return text;
}

void SetPlayerFolderInRegistry(const std::wstring& folder) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExW(HKEY_CURRENT_USER, PLAYER_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 DWORD((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Runs a command line and waits for it; its exit code, or -1 when it did not end.
int RunCommand(const std::wstring& commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(process.hProcess, RUN_TIMEOUT_MS) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  else TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(code);
}

// The uninstaller hands over to a copy of itself and returns at once; its work is
// done when its own file and the programs-list entry are gone.
bool WaitForUninstall(const std::wstring& uninstaller) {
  for (DWORD waited = 0; waited < RUN_TIMEOUT_MS; waited += 100) {
    if (GetFileAttributesW(uninstaller.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY)) {
      return true;
    }
    Sleep(100);
  }
  return false;
}

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

enum class Folder { Player, NoExecutable, NoPlugins };
enum class Chosen { ThroughRegistry, ThroughProgramsList, OnCommandLine };

struct Case {
  const char* name;
  Folder folder;
  Chosen chosen;
  bool olderDll;       // Plugins already holds an older gen_corvane.dll
  bool playerRunning;  // a window of the player's class exists
  bool installs;
};

const Case CASES[] = {
    {"a player folder found through the registry", Folder::Player, Chosen::ThroughRegistry, false, false, true},
    {"a player folder found through the player's programs-list entry", Folder::Player, Chosen::ThroughProgramsList,
     false, false, true},
    {"a player folder given with /D, the registry naming another", Folder::Player, Chosen::OnCommandLine, false,
     false, true},
    {"an older DLL is replaced", Folder::Player, Chosen::ThroughRegistry, true, false, true},
    {"a folder without the player's executable is refused", Folder::NoExecutable, Chosen::OnCommandLine, false,
     false, false},
    {"a folder without a Plugins folder is refused", Folder::NoPlugins, Chosen::ThroughRegistry, false, false,
     false},
    {"a running player stops a silent install", Folder::Player, Chosen::ThroughRegistry, false, true, false},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Installer : public testing::TestWithParam<Case> {};

TEST_P(Installer, SilentInstallAndUninstall) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.name);
  const std::string dll = ReadAll(sim::PluginPath());
  ASSERT_FALSE(dll.empty());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(SetupPath().c_str())) << sim::Narrow(SetupPath());
  KeySnapshot playerKey(HKEY_CURRENT_USER, PLAYER_KEY);
  KeySnapshot uninstallKey(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
  KeySnapshot playerUninstallKey(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);

  // A fake player: its executable, its settings (the plug-in's among them), and
  // another plug-in in Plugins.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"corvane-install-" + std::to_wstring(GetCurrentProcessId());
  RemoveTree(root);
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
  struct Cleanup {
    std::wstring root;
    ~Cleanup() { RemoveTree(root); }
  } cleanup{root};
  const std::wstring player = root + L"\\Winamp";
  CreateDirectoryW(player.c_str(), nullptr);
  if (c.folder != Folder::NoExecutable) ASSERT_NO_FATAL_FAILURE(WriteAll(player + L"\\winamp.exe", "MZ player"));
  ASSERT_NO_FATAL_FAILURE(WriteAll(player + L"\\winamp.ini", "[Winamp]\r\nskin=Base\r\n[Corvane]\r\noptions=2603\r\n"));
  ASSERT_NO_FATAL_FAILURE(WriteAll(player + L"\\corvane.ini", "[Corvane]\r\ntrack=3\r\n"));
  if (c.folder != Folder::NoPlugins) {
    CreateDirectoryW((player + L"\\Plugins").c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteAll(player + L"\\Plugins\\gen_other.dll", "MZ another plug-in"));
    if (c.olderDll) ASSERT_NO_FATAL_FAILURE(WriteAll(player + L"\\Plugins\\gen_corvane.dll", "MZ an older Corvane"));
  }
  const Tree before = Snapshot(root);

  std::wstring command = L"\"" + SetupPath() + L"\" /S";
  if (c.chosen == Chosen::ThroughRegistry) {
    ASSERT_NO_FATAL_FAILURE(SetPlayerFolderInRegistry(player));
  } else if (c.chosen == Chosen::ThroughProgramsList) {
    // No folder under the player's own key; its uninstaller's path, quoted, instead.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, PLAYER_KEY, nullptr);
    std::wstring uninstall = L"\"" + player + L"\\UninstWA.exe\"";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY, L"UninstallString", REG_SZ,
                                             uninstall.c_str(), DWORD((uninstall.size() + 1) * sizeof(wchar_t))));
  } else {
    ASSERT_NO_FATAL_FAILURE(SetPlayerFolderInRegistry(root + L"\\elsewhere"));
    command += L" /D=" + player;  // last, without quotation marks
  }

  HWND playerWindow = nullptr;
  if (c.playerRunning) {
    sim::RegisterWindowClass(PLAYER_WINDOW_CLASS, PlayerWindowProc);
    playerWindow = CreateWindowExW(0, PLAYER_WINDOW_CLASS, L"Winamp", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, playerWindow);
  }
  int code = RunCommand(command);
  if (playerWindow) DestroyWindow(playerWindow);

  if (!c.installs) {
    EXPECT_EQ(2, code) << "refused by the script";
    const Tree after = Snapshot(root);
    EXPECT_EQ(before, after) << Differences(before, after);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY));
    return;
  }

  ASSERT_EQ(0, code);
  const std::wstring uninstaller = player + L"\\Plugins\\corvane-uninstall.exe";
  Tree expected = before;
  expected[L"\\Winamp\\Plugins\\gen_corvane.dll"] = dll;
  Tree installed = Snapshot(root);
  ASSERT_TRUE(installed.count(L"\\Winamp\\Plugins\\corvane-uninstall.exe")) << Differences(expected, installed);
  expected[L"\\Winamp\\Plugins\\corvane-uninstall.exe"] = installed[L"\\Winamp\\Plugins\\corvane-uninstall.exe"];
  EXPECT_EQ(expected, installed) << "the DLL and the uninstaller, nothing else:" << Differences(expected, installed);

  EXPECT_EQ(PLUGIN_VERSION_W, ReadString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, L"DisplayVersion"));
  EXPECT_EQ(L"\"" + uninstaller + L"\"", ReadString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, L"UninstallString"));
  EXPECT_NE(std::wstring::npos, ReadString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, L"DisplayName").find(L"Corvane"));

  // What an administrator runs: the programs list's quiet command.
  std::wstring quiet = ReadString(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, L"QuietUninstallString");
  EXPECT_EQ(L"\"" + uninstaller + L"\" /S", quiet);
  EXPECT_EQ(0, RunCommand(quiet));
  EXPECT_TRUE(WaitForUninstall(uninstaller));
  Tree left = before;
  left.erase(L"\\Winamp\\Plugins\\gen_corvane.dll");  // an older one went with the install
  const Tree after = Snapshot(root);
  EXPECT_EQ(left, after) << "the player's settings stay, the plug-in goes:" << Differences(left, after);
}

INSTANTIATE_TEST_SUITE_P(Cases, Installer, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
