/*
 * Builds the world that installer tests run in and reads back what a run did to it. A test takes
 * the guards first: their constructors save registry state and their destructors write it back, so
 * they must outlive the installer runs they cover. Then fake player folders are made and recorded
 * in the registry, a command line is run through Start, and the result is judged from file trees,
 * registry values and exit codes. State shared between helpers lives in the registry and on disk,
 * so tests using the same keys cannot run side by side. Writing under HKEY_LOCAL_MACHINE needs
 * administrator rights.
 */
#include "release_fixture.h"

#include <gtest/gtest.h>

#include "base/version.h"

namespace release {

// A const array at namespace scope is private to its source file unless declared extern
// beforehand. The declarations in release_fixture.h give these their external linkage.
const wchar_t PLAYER_KEY[] = L"Software\\Winamp";
const wchar_t PLAYER_UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp";
const wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t RUN_VALUE[] = L"corvane_winamp";
const wchar_t UNINSTALLER[] = L"corvane-uninstall.exe";
const wchar_t PLUGIN_FILE[] = L"gen_corvane.dll";
const wchar_t MAPPED_DRIVE[] = L"Q:";

namespace {
const wchar_t UNINSTALL_ROOT[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t PLAYER_WINDOW_CLASS[] = L"Winamp v1.x";
const wchar_t SESSION_MANAGER_KEY[] = L"System\\CurrentControlSet\\Control\\Session Manager";
const wchar_t PENDING_DELETES_VALUE[] = L"PendingFileRenameOperations";
const DWORD RUN_TIMEOUT_MS = 60000;
const DWORD NAME_CAPACITY = 256;

// Cuts the last path component twice: C:\b\bin\gen_corvane.dll becomes C:\b\bin, then C:\b.
std::wstring BuildFolder() {
  std::wstring dll = sim::PluginPath();  // <build>\bin\gen_corvane.dll
  std::wstring bin = dll.substr(0, dll.find_last_of(L'\\'));
  return bin.substr(0, bin.find_last_of(L'\\'));
}

// Keys are paths relative to root with a leading backslash, such as \Plugins\gen_other.dll, so
// trees taken from different roots can be compared. A folder gets its own entry before its
// contents, which makes an empty folder visible too. A root that cannot be listed adds nothing.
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

// Works depth first, because RemoveDirectoryW removes only an empty folder. Failures are not
// reported, and a path that does not exist is left at that, so it can be called before anything
// was made.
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
    // The search handle must be closed before the folder is removed, since an open one keeps the
    // folder in use.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

// Ignores case and compares exactly 7 characters, so the argument must point to a buffer of at
// least 7. In a shorter name the terminator takes part and makes the comparison fail.
bool StartsWithCorvane(const wchar_t* name) { return CompareStringOrdinal(name, 7, L"Corvane", 7, TRUE) == CSTR_EQUAL; }

// Gives full paths below HKEY_LOCAL_MACHINE. The list is complete before a caller deletes
// anything: deleting while enumerating would shift the indexes and skip keys.
std::vector<std::wstring> CorvaneKeys() {
  std::vector<std::wstring> keys;
  HKEY root;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UNINSTALL_ROOT, 0, KEY_READ, &root) != ERROR_SUCCESS) return keys;
  for (DWORD i = 0;; ++i) {
    wchar_t name[NAME_CAPACITY];
    // Set again on every round, because the call replaces the capacity with the length of the name
    // it found.
    DWORD length = NAME_CAPACITY;
    if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (StartsWithCorvane(name)) keys.push_back(std::wstring(UNINSTALL_ROOT) + L"\\" + name);
  }
  RegCloseKey(root);
  return keys;
}

void DeleteCorvaneKeys() {
  for (const std::wstring& key : CorvaneKeys()) RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
}

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

// A key's values as they were, put back at destruction; a key that did not exist
// is deleted again.
class KeySnapshot {
 public:
  // Keeps the values of the key itself, with type and raw bytes, but not its subkeys. Each value
  // is read in two calls, the first for its size and the second for its data.
  KeySnapshot(HKEY root, const std::wstring& path) : root_(root), path_(path) {
    HKEY key;
    existed_ = RegOpenKeyExW(root_, path_.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (!existed_) return;
    for (DWORD i = 0;; ++i) {
      wchar_t name[NAME_CAPACITY];
      DWORD nameLength = NAME_CAPACITY, type = 0, size = 0;
      if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      Value v{name, type, std::vector<BYTE>(size)};
      // The first call left the length without the terminator here. For a name like "abc" that is
      // 3, too little for the 4 characters the second call needs.
      nameLength = NAME_CAPACITY;
      RegEnumValueW(key, i, name, &nameLength, nullptr, &type, v.data.data(), &size);
      values_.push_back(v);
    }
    RegCloseKey(key);
  }
  // The key is emptied first, so that values added since the snapshot do not survive beside the
  // restored ones.
  ~KeySnapshot() {
    HKEY key;
    if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      // Values are removed from the end, so that the indexes stay valid.
      for (;;) {
        DWORD count = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS ||
            count == 0) {
          break;
        }
        wchar_t name[NAME_CAPACITY];
        DWORD nameLength = NAME_CAPACITY;
        // A failure ends the loop. Otherwise a value that cannot be removed would keep the count
        // above zero forever.
        if (RegEnumValueW(key, count - 1, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            RegDeleteValueW(key, name) != ERROR_SUCCESS) {
          break;
        }
      }
      RegCloseKey(key);
    }
    if (!existed_) {
      RegDeleteKeyW(root_, path_.c_str());
      return;
    }
    // Creates rather than opens, because the key may have been deleted since the snapshot. An
    // existing key is simply opened.
    if (RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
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
  std::wstring path_;
  bool existed_ = false;
  std::vector<Value> values_;
};

// PLUGIN_VERSION_W has to be a wide string literal, as it is joined to its neighbours at compile
// time. A new version therefore changes the file name looked for.
std::wstring SetupPath() { return BuildFolder() + L"\\dist\\corvane-" PLUGIN_VERSION_W L"-setup.exe"; }

std::wstring BuiltUninstallerPath() { return BuildFolder() + L"\\dist-uninstaller\\corvane-uninstall.exe"; }

std::wstring SpellingsRoot() { return BuildFolder() + L"\\packaging-spellings"; }

// The call returns 0 on failure and the size it needs when the buffer is too small. Both cases
// give an empty text.
std::wstring ShortName(const std::wstring& path) {
  wchar_t name[MAX_PATH] = {};
  DWORD length = GetShortPathNameW(path.c_str(), name, MAX_PATH);
  return length && length < MAX_PATH ? name : L"";
}

// gone_ remembers whether the rename worked, so that the destructor does not try to undo one that
// never happened.
SpellingGone::SpellingGone(const std::wstring& folder) : folder_(folder) {
  gone_ = MoveFileW(folder_.c_str(), (folder_ + L" (gone)").c_str()) != FALSE;
  EXPECT_TRUE(gone_) << sim::Narrow(folder_) << " could not be renamed: " << GetLastError();
}

SpellingGone::~SpellingGone() {
  if (gone_) EXPECT_TRUE(MoveFileW((folder_ + L" (gone)").c_str(), folder_.c_str())) << GetLastError();
}

std::wstring PendingDeletes() {
  std::wstring text;
  DWORD size = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE, RRF_RT_REG_MULTI_SZ, nullptr,
                   nullptr, &size) != ERROR_SUCCESS) {
    return text;
  }
  // The two extra characters are zero, so lstrlenW finds an end even if the stored data lacks its
  // terminators.
  std::vector<wchar_t> names(size / sizeof(wchar_t) + 2);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE, RRF_RT_REG_MULTI_SZ, nullptr,
                   names.data(), &size) != ERROR_SUCCESS) {
    return text;
  }
  // Pairs of a file and its new name, an empty one for a delete: an empty text
  // is no end of the list here.
  const wchar_t* end = names.data() + size / sizeof(wchar_t);
  // For a, empty, b, c the first pair has an empty target and adds "a|". The second pair is a
  // rename from b to c and adds nothing. The next name is empty, which ends the list, and the
  // result is "a|".
  for (const wchar_t* name = names.data(); name < end && *name;) {
    const wchar_t* target = name + lstrlenW(name) + 1;
    if (target < end && !*target) text += std::wstring(name) + L"|";
    name = target < end ? target + lstrlenW(target) + 1 : end;
  }
  return text;
}

// A file that cannot be opened gives the same empty text as an empty file; use Exists to tell them
// apart. Sharing allows other readers only, so a file that is open for writing elsewhere counts as
// unreadable.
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

// Replaces an existing file, but does not create folders, so the parent must exist. A short write
// counts as failure.
bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Looks before it sleeps. With ms at 100 it looks at 0, 50 and 100 and then gives up; with 0 it
// looks once. Only the sleeps are counted, so the real time can be a little longer.
bool WaitUntilGone(const std::wstring& path, DWORD ms) {
  for (DWORD waited = 0; Exists(path); waited += 50) {
    if (waited >= ms) return false;
    Sleep(50);
  }
  return true;
}

Tree Snapshot(const std::wstring& root) {
  Tree tree;
  Collect(root, L"", &tree);
  return tree;
}

// Empty when the trees are equal. If \a has other bytes, \b is lost and \c is new, the text is "
// changed \a; missing \b; added \c;". Paths compare by case, so a file renamed only in case shows
// as missing and added.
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

// The caller owns the returned process handle and must close it. No program name is passed
// separately, so Windows takes it from the line, and a path with spaces must arrive already
// quoted.
HANDLE Start(const std::wstring& commandLine, bool withoutAdminRights) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets a modifiable copy with its own
  // terminator.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(0);
  BOOL started = FALSE;
  if (withoutAdminRights) {
    HANDLE own = nullptr, restricted = nullptr;
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof admins;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own) &&
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size)) {
      // Passed as a SID to disable, the group stays in the token but can only deny access, never
      // grant it.
      SID_AND_ATTRIBUTES denyOnly = {admins, 0};
      if (CreateRestrictedToken(own, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &restricted)) {
        // The token is a restricted form of the caller's own, which lets this call work without
        // the privilege to assign a foreign primary token.
        started = CreateProcessAsUserW(restricted, nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &startup, &process);
        CloseHandle(restricted);
      }
    }
    if (own) CloseHandle(own);
  } else {
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  }
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the started process alone, not for others it starts in turn; effects that come later
// need WaitUntilGone.
int RunAndWait(const std::wstring& commandLine, bool withoutAdminRights) {
  HANDLE process = Start(commandLine, withoutAdminRights);
  if (!process) return -1;
  // Stays at -1 after a timeout. The 99 given to TerminateProcess is not what the caller sees.
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(process, RUN_TIMEOUT_MS) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  else TerminateProcess(process, 99);
  CloseHandle(process);
  return int(code);
}

// "<missing>" also stands for a value of another type or one too long for the buffer, and so
// differs from a value that is present but empty.
std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"<missing>";
  return text;
}

// Failure gives 0xFFFFFFFF, which cannot be told from that number being stored.
DWORD ReadNumber(HKEY root, const std::wstring& path, const wchar_t* name) {
  DWORD number = 0, size = sizeof number;
  if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &number, &size) != ERROR_SUCCESS) {
    return DWORD(-1);
  }
  return number;
}

bool SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8.
  return RegSetKeyValueW(root, path.c_str(), name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

// A null value name means the key's default value.
bool RecordPlayerFolder(const std::wstring& folder) { return SetString(HKEY_CURRENT_USER, PLAYER_KEY, nullptr, folder); }

bool RecordPlayerUninstaller(const std::wstring& folder) {
  return SetString(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY, L"UninstallString",
                   L"\"" + folder + L"\\UninstWA.exe\"");
}

std::vector<Entry> CorvaneEntries() {
  std::vector<Entry> entries;
  for (const std::wstring& key : CorvaneKeys()) {
    entries.push_back({key, ReadString(HKEY_LOCAL_MACHINE, key, L"InstallLocation")});
  }
  return entries;
}

// Matches the location text as a whole, ignoring case but not resolving paths, so a short name or
// mapped drive for the same folder does not match. On a second match the test fails but goes on,
// and the last key is returned.
std::wstring EntryFor(const std::wstring& pluginsFolder) {
  std::wstring found;
  for (const Entry& e : CorvaneEntries()) {
    if (CompareStringOrdinal(e.location.c_str(), -1, pluginsFolder.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
    EXPECT_TRUE(found.empty()) << "two entries name " << sim::Narrow(pluginsFolder);
    found = e.key;
  }
  return found;
}

// The process id keeps parallel test processes apart. Within one process the name is the same each
// time, so a second Scratch would empty the first one's folder.
Scratch::Scratch() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its result with a backslash, so none is added. The spaces in the name carry
  // over to every player path made below it.
  root_ = std::wstring(temp) + L"corvane release " + std::to_wstring(GetCurrentProcessId());
  // Process ids are reused, so a run that ended early may have left a folder of this name.
  RemoveTree(root_);
  CreateDirectoryW(root_.c_str(), nullptr);
}

Scratch::~Scratch() { RemoveTree(root_); }

// The files hold short texts, so winamp.exe is there to be found, not to be run. Their known
// contents let Snapshot show whether a run altered them.
std::wstring Scratch::MakePlayer(const std::wstring& name, bool executable, bool plugins) {
  const std::wstring player = root_ + L"\\" + name;
  CreateDirectoryW(player.c_str(), nullptr);
  if (executable) EXPECT_TRUE(WriteAll(player + L"\\winamp.exe", "MZ player"));
  EXPECT_TRUE(WriteAll(player + L"\\winamp.ini", "[Winamp]\r\nskin=Base\r\n[Corvane]\r\noptions=2603\r\n"));
  EXPECT_TRUE(WriteAll(player + L"\\corvane.ini", "[Corvane]\r\ntrack=3\r\n"));
  if (plugins) {
    CreateDirectoryW((player + L"\\Plugins").c_str(), nullptr);
    EXPECT_TRUE(WriteAll(player + L"\\Plugins\\gen_other.dll", "MZ another plug-in"));
  }
  return player;
}

// Whatever is at the path is deleted first, so it must be a folder that belongs to the test. Its
// parent must exist already.
PlayerAt::PlayerAt(const std::wstring& folder) : folder_(folder) {
  RemoveTree(folder_);
  CreateDirectoryW(folder_.c_str(), nullptr);
  EXPECT_TRUE(WriteAll(folder_ + L"\\winamp.exe", "MZ player"));
  CreateDirectoryW((folder_ + L"\\Plugins").c_str(), nullptr);
  EXPECT_TRUE(WriteAll(folder_ + L"\\Plugins\\gen_other.dll", "MZ another plug-in"));
}

PlayerAt::~PlayerAt() { RemoveTree(folder_); }

// Accepts any type and keeps the raw bytes, so the value goes back exactly as it was read rather
// than as parsed names.
PendingDeletesGuard::PendingDeletesGuard() {
  DWORD size = 0;
  existed_ = RegGetValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE, RRF_RT_ANY, &type_, nullptr,
                          &size) == ERROR_SUCCESS;
  if (!existed_) return;
  data_.resize(size);
  existed_ = RegGetValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE, RRF_RT_ANY, &type_,
                          data_.data(), &size) == ERROR_SUCCESS;
  // The size asked for beforehand can be larger than what was then read; this drops the surplus so
  // it is not written back.
  data_.resize(size);
}

PendingDeletesGuard::~PendingDeletesGuard() {
  if (existed_) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE, type_, data_.data(),
                    DWORD(data_.size()));
  } else {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, SESSION_MANAGER_KEY, PENDING_DELETES_VALUE);
  }
}

// The snapshots come before the deletions, as they must hold the state from before the test.
// KeySnapshot has to be a complete type here and in the destructor, because keys_ destroys its
// elements.
RegistryGuard::RegistryGuard() {
  keys_.emplace_back(new KeySnapshot(HKEY_CURRENT_USER, PLAYER_KEY));
  keys_.emplace_back(new KeySnapshot(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY));
  keys_.emplace_back(new KeySnapshot(HKEY_CURRENT_USER, RUN_KEY));
  for (const std::wstring& key : CorvaneKeys()) keys_.emplace_back(new KeySnapshot(HKEY_LOCAL_MACHINE, key));
  DeleteCorvaneKeys();
  // Removes only the default value, which is where RecordPlayerFolder writes; other values of the
  // key stay.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, PLAYER_KEY, nullptr);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, PLAYER_UNINSTALL_KEY);
}

RegistryGuard::~RegistryGuard() {
  // Entries made during the test have no snapshot, so they are deleted here. This must come before
  // clear(), whose snapshots write the earlier entries back; the other way round, those would be
  // deleted again.
  DeleteCorvaneKeys();
  keys_.clear();
}

// The window is created but not shown; it exists to be found by its class. It belongs to the
// creating thread, and DestroyWindow works only from there, so the object must be destroyed on the
// same thread.
PlayerWindow::PlayerWindow() {
  sim::RegisterWindowClass(PLAYER_WINDOW_CLASS, PlayerWindowProc);
  window_ = CreateWindowExW(0, PLAYER_WINDOW_CLASS, L"Winamp", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(nullptr, window_);
}

PlayerWindow::~PlayerWindow() {
  if (window_) DestroyWindow(window_);
}

// Quoted so that a path with spaces reaches the holder as one argument.
bool DllHolder::Start(const std::wstring& dll) { return process_.Start(L"packaging_dll_holder.exe", L"\"" + dll + L"\""); }

bool DllHolder::Finish() { return process_.Finish() == 0; }

// A failed ASSERT leaves only this function, not the test that called it, so a caller that depends
// on the installation has to check for a fatal failure itself.
void Install(const std::wstring& player) {
  // The folder comes last and without quotes even though it may hold spaces, because /D= takes the
  // rest of the line as the path.
  ASSERT_EQ(0, RunAndWait(L"\"" + SetupPath() + L"\" /S /D=" + player)) << sim::Narrow(player);
  ASSERT_TRUE(Exists(player + L"\\Plugins\\" + PLUGIN_FILE));
}

}  // namespace release
