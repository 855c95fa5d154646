#include "simhost.h"

#include <shlwapi.h>

#include <cstdio>
#include <sstream>

namespace sim {
namespace {

Host* current;

// The posted message being dispatched by the pump, so that the player's own
// procedure can tell its arrival from a sent message.
struct PendingPost {
  bool active;
  MSG msg;
  size_t logIndex;
} pending;

bool IsRequest(UINT message) { return message == WM_USER || message == WM_COMMAND || message == 0x1400; }

bool IsPlayerWindow(Host* host, HWND window) {
  return host && (window == host->mainWindow || window == host->playlistWindow);
}

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Host* host = current;
  if (host && IsRequest(message) && IsPlayerWindow(host, window)) {
    if (pending.active && pending.msg.hwnd == window && pending.msg.message == message &&
        pending.msg.wParam == wParam && pending.msg.lParam == lParam) {
      pending.active = false;
      host->log[pending.logIndex].delivered = true;
    } else {
      host->log.push_back({Via::Sent, window, message, wParam, lParam, true});
    }
    return host->Answer(window, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Message boxes are answered as soon as they are shown.
HHOOK cbtHook;

UINT StyleOfBox(HWND box) {
  UINT style = 0;
  auto present = [&](int id) {
    HWND button = GetDlgItem(box, id);
    return button && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
  };
  if (present(IDYES) && present(IDNO)) style |= present(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
  else if (present(IDCANCEL)) style |= MB_OKCANCEL;
  LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    int id = LOWORD(def);
    int order[] = {IDOK, IDYES, IDNO, IDCANCEL};
    int index = 0;
    for (int candidate : order) {
      if (!present(candidate)) continue;
      if (candidate == id) break;
      ++index;
    }
    if (index == 1) style |= MB_DEFBUTTON2;
    if (index == 2) style |= MB_DEFBUTTON3;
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

std::wstring TextOfBox(HWND box) {
  std::wstring best;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32];
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") != 0) continue;
    wchar_t text[4096];
    GetWindowTextW(child, text, 4096);
    if (GetDlgCtrlID(child) == 0xFFFF) return text;
    if (lstrlenW(text) > int(best.size())) best = text;
  }
  return best;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && current) {
    HWND box = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16];
    GetClassNameW(box, cls, 16);
    // A message box: a top-level dialog with the box's text control.
    if (lstrcmpW(cls, L"#32770") == 0 && !(GetWindowLongW(box, GWL_STYLE) & WS_CHILD) &&
        GetDlgItem(box, 0xFFFF) != nullptr) {
      MessageBoxRecord record;
      record.owner = GetWindow(box, GW_OWNER);
      wchar_t caption[1024];
      GetWindowTextW(box, caption, 1024);
      record.caption = caption;
      record.text = TextOfBox(box);
      record.style = StyleOfBox(box);
      current->boxes.push_back(record);
      UINT buttons = record.style & MB_TYPEMASK;
      int answer = buttons == MB_OK ? IDOK : current->boxAnswer;
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    }
  }
  return CallNextHookEx(cbtHook, code, wParam, lParam);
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

}  // namespace

Host* Current() { return current; }

Host::Host(HostOptions hostOptions) : options(std::move(hostOptions)) {
  current = this;
  iniDirectory = MakeTempFolder();
  iniFile = iniDirectory + L"\\winamp.ini";
  CreateWindows();
  cbtHook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

Host::~Host() {
  if (module) FreeLibrary(module);
  if (cbtHook) UnhookWindowsHookEx(cbtHook);
  cbtHook = nullptr;
  DestroyWindow(playlistWindow);
  DestroyWindow(mainWindow);
  Pump();
  pending.active = false;
  current = nullptr;
  RemoveFolder(iniDirectory);
}

void Host::CreateWindows() {
  static bool registered;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlayerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SimPlayerMain";
    RegisterClassW(&wc);
    wc.lpszClassName = L"SimPlayerPlaylist";
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"SimPlayerChild";
    RegisterClassW(&wc);
    registered = true;
  }
  mainWindow = CreateWindowExW(0, L"SimPlayerMain", L"Simulated player", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  childWindow = CreateWindowExW(0, L"SimPlayerChild", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, mainWindow, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  playlistWindow = CreateWindowExW(0, L"SimPlayerPlaylist", L"Playlist", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool Host::Load(const std::wstring& path) {
  module = LoadLibraryW(path.c_str());
  if (!module) {
    loadErrors.push_back("LoadLibraryW failed");
    return false;
  }
  using GetRecord = GeneralPurposeRecord* (*)(void);
  auto get = reinterpret_cast<GetRecord>(GetProcAddress(module, "winampGetGeneralPurposePlugin"));
  if (!get) {
    loadErrors.push_back("no winampGetGeneralPurposePlugin export");
    return false;
  }
  return Attach(get(), module);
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

int Host::Init() { return descriptor->init(); }
void Host::Config() { descriptor->config(); }
void Host::Quit() { descriptor->quit(); }

int Host::Uninstall(HWND owner) {
  using Uninstall = int (*)(HINSTANCE, HWND, int);
  auto entry = reinterpret_cast<Uninstall>(GetProcAddress(module, "winampUninstallPlugin"));
  return entry ? entry(module, owner, 0) : -1;
}

void Host::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
  descriptor = nullptr;
}

static bool DispatchOne(Host* host, const MSG& msg) {
  if (host && IsRequest(msg.message) && IsPlayerWindow(host, msg.hwnd)) {
    host->log.push_back({Via::Posted, msg.hwnd, msg.message, msg.wParam, msg.lParam, false});
    pending = {true, msg, host->log.size() - 1};
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  pending.active = false;
  return msg.message != WM_QUIT;
}

void Host::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchOne(this, msg);
}

bool Host::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    Pump();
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

std::wstring PluginPath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return std::wstring(path) + L"\\gen_corvane.dll";
}

std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace sim
