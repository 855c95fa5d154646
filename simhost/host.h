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

#include "codes.h"
#include "library.h"
#include "misbehaviour.h"
#include "player.h"
#include "plugin_record.h"
#include "prefs_dialog.h"
#include "release.h"
#include "services.h"

namespace sim {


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
  int loadIndex = 0;  // its place in the order of loading
  HMODULE module = nullptr;
  GeneralPurposeRecord* descriptor = nullptr;

  // Its init; as the player does, FreeLibrary at once when it answers failure
  // (module and descriptor become 0), and its quit owed at the session's end otherwise.
  int Init();
  void Config() { descriptor->config(); }
  int Uninstall(HWND owner);
  // Test-only odd orders: its quit now, whatever the session; FreeLibrary now
  // (module and descriptor become 0). The player does neither.
  void QuitAlone();
  void Unload();
};

// "player 5.9 (0x5092)", for what the demo and the runner print.
std::string PlayerName(DWORD version);

struct HostOptions {
  DWORD version = PLAYER_5_666;
  // Message boxes are read and answered through a hook on every message of the
  // thread while a top-level dialog is open; benchmarks of dialogs turn it off.
  bool answerMessageBoxes = true;
  // A language pack: strings found here replace the plug-in's own.
  std::map<int, std::wstring> languagePack;
  bool languagePackOnly = false;  // strings missing from the pack give null
  // The Preferences dialog made with CreateDialogParamA, as older players and
  // other plug-ins' stand-ins make it, instead of CreateDialogParamW.
  bool prefsDialogNarrow = false;
  // Started in safe mode: the Preferences tree has no Visualization and no
  // DSP/Effect item.
  bool safeMode = false;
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
  // The player's own title format for FORMAT_TITLE, its default at first: %tag%
  // is a field, [ ] holds text shown only when a field inside it is not empty,
  // $if2(a,b) is a unless no field of a was found, $filepart(x) the last part of
  // a path; empty writes nothing.
  std::wstring titleFormat = L"[%artist% - ]$if2(%title%,$filepart(%filename%))";
  std::vector<EnqueuedEntry> enqueued;      // ADD_ENTRY
  std::vector<TitleRequestSeen> titleRequests;  // FORMAT_TITLE
  std::vector<std::wstring> filesOpened;    // files the input plug-in opened to read their tags for a title
  // What the player did and told its main window about playback, in order, in
  // words ("started C:\a.mp3", "sent playing file C:\a.mp3", "sent stopped
  // playing {83000, 0}", "sent file ended", ...).
  std::vector<std::string> playbackEvents;

  // The listener's own moves and the clock, which runs only when a test moves
  // it. A double-click on an entry switches to it and starts it. PlayFor lets
  // `ms` of play time pass, PlayTo until the entry's time is `ms`, PlayToEnd to
  // the file's end; each then delivers what the player posted, so that a file
  // that ended has been followed by the next one's start (or the list's end).
  void DoubleClick(int index);
  void PlayFor(int ms);
  void PlayTo(int ms);
  void PlayToEnd();

  // The player's process command line, as every plug-in reads it with
  // GetCommandLineW: the host points each module it loads at this text through
  // that module's own import of the routine. By default the player's program alone.
  std::wstring commandLine;
  // The player started with these arguments after its program (the command line
  // becomes the program and them). Leading switches are skipped, any case;
  // /PLAY, /PREV, /PAUSE, /STOP, /NEXT, /STOPFADE, /STOPAFTER, /STARTMIN,
  // /STARTMAX, /JUMPTO, /CLEAR and /SHUFFLE also take the token after them; skins
  // and language packs (.wsz, .wal, .wlz) are dropped. Files left over, without
  // /ADD or /HANDLE: the list is those files at position 0, in place of the saved
  // one (a list filled before stands for the saved list, which is never loaded),
  // stopped; with /ADD or /HANDLE they are appended to the saved list and nothing
  // more. Call it before the plug-ins load.
  void OpenWith(const std::wstring& arguments);
  // The player's step right after the last plug-in's init, before its message
  // loop runs anything posted: with files to play or /PLAY it sends itself Play.
  void InitsDone();
  bool playsAfterInits = false;
  // A second start of the player while this one runs, with files: that process
  // hands them over and exits, loading no plug-in. To the main window come the
  // list's clearing (unless `add`), one WM_COPYDATA per file (dwData ADD_ENTRY,
  // the path), then the start of position 0 (unless `add`); each change of the
  // list is told with LIST_CHANGED.
  void HandOver(const std::vector<std::wstring>& files, bool add);

  // The player's sequence: LoadLibraryW, the descriptor, its version, the window
  // and instance filled in. False (with loadErrors) when the module is unusable.
  bool Load(const std::wstring& path);
  // Drives plug-in code linked into the test program through its own descriptor.
  bool Attach(GeneralPurposeRecord* descriptor, HINSTANCE instance);
  // The plug-in's init; an answer of failure is followed by FreeLibrary at once
  // (module and descriptor become 0) and no quit, as the player does.
  int Init();
  void Config();
  int Uninstall(HWND owner);

  // How the player's session ends; each runs the player's own order and answers
  // false when the session did not end (a plug-in vetoed the quit).
  // Normal exit: WM_CLOSE to the main window; the player asks HOOK_OK_TO_QUIT,
  // stops playback and destroys its main window (whose WM_DESTROY writes its
  // configuration and destroys the playlist window); its message loop ends;
  // then every plug-in's quit, in reverse order of loading, with the windows
  // gone. No module is freed: they stay loaded until the host ends.
  bool Exit();
  // The restart request (RESTART_PLAYER or RESTART_SAFE_MODE) to the main
  // window, whose handler runs the close routine itself: no WM_CLOSE.
  bool Restart(long request = code::RESTART_PLAYER);
  // Windows ends the session: WM_QUERYENDSESSION, answered as HOOK_OK_TO_QUIT
  // answers, then WM_ENDSESSION(TRUE), whose handler calls every quit with the
  // main window alive and destroys nothing.
  bool EndSession();
  // The main window lives and the quits are still owed.
  bool Running() const;
  // What the player did toward the end of the session, in order, in words
  // ("asked ok to quit", "main window destroyed", "quit gen_corvane.dll, main
  // window gone", ...).
  std::vector<std::string> sessionEvents;
  // The session's bookkeeping: each plug-in whose init succeeded, in order of
  // loading, and whether its quit was called.
  struct Started {
    GeneralPurposeRecord* descriptor;
    std::wstring name;
    bool quit;
  };
  std::vector<Started> started;
  bool closing = false;      // the close routine destroyed the main window
  bool sessionOver = false;  // the player called the quits

  // Test-only odd orders: the plug-in's quit now, whatever the session; and
  // FreeLibrary now. The player does neither.
  void QuitAlone();
  void Unload();

  HMODULE module = nullptr;
  GeneralPurposeRecord* descriptor = nullptr;
  int moduleLoadIndex = 0;  // its place in the order of loading
  int loadsSoFar = 0;

  // Further plug-ins beside the one above, each with its own module and
  // descriptor, loaded with the player's sequence. Null (with loadErrors) when the
  // module is unusable; it is then freed again. The host's end stands for the
  // process's: it frees every module still loaded, in reverse order of loading,
  // after its windows (and after the normal exit when the session still runs).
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
