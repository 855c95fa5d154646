#include "host.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "codes.h"
#include "helpers.h"
#include "internal.h"

namespace sim {
namespace {

Host* current;

// The posted message being dispatched by the pump, so that the player's own
// procedure can tell its arrival from a sent message.
struct PendingPost {
  bool active;
  MSG msg;
  size_t logIndex;
  bool own;  // the player's own misc notice: neither logged nor answered as a request
} pending;

bool IsRequest(UINT message) {
  return message == WM_USER || message == WM_COMMAND || message == library::REQUEST_MESSAGE;
}

bool IsPlayerWindow(Host* host, HWND window) {
  return host && (window == host->mainWindow || window == host->playlistWindow);
}

// The player asking its own main window (HOOK_OK_TO_QUIT): not the plug-in's
// request, so not logged.
bool askingItself;

// The restart in safe mode is a code only of the releases that have it.
bool IsRestartRequest(const Host& host, UINT message, LPARAM lParam) {
  if (message != WM_USER) return false;
  return lParam == code::RESTART_PLAYER ||
         (lParam == code::RESTART_SAFE_MODE && ReleaseOf(host.options.version).safeModeRestart);
}

std::string ModuleName(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) return "a linked plug-in";
  return Narrow(PathFindFileNameW(path));
}

// Every quit still owed, in reverse order of loading; the session is over then.
void QuitAll(Host& host) {
  host.sessionOver = true;
  for (auto s = host.started.rbegin(); s != host.started.rend(); ++s) {
    if (s->quit) continue;
    s->quit = true;
    host.sessionEvents.push_back("quit " + Narrow(s->name) +
                                 (IsWindow(host.mainWindow) ? ", main window alive" : ", main window gone"));
    s->descriptor->quit();
  }
}

// HOOK_OK_TO_QUIT through whatever stands in front of the main window; 0 vetoes.
bool OkToQuit(Host& host) {
  askingItself = true;
  LRESULT answer = SendMessageW(host.mainWindow, WM_USER, 0, code::HOOK_OK_TO_QUIT);
  askingItself = false;
  host.sessionEvents.push_back(answer ? "asked ok to quit: yes" : "asked ok to quit: vetoed");
  return answer != 0;
}

// The player's close routine, from WM_CLOSE or from the restart request's handler.
void CloseRoutine(Host& host) {
  if (host.closing || !IsWindow(host.mainWindow)) return;
  if (!OkToQuit(host)) return;
  internal::StopPlayback(host, 0);
  host.sessionEvents.push_back("playback stopped");
  DestroyWindow(host.mainWindow);
}

// WM_DESTROY of the main window, whoever destroys it: the player writes its
// configuration (and its playlist, when it changed), destroys the playlist
// window, and its message loop ends.
void MainWindowGoing(Host& host) {
  if (host.sessionOver) return;  // after the end of a Windows session: the process ends
  host.closing = true;
  host.player.WritePlaylistIfChanged();
  host.sessionEvents.push_back("main window destroyed: configuration written");
  if (IsWindow(host.playlistWindow)) DestroyWindow(host.playlistWindow);
  host.sessionEvents.push_back("playlist window destroyed");
  PostQuitMessage(0);
}

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Host* host = current;
  if (host && window == host->mainWindow && internal::IsOwnNotice(message, wParam, lParam)) {
    return internal::OwnAnswer(*host, window, message, wParam, lParam);
  }
  if (host && IsRequest(message) && IsPlayerWindow(host, window)) {
    bool main = window == host->mainWindow;
    if (main && message == WM_USER && lParam == code::HOOK_OK_TO_QUIT && askingItself) return 1;
    if (pending.active && pending.msg.hwnd == window && pending.msg.message == message &&
        pending.msg.wParam == wParam && pending.msg.lParam == lParam) {
      pending.active = false;
      if (pending.own) return 0;
      host->log[pending.logIndex].delivered = true;
    } else {
      host->log.push_back({Via::Sent, window, message, wParam, lParam, true});
    }
    if (main && IsRestartRequest(*host, message, lParam)) {
      host->sessionEvents.push_back(lParam == code::RESTART_SAFE_MODE ? "restart in safe mode asked" : "restart asked");
      CloseRoutine(*host);
      return 0;
    }
    if (main && message == WM_USER && lParam == code::HOOK_OK_TO_QUIT) return 1;
    return internal::Answer(*host, window, message, wParam, lParam);
  }
  if (host && window == host->mainWindow) {
    switch (message) {
      case WM_CLOSE:
        host->sessionEvents.push_back("close asked");
        CloseRoutine(*host);
        return 0;
      case WM_QUERYENDSESSION:
        return OkToQuit(*host) ? TRUE : FALSE;
      case WM_ENDSESSION:
        // The teardown runs from the message itself, with the window alive: no
        // close routine, so no one is asked whether to quit.
        if (wParam && !host->sessionOver) {
          host->sessionEvents.push_back("session ending");
          internal::StopPlayback(*host, 0);
          host->sessionEvents.push_back("playback stopped");
          host->player.WritePlaylistIfChanged();
          host->sessionEvents.push_back("configuration and playlist written");
          QuitAll(*host);
        }
        return 0;
      case WM_DESTROY:
        MainWindowGoing(*host);
        return 0;
      case END_OF_FILE_MESSAGE:
        internal::FileEnded(*host);
        return 0;
      case WM_COPYDATA: {
        // A file handed over by a second start of the player.
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != ULONG_PTR(code::ADD_ENTRY) || !data->lpData || data->cbData < sizeof(wchar_t)) {
          return FALSE;
        }
        std::wstring file(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        file.resize(wcsnlen(file.c_str(), file.size()));
        host->player.AddEntry(file);
        host->playbackEvents.push_back("entry added " + Narrow(file));
        internal::SendOwnMessage(*host, WM_USER, 0, code::LIST_CHANGED);
        return TRUE;
      }
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Message boxes are read and answered as soon as their dialog procedure has set
// them up (when WM_INITDIALOG returns): the texts, icon and buttons are final
// then, and ending the dialog there means its modal loop never waits for input.
HHOOK boxHook;

bool ButtonPresent(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
}

// The button sets of the MB_ types, in the order the default-button bits count them.
struct ButtonSet {
  UINT type;
  int ids[3];
};
const ButtonSet buttonSets[] = {
    {MB_OK, {IDOK}},
    {MB_OKCANCEL, {IDOK, IDCANCEL}},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
    {MB_YESNO, {IDYES, IDNO}},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
};
const int allButtons[] = {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE};

const ButtonSet* ButtonsOfBox(HWND box) {
  for (const ButtonSet& set : buttonSets) {
    bool same = true;
    for (int id : allButtons) {
      bool inSet = false;
      for (int member : set.ids) inSet = inSet || member == id;
      if (ButtonPresent(box, id) != inSet) same = false;
    }
    if (same) return &set;
  }
  return nullptr;
}

// The default button: marked with the default push-button style (Wine's classic
// boxes), or the dialog's default id.
int DefaultButtonOfBox(HWND box, const ButtonSet& set) {
  for (int id : set.ids) {
    if (id && ButtonPresent(box, id) &&
        (GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return id;
    }
  }
  LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
  return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
}

UINT StyleOfBox(HWND box) {
  UINT style = 0;
  if (const ButtonSet* set = ButtonsOfBox(box)) {
    style |= set->type;
    int def = DefaultButtonOfBox(box, *set);
    const UINT defBits[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    for (int i = 0; i < 3; ++i) {
      if (set->ids[i] && set->ids[i] == def) style |= defBits[i];
    }
  }
  struct { LPCWSTR id; UINT bit; } icons[] = {
      {IDI_ASTERISK, MB_ICONINFORMATION}, {IDI_HAND, MB_ICONERROR},
      {IDI_QUESTION, MB_ICONQUESTION}, {IDI_EXCLAMATION, MB_ICONWARNING}};
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (!icon) continue;
    for (auto& candidate : icons) {
      if (icon == LoadIconW(nullptr, candidate.id)) style |= candidate.bit;
    }
  }
  return style;
}

// The box's text control has id 0xFFFF, as in the system's own template.
const int BOX_TEXT_ID = 0xFFFF;

std::wstring TextOfBox(HWND box) { return WindowText(GetDlgItem(box, BOX_TEXT_ID)); }

// A message box: a top-level dialog with the box's text control and one of the
// button sets of the MB_ types.
bool IsMessageBox(HWND window) {
  wchar_t cls[16];
  if (!GetClassNameW(window, cls, 16) || lstrcmpW(cls, L"#32770") != 0) return false;
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return false;
  HWND text = GetDlgItem(window, BOX_TEXT_ID);
  if (!text || !GetClassNameW(text, cls, 16) || lstrcmpiW(cls, L"Static") != 0) return false;
  return ButtonsOfBox(window) != nullptr;
}

LRESULT CALLBACK BoxHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && current && call->message == WM_INITDIALOG && IsMessageBox(call->hwnd)) {
    HWND box = call->hwnd;
    MessageBoxRecord record;
    record.owner = GetWindow(box, GW_OWNER);
    record.caption = WindowText(box);
    record.text = TextOfBox(box);
    record.style = StyleOfBox(box);
    current->boxes.push_back(record);
    int answer = (record.style & MB_TYPEMASK) == MB_OK ? IDOK : current->boxAnswer;
    EndDialog(box, answer);
  }
  return CallNextHookEx(boxHook, code, wParam, lParam);
}

// A hook on every message's return would slow every message the player handles,
// and with it the plug-in's benchmarks: it is in place only while a top-level
// dialog exists.
HHOOK dialogWatch;
int openDialogs;

bool IsTopLevelDialog(HWND window) {
  wchar_t cls[16];
  return GetClassNameW(window, cls, 16) && lstrcmpW(cls, L"#32770") == 0 &&
         !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
}

LRESULT CALLBACK DialogWatchProc(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  // Whoever destroys the Preferences dialog or its page (a plug-in's procedure
  // may stand in front of the player's), the player forgets them here.
  if (code == HCBT_DESTROYWND && current) internal::WindowGoing(*current, window);
  if (code == HCBT_CREATEWND) {
    const CBT_CREATEWNDW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    bool child = (create->lpcs->style & WS_CHILD) != 0;
    wchar_t cls[16];
    if (!child && GetClassNameW(window, cls, 16) && lstrcmpW(cls, L"#32770") == 0) {
      if (openDialogs++ == 0 && !boxHook) {
        boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, BoxHookProc, nullptr, GetCurrentThreadId());
      }
    }
  } else if (code == HCBT_DESTROYWND && openDialogs > 0 && IsTopLevelDialog(window)) {
    if (--openDialogs == 0 && boxHook) {
      UnhookWindowsHookEx(boxHook);
      boxHook = nullptr;
    }
  }
  return CallNextHookEx(dialogWatch, code, wParam, lParam);
}

std::wstring MakeTempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static unsigned counter;
  for (;;) {
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"%lssimhost-%lu-%u", base, GetCurrentProcessId(), ++counter);
    if (CreateDirectoryW(path, nullptr)) return path;
  }
}

void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
      else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// The main window with its first child, and the playlist window.
void CreateWindows(Host& host) {
  RegisterWindowClass(L"SimPlayerMain", PlayerWindowProc);
  RegisterWindowClass(L"SimPlayerPlaylist", PlayerWindowProc);
  RegisterWindowClass(L"SimPlayerChild", DefWindowProcW);
  host.mainWindow = CreateWindowExW(0, L"SimPlayerMain", L"Simulated player", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  host.childWindow = CreateWindowExW(0, L"SimPlayerChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                     host.mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
  host.playlistWindow = CreateWindowExW(0, L"SimPlayerPlaylist", L"Playlist", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

Host* Current() { return current; }

std::string PlayerName(DWORD version) {
  char text[64];
  snprintf(text, sizeof text, "player %s (0x%04lX)", ReleaseOf(version).name, static_cast<unsigned long>(version));
  return text;
}

std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(size_t(length) + 1, L'\0');
  length = GetWindowTextW(window, &text[0], length + 1);
  text.resize(size_t(length > 0 ? length : 0));
  return text;
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which is fine.
  RegisterClassW(&wc);
}

Host::Host(HostOptions hostOptions) : options(std::move(hostOptions)) {
  current = this;
  commandLine = L"\"" + ProgramPath() + L"\"";
  iniDirectory = MakeTempFolder();
  iniFile = iniDirectory + L"\\winamp.ini";
  CreateWindows(*this);
  player.notify = mainWindow;
  if (options.answerMessageBoxes) {
    dialogWatch = SetWindowsHookExW(WH_CBT, DialogWatchProc, nullptr, GetCurrentThreadId());
  }
}

Host::~Host() {
  // The host's end stands for the process's: a session still running ends as the
  // user would end it, and a vetoed one as the process is stopped.
  if (Running() && !Exit()) QuitAll(*this);
  // The windows go first: a plug-in still subclassing the main window, or whose
  // page the Preferences dialog shows, must be loaded while they are destroyed.
  if (prefsDialog) DestroyWindow(prefsDialog);
  DestroyWindow(playlistWindow);
  DestroyWindow(mainWindow);
  Pump();
  // Every module still loaded, in reverse order of loading.
  std::vector<std::pair<int, HMODULE*>> loaded;
  if (module) loaded.push_back({moduleLoadIndex, &module});
  for (auto& plugin : plugins) {
    if (plugin->module) loaded.push_back({plugin->loadIndex, &plugin->module});
  }
  std::sort(loaded.begin(), loaded.end(),
            [](const std::pair<int, HMODULE*>& a, const std::pair<int, HMODULE*>& b) { return a.first > b.first; });
  for (auto& entry : loaded) {
    FreeLibrary(*entry.second);
    *entry.second = nullptr;
  }
  for (auto& plugin : plugins) plugin->descriptor = nullptr;
  descriptor = nullptr;
  if (dialogWatch) UnhookWindowsHookEx(dialogWatch);
  if (boxHook) UnhookWindowsHookEx(boxHook);
  dialogWatch = nullptr;
  boxHook = nullptr;
  openDialogs = 0;
  pending.active = false;
  askingItself = false;
  internal::ForgetOwnPosts();
  internal::ForgetPrefs(*this);
  current = nullptr;
  RemoveFolder(iniDirectory);
}


namespace {

// The player's sequence for one module: its descriptor, the version, then the
// window and instance filled in. Null (with the reason in `errors`) when unusable.
GeneralPurposeRecord* DescriptorOf(HMODULE module, HWND mainWindow, std::vector<std::string>* errors) {
  using GetRecord = GeneralPurposeRecord* (*)(void);
  auto get = reinterpret_cast<GetRecord>(GetProcAddress(module, "winampGetGeneralPurposePlugin"));
  if (!get) {
    errors->push_back("no winampGetGeneralPurposePlugin export");
    return nullptr;
  }
  GeneralPurposeRecord* record = get();
  if (!record || record->version != 0x10) {
    errors->push_back("descriptor missing or not version 0x10");
    return nullptr;
  }
  record->hostWindow = mainWindow;
  record->instance = module;
  return record;
}

// What GetCommandLineW answers a module the host loaded: the player's command
// line, as long as a host runs.
LPWSTR WINAPI PlayersCommandLine(void) {
  return current ? &current->commandLine[0] : GetCommandLineW();
}

// The module's import slots for GetCommandLineW, from whichever system module it
// imports the routine, point at the player's command line.
void PresentCommandLine(HMODULE module) {
  auto base = reinterpret_cast<BYTE*>(module);
  auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress) return;
  for (auto entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->FirstThunk;
       ++entry) {
    auto names = reinterpret_cast<DWORD*>(base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk
                                                                             : entry->FirstThunk));
    auto slots = reinterpret_cast<void**>(base + entry->FirstThunk);
    for (int k = 0; names[k]; ++k) {
      if (names[k] & IMAGE_ORDINAL_FLAG32) continue;
      if (lstrcmpA(reinterpret_cast<char*>(base + names[k] + 2), "GetCommandLineW") != 0) continue;
      DWORD old = 0;
      VirtualProtect(&slots[k], sizeof slots[k], PAGE_READWRITE, &old);
      slots[k] = reinterpret_cast<void*>(PlayersCommandLine);
      VirtualProtect(&slots[k], sizeof slots[k], old, &old);
    }
  }
}

int UninstallModule(HMODULE module, HWND owner) {
  using Uninstall = int (*)(HINSTANCE, HWND, int);
  auto entry = reinterpret_cast<Uninstall>(GetProcAddress(module, "winampUninstallPlugin"));
  return entry ? entry(module, owner, 0) : -1;
}

}  // namespace

bool Host::Load(const std::wstring& path) {
  module = LoadLibraryW(path.c_str());
  if (!module) {
    loadErrors.push_back("LoadLibraryW failed");
    return false;
  }
  moduleLoadIndex = loadsSoFar++;
  PresentCommandLine(module);
  GeneralPurposeRecord* record = DescriptorOf(module, mainWindow, &loadErrors);
  if (record) descriptor = record;
  return record != nullptr;
}

bool Host::Attach(GeneralPurposeRecord* record, HINSTANCE instance) {
  if (!record || record->version != 0x10) {
    loadErrors.push_back("descriptor missing or not version 0x10");
    return false;
  }
  descriptor = record;
  descriptor->hostWindow = mainWindow;
  descriptor->instance = instance;
  return true;
}

Plugin* Host::LoadPlugin(const std::wstring& path) {
  HMODULE loaded = LoadLibraryW(path.c_str());
  if (!loaded) {
    loadErrors.push_back("LoadLibraryW failed");
    return nullptr;
  }
  PresentCommandLine(loaded);
  GeneralPurposeRecord* record = DescriptorOf(loaded, mainWindow, &loadErrors);
  if (!record) {
    FreeLibrary(loaded);
    return nullptr;
  }
  plugins.emplace_back(new Plugin);
  Plugin* plugin = plugins.back().get();
  plugin->loadIndex = loadsSoFar++;
  plugin->path = path;
  plugin->module = loaded;
  plugin->descriptor = record;
  return plugin;
}

int Plugin::Uninstall(HWND owner) { return UninstallModule(module, owner); }

int Plugin::Init() {
  int result = descriptor->init();
  Host* host = Current();
  if (result != 0) {
    if (host) host->sessionEvents.push_back("init of " + ModuleName(module) + " failed: module freed");
    Unload();
  } else if (host) {
    host->started.push_back({descriptor, path.substr(path.find_last_of(L"\\/") + 1), false});
  }
  return result;
}

void Plugin::QuitAlone() {
  if (Host* host = Current()) {
    for (Host::Started& s : host->started) {
      if (s.descriptor == descriptor) s.quit = true;
    }
  }
  descriptor->quit();
}

void Plugin::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  descriptor = nullptr;
}

int Host::Init() {
  int result = descriptor->init();
  std::string name = ModuleName(module);
  if (result != 0) {
    if (module) {
      sessionEvents.push_back("init of " + name + " failed: module freed");
      Unload();
    }
  } else {
    std::wstring wide(name.begin(), name.end());
    started.push_back({descriptor, wide, false});
  }
  return result;
}

void Host::Config() { descriptor->config(); }

void Host::QuitAlone() {
  for (Started& s : started) {
    if (s.descriptor == descriptor) s.quit = true;
  }
  descriptor->quit();
}

bool Host::Running() const { return !sessionOver && IsWindow(mainWindow); }

namespace {
// After the close routine destroyed the main window: the message loop runs to
// its end, which calls the quits.
bool FinishSession(Host& host) {
  if (!host.sessionOver && IsWindow(host.mainWindow)) return false;
  host.PumpUntil([&host] { return host.sessionOver; }, 5000);
  return host.sessionOver;
}
}  // namespace

namespace {
bool SwitchIs(const std::wstring& token, const wchar_t* name) { return lstrcmpiW(token.c_str(), name) == 0; }

// The transport switches, which take the token after them along.
bool TakesNextToken(const std::wstring& token) {
  static const wchar_t* const names[] = {L"/PLAY",    L"/PREV",     L"/PAUSE",    L"/STOP",
                                         L"/NEXT",    L"/STOPFADE", L"/STOPAFTER", L"/STARTMIN",
                                         L"/STARTMAX", L"/JUMPTO",  L"/CLEAR",    L"/SHUFFLE"};
  for (const wchar_t* name : names) {
    if (SwitchIs(token, name)) return true;
  }
  return false;
}

bool SkinOrLanguage(const std::wstring& token) {
  const wchar_t* dot = wcsrchr(token.c_str(), L'.');
  return dot && (SwitchIs(dot, L".wsz") || SwitchIs(dot, L".wal") || SwitchIs(dot, L".wlz"));
}
}  // namespace

void Host::OpenWith(const std::wstring& arguments) {
  commandLine = L"\"" + ProgramPath() + L"\" " + arguments;
  int count = 0;
  LPWSTR* tokens = CommandLineToArgvW(commandLine.c_str(), &count);
  if (!tokens) return;
  bool add = false, play = false;
  int i = 1;
  for (; i < count && tokens[i][0] == L'/'; ++i) {
    std::wstring token = tokens[i];
    add = add || SwitchIs(token, L"/ADD") || SwitchIs(token, L"/HANDLE");
    play = play || SwitchIs(token, L"/PLAY");
    if (TakesNextToken(token)) ++i;
  }
  std::vector<std::wstring> files;
  for (; i < count; ++i) {
    if (tokens[i][0] && !SkinOrLanguage(tokens[i])) files.push_back(tokens[i]);
  }
  LocalFree(tokens);
  if (!files.empty() && !add) {
    // The saved list is never loaded: the list is the files named.
    player.playlist.clear();
    player.position = 0;
    player.listChanged = true;
  }
  for (const std::wstring& file : files) player.AddEntry(file);
  playsAfterInits = play || (!files.empty() && !add);
}

void Host::InitsDone() {
  if (!playsAfterInits || !Running()) return;
  playbackEvents.push_back("the player sent itself play");
  internal::SendOwnMessage(*this, WM_COMMAND, WPARAM(command::PLAY), 0);
}

void Host::HandOver(const std::vector<std::wstring>& files, bool add) {
  if (!add) internal::SendOwnMessage(*this, WM_USER, 0, code::CLEAR_PLAYLIST_HANDED_OVER);
  for (const std::wstring& file : files) {
    COPYDATASTRUCT data = {ULONG_PTR(code::ADD_ENTRY), DWORD((file.size() + 1) * sizeof(wchar_t)),
                           const_cast<wchar_t*>(file.c_str())};
    SendToMain(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  if (!add) internal::SendOwnMessage(*this, WM_USER, 0, code::START_HANDED_OVER);
}

bool Host::Exit() {
  if (sessionOver) return true;
  if (IsWindow(mainWindow)) SendToMain(WM_CLOSE, 0, 0);
  return FinishSession(*this);
}

bool Host::Restart(long request) {
  if (!Running()) return false;
  SendToMain(WM_USER, 0, request);
  return FinishSession(*this);
}

bool Host::EndSession() {
  if (!Running()) return false;
  if (!SendToMain(WM_QUERYENDSESSION, 0, 0)) return false;
  SendToMain(WM_ENDSESSION, TRUE, 0);
  return sessionOver;
}

int Host::Uninstall(HWND owner) { return UninstallModule(module, owner); }

void Host::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  descriptor = nullptr;
}

static bool DispatchOne(Host* host, const MSG& msg) {
  if (host && internal::TakeOwnPost(*host, msg)) {
    pending = {true, msg, 0, true};
  } else if (host && IsRequest(msg.message) && IsPlayerWindow(host, msg.hwnd)) {
    host->log.push_back({Via::Posted, msg.hwnd, msg.message, msg.wParam, msg.lParam, false});
    pending = {true, msg, host->log.size() - 1, false};
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  pending.active = false;
  return msg.message != WM_QUIT;
}

// One message of the player's loop.
static void TakeMessage(Host& host, const MSG& msg) {
  if (msg.message == WM_QUIT) {
    // The player's message loop ends: the quits follow.
    if (host.closing && !host.sessionOver) {
      host.sessionEvents.push_back("message loop ended");
      QuitAll(host);
    }
    return;
  }
  DispatchOne(&host, msg);
}

void Host::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) TakeMessage(*this, msg);
}

bool Host::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    // The time is looked at between messages too: a chain of posts that never
    // ends must not hold the loop past it.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TakeMessage(*this, msg);
      if (GetTickCount() - start >= timeoutMs) return done();
    }
    if (done()) return true;
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
  }
}

LRESULT Host::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(mainWindow, message, wParam, lParam);
}

std::vector<Request> Host::Requests(int code) const {
  std::vector<Request> found;
  for (const Request& r : log) {
    if (r.message == WM_USER && r.lParam == code) found.push_back(r);
  }
  return found;
}

int Host::CountRequests(int code) const { return int(Requests(code).size()); }

std::string Host::LogText() const {
  std::string text;
  for (const Request& r : log) text += DescribeRequest(r, this) + "\n";
  return text;
}

std::wstring Host::ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                           const wchar_t* missing) const {
  wchar_t value[4096];
  GetPrivateProfileStringW(section, key, missing, value, 4096, file.c_str());
  return value;
}

void Host::WriteFile(const std::wstring& path, const std::string& bytes) const {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Host::ReadFile(const std::wstring& path) const {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

// A program may run from a path longer than MAX_PATH (a test of such a player does).
std::wstring BesideProgram(const wchar_t* file) {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, &path[0], DWORD(path.size())));
  size_t slash = path.rfind(L'\\');
  return path.substr(0, slash == std::wstring::npos ? 0 : slash) + L"\\" + file;
}

std::wstring ProgramPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, &path[0], DWORD(path.size())));
  return path;
}

std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace sim
