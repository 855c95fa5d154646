// The simulated player's session: loads the real plug-in DLL the way the player
// does and plays the player toward it. Every request the plug-in makes of a
// player window is logged, marked sent or posted, so that tests compare whole
// sequences.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library.h"
#include "misbehaviour.h"
#include "player.h"
#include "prefs_dialog.h"
#include "services.h"

namespace sim {

// The general-purpose plug-in record, as the player's interface lays it out.
struct GeneralPurposeRecord {
  int version;
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;
  HINSTANCE instance;
};
static_assert(sizeof(GeneralPurposeRecord) == 28, "seven 32-bit words");

enum class Via { Sent, Posted };

struct Request {
  Via via;
  HWND target;
  UINT message;   // WM_USER, WM_COMMAND or a media-library message
  WPARAM wParam;
  LPARAM lParam;
  bool delivered; // posted ones: reached the player's own procedure
};

struct MessageBoxRecord {
  HWND owner;
  std::wstring caption;
  std::wstring text;
  UINT style;     // MB_ buttons, icon and default-button bits as read off the box
};

// A further general-purpose plug-in loaded into the same player.
struct Plugin {
  std::wstring path;
  HMODULE module = nullptr;
  GeneralPurposeRecord* descriptor = nullptr;

  int Init() { return descriptor->init(); }
  void Config() { descriptor->config(); }
  void Quit() { descriptor->quit(); }
  int Uninstall(HWND owner);
  void Unload();  // FreeLibrary; module and descriptor become 0
};

struct HostOptions {
  DWORD version = 0x5066;
  // Message boxes are read and answered through a hook on every message of the
  // thread while a top-level dialog is open; benchmarks of dialogs turn it off.
  bool answerMessageBoxes = true;
  // A language pack: strings found here replace the plug-in's own.
  std::map<int, std::wstring> languagePack;
  bool languagePackOnly = false;  // strings missing from the pack give null
  Misbehaviour misbehave;
};

class Host {
 public:
  explicit Host(HostOptions options = HostOptions());
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostOptions options;
  Player player;
  std::wstring iniDirectory;  // fresh temporary folder per host
  std::wstring iniFile;       // iniDirectory\winamp.ini
  HWND mainWindow = nullptr;
  HWND childWindow = nullptr;
  HWND playlistWindow = nullptr;
  std::vector<Request> log;
  std::vector<MessageBoxRecord> boxes;
  std::vector<ServiceCall> serviceCalls;  // every dispatch on the player's service objects
  int boxAnswer = IDNO;       // for boxes with more than an OK button
  std::map<std::string, int> registeredNames;  // name (UTF-8) -> code
  std::vector<std::string> loadErrors;
  std::vector<std::pair<std::string, bool>> registrations;  // REGISTER_NAME in order: name, arrived as UTF-16
  MediaLibrary library;
  HWND libraryWindow = nullptr;             // created at the first lookup
  // The player's own title format for FORMAT_TITLE: %tag% is a field, [ ] holds
  // text shown only when a field inside it is not empty; empty writes nothing.
  std::wstring titleFormat = L"[%artist% - ]%title%";
  std::vector<EnqueuedEntry> enqueued;      // ADD_ENTRY
  std::vector<TitleRequestSeen> titleRequests;  // FORMAT_TITLE
  std::vector<std::wstring> filesOpened;    // files the input plug-in opened to read their tags for a title

  // The player's sequence: LoadLibraryW, the descriptor, its version, the window
  // and instance filled in. False (with loadErrors) when the module is unusable.
  bool Load(const std::wstring& path);
  // Drives plug-in code linked into the test program through its own descriptor.
  bool Attach(GeneralPurposeRecord* descriptor, HINSTANCE instance);
  int Init();
  void Config();
  void Quit();
  int Uninstall(HWND owner);
  void Unload();  // FreeLibrary, as the player does after quit

  HMODULE module = nullptr;
  GeneralPurposeRecord* descriptor = nullptr;

  // Further plug-ins beside the one above, each with its own module and
  // descriptor, loaded with the player's sequence. Null (with loadErrors) when the
  // module is unusable; it is then freed again. The host frees every module still
  // loaded when it ends, in reverse order of loading, after its windows.
  Plugin* LoadPlugin(const std::wstring& path);
  std::vector<std::unique_ptr<Plugin>> plugins;
  // A copy of gen_corvane.dll under another file name in a folder of this host,
  // so that one process can hold the plug-in more than once (its path).
  std::wstring CopyOfPlugin(const std::wstring& fileName) const;

  // The Preferences dialog (prefs.cpp). Pages are shown one at a time; selecting
  // a tree item destroys the page dialog shown and creates the item's.
  HWND prefsDialog = nullptr;      // open dialog, else 0
  HWND pageDialog = nullptr;       // the page dialog now shown, else 0
  LPARAM shownParameter = -1;      // parameter of the tree item last shown; -1 none
  std::vector<PrefsPage> prefsPages;  // registered pages, in order of registration
  std::vector<PageShown> pagesShown;  // every page dialog created
  // The tree item the player selects while it fills its tree, as a player that
  // reopens on the page it showed last does; -1 selects nothing then.
  LPARAM prefsSelectWhileFilling = -1;
  // Further items of the player's own under "Skins", in groups of ten under an
  // item each, so that the tree can be made as large as a player's can be.
  int prefsFillerItems = 0;
  // Opens the dialog as the player's own menu does, selecting nothing; returns it.
  HWND OpenPrefs();
  // Selects the item of prefsPages[index] in the open dialog and shows its page
  // afresh (also when it was selected already); true when its page dialog is shown.
  bool ShowPrefsPage(int index);
  // Selects the player's own item with that parameter, which shows no page; true when found.
  bool ShowHostItem(int parameter);
  // Clicks the dialog's Close button; true when the dialog is gone.
  bool ClosePrefs();
  HWND PrefsTree() const;
  // The tree item now carrying that page's parameter (found in the tree: plug-ins may move items).
  HTREEITEM TreeItemOfPage(int index) const;
  HTREEITEM TreeItemOfParameter(LPARAM parameter) const;
  // The index in prefsPages of the page registered with that record, or -1.
  int FindPrefsPage(const void* record) const;
  // The whole tree in display order (parents before their children).
  std::vector<PrefsTreeItem> PrefsTreeItems() const;

  // Delivers everything queued for this thread.
  void Pump();
  // Runs the message loop until done() holds or the time runs out.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

  // Sends to the main window as the player or Windows would.
  LRESULT SendToMain(UINT message, WPARAM wParam, LPARAM lParam);

  void ClearLog() { log.clear(); }
  // The requests of one code (WM_USER), in order.
  std::vector<Request> Requests(int code) const;
  int CountRequests(int code) const;
  // Language-service calls of `code`; for codes 10 and 11 only those for string `id` (-1: any).
  int CountLanguageCalls(int code, int id = -1) const;
  std::string LogText() const;

  std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                       const wchar_t* missing = L"<missing>") const;
  void WriteFile(const std::wstring& path, const std::string& bytes) const;
  std::string ReadFile(const std::wstring& path) const;
};

// The running host (one at a time per thread).
Host* Current();

// One logged request in words: sent or posted, to which window, and what it asks.
std::string DescribeRequest(const Request& request, const Host* host);

}  // namespace sim
