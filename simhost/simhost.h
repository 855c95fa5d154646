// The simulated player: loads the real plug-in DLL the way the player does and
// plays the player toward it. Every request the plug-in makes of a player window
// is logged, marked sent or posted, so that tests compare whole sequences.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// One call of a service object's dispatch method, as the player saw it.
enum class ServiceKind { Manager, Factory, Language };
struct ServiceCall {
  ServiceKind object;
  int code;
  std::vector<UINT_PTR> args;  // each parameter's 32-bit value (a GUID parameter: 0)
  GUID guid;                   // the GUID parameter of codes 50 and 30, else zero
  bool handled;
};

struct MessageBoxRecord {
  HWND owner;
  std::wstring caption;
  std::wstring text;
  UINT style;     // MB_ buttons, icon and default-button bits as read off the box
};

// The playback model answering the player's codes.
struct Player {
  std::vector<std::wstring> playlist;
  int position = 0;
  int state = 0;          // 0 stopped, 1 playing, 3 paused
  int timeMs = 0;
  int volume = 200;
  bool shuffle = false;
  unsigned random = 12345;  // deterministic "random" entries
  int playlistSaves = 0;    // code 120
  int fullSaves = 0;        // code 3011
  int entryMs = 240000;     // every entry's playing time

  // Lets `ms` of playing time pass: the time runs only while playing, and an
  // entry that ends gives way to the next (a random one with shuffle on); the
  // last one ends playback.
  void Advance(int ms);
  const wchar_t* CurrentFile() const;
};

// An entry added with code 1100, as the player copied it during the request.
struct EnqueuedEntry {
  std::wstring file;
  bool hasTitle;
  std::wstring title;
  int length;
};

// The player's view of the title request of code 298, copied as it arrived.
struct TitleRequestSeen {
  const wchar_t* file;
  int field4;
  const void* field8;
  const wchar_t* fileAgain;
  wchar_t* out;
  int outCapacity;
  const void* field24;
  const void* field28;
};
static_assert(sizeof(TitleRequestSeen) == 32, "eight 32-bit words");

// The media-library plug-in: a window found through the name "LibraryGetWnd".
struct MediaLibrary {
  struct Item {
    std::wstring file;
    int length;
  };
  bool present = true;            // false: the lookup code answers null
  int lookupCodeOverride = 0;     // non-zero: code 65536 answers this for "LibraryGetWnd"
  std::vector<Item> results;      // what every run request returns
  LRESULT runAnswer = 1;
  bool nullItems = false;         // fills a null item pointer (with the count)
  bool overrideCount = false;
  int count = 0;                  // reported instead of the number of results
  LRESULT lookupAnswer = 0;       // non-zero: the lookup code answers this instead of the library's window
  std::vector<std::wstring> queries;  // texts of the run requests received
  int uncleanQueries = 0;             // run requests whose other fields were not 0 on entry
  int frees = 0;                      // free requests received
  int freesOfUnknown = 0;             // free requests for a query record never run
};

// A page a plug-in registered in the Preferences dialog (codes 332 and 1332).
// The player reads only the record's first 28 bytes.
const size_t PAGE_RECORD_BYTES = 28;
const int FIRST_PAGE_PARAMETER = 60;  // tree item parameters below belong to the player's own items
struct PrefsPage {
  const void* record;  // stays at its address until removed (code 333)
  bool wide;           // code 1332: the name is UTF-16, else in the ANSI code page
  int parameter;       // FIRST_PAGE_PARAMETER + n for the host's n-th registration, never reused
  HTREEITEM item;      // as inserted while the dialog is open, else 0
};

// One page dialog the player created, as it handed it over.
struct PageShown {
  HINSTANCE instance;
  int dialogId;                   // the template id passed (low 16 bits of the record's)
  DLGPROC dialogProc;
  HWND parent;                    // the Preferences dialog
  BYTE seen[PAGE_RECORD_BYTES];   // the copy of the record the creation parameter pointed at
  const void* creationParameter;  // its address
  int parameter;                  // the page's tree item parameter
  HWND window;                    // what CreateDialogParamW returned
};

// An item of the Preferences tree as read back from the tree view.
struct PrefsTreeItem {
  HTREEITEM item;
  HTREEITEM parent;  // 0 for a root item
  int depth;         // 0 for a root item
  LPARAM parameter;
  std::wstring text;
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
  // Answer of code 3025 instead of the service manager (0 or 1 mean none).
  bool overrideServiceManager = false;
  INT_PTR serviceManagerAnswer = 0;
  // Service codes (50, 300, 10, 11, 30, 53) the objects do not handle.
  std::set<int> unhandledServiceCodes;
  // A language pack: strings found here replace the plug-in's own.
  std::map<int, std::wstring> languagePack;
  bool languagePackOnly = false;  // strings missing from the pack give null
  // A string asked for with a buffer fills the whole buffer, with no terminator
  // when the text is as long or longer.
  bool languageUnterminated = false;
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
  std::vector<std::pair<std::string, bool>> registrations;  // code 65536 in order: name, arrived as UTF-16
  MediaLibrary library;
  HWND libraryWindow = nullptr;             // created at the first lookup
  std::wstring titleFormat = L"%f";         // code 298: %f is the file's base name; empty writes nothing
  std::vector<EnqueuedEntry> enqueued;      // code 1100
  std::vector<TitleRequestSeen> titleRequests;  // code 298

  // A player that misbehaves where the plug-in must not trust it.
  std::map<std::string, int> registrationAnswers;  // code 65536 answers this for the name, registering nothing
  std::map<int, std::wstring> pathAnswers;        // codes 334, 335, 1334, 1335 answer this text instead
  std::map<int, LRESULT> numberAnswers;           // a code (124, 125, 0...) answers this before anything else
  bool titleUnterminated = false;                 // code 298 fills the whole buffer with no terminator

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
  // The parameter of a registered page the player leaves out of its tree; -1 none.
  LPARAM prefsLeaveOut = -1;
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

  // Answers the player gives (also used by the demo for its own status lines).
  LRESULT Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                       const wchar_t* missing = L"<missing>") const;
  void WriteFile(const std::wstring& path, const std::string& bytes) const;
  std::string ReadFile(const std::wstring& path) const;

  // internal
  void* serviceManagerObject();
  LRESULT PrefsRequest(int code, WPARAM wParam);
  void FillPrefsTree(HWND dialog);
  void ShowTreeItem(LPARAM parameter);
  void SelectItem(HTREEITEM item, LPARAM parameter);
  void WindowGoing(HWND window);
  HINSTANCE pluginInstance() const { return descriptor ? descriptor->instance : nullptr; }

 private:
  void CreateWindows();
  std::string narrowScratch_[4];
  std::wstring wideScratch_[4];
  int scratchTurn_ = 0;
  std::wstring narrowPathW_;
  std::string narrowPath_;
  int pagesRegistered_ = 0;
  int showings_ = 0;
  BYTE pageRecordCopy_[PAGE_RECORD_BYTES] = {};  // what the page dialog shown was given
};

// A picture of a window as it is on screen: the window is brought onto the screen
// and shown, and everything queued is delivered for a moment so that it is
// drawn. Pixels top-down, 0x00RRGGBB (picture.cpp).
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;
  DWORD At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};
bool CaptureWindow(HWND window, WindowPicture* picture);
bool SavePicture(const WindowPicture& picture, const std::wstring& pngPath);
bool SaveWindowPicture(HWND window, const std::wstring& pngPath);

// A helper program beside the running one, started with the names of two events
// and `arguments`: it sets the first when ready, waits for the second, and
// answers by its exit code (other_process.cpp).
class OtherProcess {
 public:
  OtherProcess() = default;
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  // True once the helper is ready.
  bool Start(const wchar_t* program, const std::wstring& arguments);
  // Tells it to finish; its exit code, or -1 when it did not end.
  DWORD Finish();

 private:
  HANDLE ready_ = nullptr;
  HANDLE done_ = nullptr;
  HANDLE process_ = nullptr;
};

// The whole text of a window or control.
std::wstring WindowText(HWND window);

// A click on a tab of a tab control, as the user makes it: the control selects
// the tab and notifies its parent (prefs.cpp).
void ClickTab(HWND tabControl, int tab);

// The running host (one at a time per thread).
Host* Current();

// The media library's window for `host`, created on first use (library.cpp).
HWND LibraryWindowFor(Host* host);

// Registers a window class of this program once; later calls do nothing.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// gen_corvane.dll beside the running program.
std::wstring PluginPath();
std::string Narrow(const std::wstring& text);
std::string DescribeRequest(const Request& request, const Host* host);
std::string DescribeServiceCall(const ServiceCall& call);

}  // namespace sim
