#include "callbacks.h"

#include <commctrl.h>

#include <array>
#include <utility>

#include "prefs/prefs.h"
#include "simhost.h"

namespace runner {
namespace {

// One watched page: what its record held before the runner's routines took its
// place. A routine of the runner per page slot, so that a call always reaches
// the routine its own record held, whatever index the framework passes.
struct Watched {
  const PageRecord* record;
  PageNotifyCallback notify;
  PageExpandCallback expand;
  TabDialogCreator creator;
  std::string label;
  bool asked;      // the saved-tab question was asked at registration
  int kept;        // the tab the framework kept of the answer
};
// Pages from index 64 on keep their own callbacks and are not noted.
const int WATCHED_SLOTS = 64;
Watched watched[WATCHED_SLOTS];
// Slots below this are done and are not visited again for the same table. Visiting one twice would
// save the runner's own routine as the original, which would then call itself without end.
int watchedCount;
// Only compared with the current table, never dereferenced, as the old table may be gone.
const void* watchedTable;

// One message goes to every page's callback in turn: its calls are one note
// that names the pages.
struct Note {
  std::string what;
  std::vector<int> pages;  // empty: a note of its own
};
std::vector<Note> notes;
bool amongPlayerEvents;

// Declared ahead because its definition needs PageLabel, which comes after the watching code.
std::string Told(const Note& note);

// True when the note went among the player's events.
bool TellAtOnce(const Note& note) {
  sim::Host* host = sim::Current();
  if (!amongPlayerEvents || !host) return false;
  host->sessionEvents.push_back("the framework calls " + Told(note));
  return true;
}

// Joins the call to the last note if the text is the same and the page is not in it yet. A message
// sent to pages 0, 1 and 2 gives one note with {0, 1, 2}; the same message to page 0 again finds 0
// there and opens a new note. Only the last note is looked at, which keeps the notes in call
// order.
void NoteCall(const std::string& what, int page) {
  if (TellAtOnce({what, {page}})) return;
  if (!notes.empty() && notes.back().what == what && !notes.back().pages.empty()) {
    std::vector<int>& pages = notes.back().pages;
    bool already = false;
    for (int p : pages) already = already || p == page;
    if (!already) {
      pages.push_back(page);
      return;
    }
  }
  notes.push_back({what, {page}});
}

const char* NotificationName(UINT code) {
  switch (code) {
    case UINT(NM_CLICK): return "NM_CLICK";
    case UINT(NM_SETFOCUS): return "NM_SETFOCUS";
    case UINT(NM_KILLFOCUS): return "NM_KILLFOCUS";
    case UINT(NM_CUSTOMDRAW): return "NM_CUSTOMDRAW";
    case UINT(TVN_SELCHANGINGW): return "TVN_SELCHANGINGW";
    case UINT(TVN_SELCHANGEDW): return "TVN_SELCHANGEDW";
    case UINT(TVN_SELCHANGINGA): return "TVN_SELCHANGINGA";
    case UINT(TVN_SELCHANGEDA): return "TVN_SELCHANGEDA";
    case UINT(TVN_ITEMEXPANDINGW): return "TVN_ITEMEXPANDINGW";
    case UINT(TVN_ITEMEXPANDEDW): return "TVN_ITEMEXPANDEDW";
    case UINT(TVN_DELETEITEMW): return "TVN_DELETEITEMW";
    case UINT(TVN_DELETEITEMA): return "TVN_DELETEITEMA";
    case UINT(TVN_GETDISPINFOW): return "TVN_GETDISPINFOW";
  }
  return nullptr;
}

// NoteCall joins calls whose text is equal, so nothing that belongs to one page may go into this
// text.
std::string DescribeNotify(int message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PREFS_SAVED_TAB:
      if (wParam == PREFS_SAVED_TAB_TELL) return "told its current tab, " + std::to_string(lParam) + " (saved-tab exchange)";
      return "saved-tab exchange with wParam " + std::to_string(wParam);
    case WM_INITDIALOG: return "WM_INITDIALOG of the Preferences dialog, its items placed";
    case WM_DESTROY: return "WM_DESTROY of the Preferences dialog";
    case WM_PARENTNOTIFY: return "WM_PARENTNOTIFY: a child window of the Preferences dialog created";
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return "WM_NOTIFY without a header";
      const char* name = NotificationName(header->code);
      // Notification codes are negative numbers held in a UINT, so the cast to int makes them
      // readable: NM_RCLICK, which has no name here, shows as "code -5".
      return "WM_NOTIFY from control " + std::to_string(header->idFrom) + ", " +
             (name ? std::string(name) : "code " + std::to_string(int(header->code)));
    }
  }
  return "message " + std::to_string(message);
}

// The note is made before the call is passed on, so that whatever the callback sets off in turn is
// noted after it.
template <int SLOT>
void __cdecl NotifyThunk(HWND window, int message, WPARAM wParam, LPARAM lParam, int page) {
  const Watched& w = watched[SLOT];
  std::string what = DescribeNotify(message, wParam, lParam);
  // The slot is fixed at compile time and tells whose callback this is; the argument is the
  // framework's claim. Slot 2 called with 5 gets "(page argument 5)", and the callback still
  // receives 5.
  if (page != SLOT) what += " (page argument " + std::to_string(page) + ")";
  // The saved-tab exchange is one page's at a time.
  if (message == PREFS_SAVED_TAB) {
    Note note = {w.label + ": notify callback, " + what, {}};
    if (!TellAtOnce(note)) notes.push_back(note);
  }
  else NoteCall(what, SLOT);
  if (w.notify) w.notify(window, message, wParam, lParam, page);
}

// Here the original runs first, since its answer is part of the note. The note goes to the list
// even while notify calls go among the player's events.
template <int SLOT>
int __cdecl ExpandThunk(int page) {
  const Watched& w = watched[SLOT];
  int answer = w.expand ? w.expand(page) : 1;
  notes.push_back({w.label + ": expand callback for page " + std::to_string(page) + ", answered " +
                       std::to_string(answer) + (answer ? " (expand)" : " (collapse)"),
                   {}});
  return answer;
}

template <int SLOT>
HWND WINAPI CreatorThunk(HINSTANCE instance, LPCWSTR dialogTemplate, HWND parent, DLGPROC proc, LPARAM param) {
  const Watched& w = watched[SLOT];
  HWND made = w.creator ? w.creator(instance, dialogTemplate, parent, proc, param) : nullptr;
  notes.push_back({w.label + ": dialog creator for template " +
                       (IS_INTRESOURCE(dialogTemplate) ? std::to_string(LOWORD(ULONG_PTR(dialogTemplate))) : "by name") +
                       ", entry " + std::to_string(param) + (made ? ", made it" : ", made nothing"),
                   {}});
  return made;
}

// Expands the sequence 0 to 63 into an array whose element i is the routine for slot i. WatchPages
// can then choose by a run-time index, which a template argument cannot be.
template <int... SLOTS>
constexpr std::array<PageNotifyCallback, sizeof...(SLOTS)> NotifyThunks(std::integer_sequence<int, SLOTS...>) {
  return {NotifyThunk<SLOTS>...};
}
template <int... SLOTS>
constexpr std::array<PageExpandCallback, sizeof...(SLOTS)> ExpandThunks(std::integer_sequence<int, SLOTS...>) {
  return {ExpandThunk<SLOTS>...};
}
template <int... SLOTS>
constexpr std::array<TabDialogCreator, sizeof...(SLOTS)> CreatorThunks(std::integer_sequence<int, SLOTS...>) {
  return {CreatorThunk<SLOTS>...};
}
const auto notifyThunks = NotifyThunks(std::make_integer_sequence<int, WATCHED_SLOTS>());
const auto expandThunks = ExpandThunks(std::make_integer_sequence<int, WATCHED_SLOTS>());
const auto creatorThunks = CreatorThunks(std::make_integer_sequence<int, WATCHED_SLOTS>());

// The name as the player reads it: UTF-16 unless it was registered narrow
// (`wideName` -1: as the player holds the page).
std::string NameOfRecord(const PageRecord* record, int wideName = -1) {
  bool wide = wideName != 0;
  if (sim::Host* host = sim::Current(); wideName < 0 && host) {
    int index = host->FindPrefsPage(record);
    if (index >= 0) wide = host->prefsPages[size_t(index)].wide;
  }
  if (wide) {
    wchar_t name[PAGE_NAME_CAPACITY_W];
    CopyMemory(name, record->nameBuffer, sizeof name);
    name[PAGE_NAME_CAPACITY_W - 1] = 0;
    return sim::Narrow(name);
  }
  char name[PAGE_NAME_BUFFER_BYTES];
  CopyMemory(name, record->nameBuffer, sizeof name);
  name[PAGE_NAME_BUFFER_BYTES - 1] = 0;
  return name;
}

// The table hangs as a window property on the first child of the main window, not on the main
// window itself. Null means no such window, no child or no table published.
const PrefsFramework* TableOn(HWND mainWindow) {
  HWND holder = IsWindow(mainWindow) ? GetWindow(mainWindow, GW_CHILD) : nullptr;
  return holder ? static_cast<const PrefsFramework*>(GetPropW(holder, PREFS_TABLE_PROPERTY)) : nullptr;
}

std::string LabelOf(int index, const PageRecord* record, int wideName = -1) {
  return "page " + std::to_string(index) + " \"" + NameOfRecord(record, wideName) + "\" (" +
         ModuleOfAddress(record->tabs ? reinterpret_cast<const void*>(record->tabs)
                                      : reinterpret_cast<const void*>(record->notifyCallback)) +
         ")";
}

// The saved-tab question comes during the registration, before the runner can
// stand in front of the page's callback, and the runner does not ask it again:
// the player never does, and a second question would run the plug-in's answer
// twice, outside the moment the framework refuses a registration in. What the
// framework kept of the answer is read instead, as the page reaches the player
// (the question has been asked by then, and nothing else has touched the tab).
struct KeptAnswer {
  const PageRecord* record;
  int tab;
};
std::vector<KeptAnswer> keptAnswers;
HWND watchedWindow;
HHOOK registrationHook;

void NoteRegistration(const PageRecord* record, bool wide) {
  // A record freed at a teardown may come back at the same address as another page.
  for (size_t i = keptAnswers.size(); i-- > 0;) {
    if (keptAnswers[i].record == record) keptAnswers.erase(keptAnswers.begin() + long(i));
  }
  int tabCount = int(short(HIWORD(record->tabCountAndItemParam)));
  if (!record->notifyCallback || tabCount <= 1) return;
  int tab = int(short(HIWORD(record->tabAndDialogId)));
  keptAnswers.push_back({record, tab});
  const PrefsFramework* table = TableOn(watchedWindow);
  Note note = {LabelOf(table ? table->pageCount : 0, record, wide ? 1 : 0) +
                   ": notify callback, asked for the tab to start with while registering; "
                   "the framework keeps its answer as tab " + std::to_string(tab),
               {}};
  if (!TellAtOnce(note)) notes.push_back(note);
}

LRESULT CALLBACK RegistrationWatch(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPSTRUCT& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent.hwnd == watchedWindow && sent.message == WM_USER && sent.wParam &&
        (sent.lParam == sim::code::ADD_PAGE || sent.lParam == sim::code::ADD_PAGE_NARROW)) {
      NoteRegistration(reinterpret_cast<const PageRecord*>(sent.wParam), sent.lParam == sim::code::ADD_PAGE);
    }
  }
  return CallNextHookEx(registrationHook, code, wParam, lParam);
}

}  // namespace

void WatchRegistrations(HWND mainWindow) {
  watchedWindow = mainWindow;
  if (!registrationHook) {
    registrationHook = SetWindowsHookExW(WH_CALLWNDPROC, RegistrationWatch, nullptr, GetCurrentThreadId());
  }
}

std::string ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  // Without the unchanged-refcount flag each lookup would add a reference to the module, and a
  // plug-in freed later would stay loaded.
  if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCWSTR>(address), &module)) {
    return "no module";
  }
  if (module == GetModuleHandleW(nullptr)) return "the runner";
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring text = path;
  size_t slash = text.find_last_of(L"\\/");
  return sim::Narrow(slash == std::wstring::npos ? text : text.substr(slash + 1));
}

TableView ReadTable(HWND mainWindow) {
  const PrefsFramework* table = TableOn(mainWindow);
  if (!table) return {nullptr, std::string(), 0};
  // The table's owner is told by the module that its addPage routine lies in.
  return {table, ModuleOfAddress(reinterpret_cast<const void*>(table->addPage)), table->pageCount};
}

void WatchPages(HWND mainWindow) {
  const PrefsFramework* table = TableOn(mainWindow);
  if (!table) return;
  // A new table (the old owner's teardown ran, another module published afresh)
  // starts its indexes from 0 again.
  if (table != watchedTable) {
    watchedTable = table;
    watchedCount = 0;
  }
  for (int i = watchedCount; i < table->pageCount && i < WATCHED_SLOTS; ++i) {
    PageRecord* record = table->pages ? table->pages[i] : nullptr;
    Watched& w = watched[i];
    w = Watched();
    w.record = record;
    watchedCount = i + 1;
    if (!record) continue;
    w.label = LabelOf(i, record);
    for (const KeptAnswer& answer : keptAnswers) {
      if (answer.record != record) continue;
      w.asked = true;
      w.kept = answer.tab;
    }
    // Only what the page names is watched: a missing callback stays missing.
    if (record->notifyCallback) {
      w.notify = record->notifyCallback;
      record->notifyCallback = notifyThunks[size_t(i)];
    }
    if (record->expandCallback) {
      w.expand = record->expandCallback;
      record->expandCallback = expandThunks[size_t(i)];
    }
    if (record->dialogCreator) {
      w.creator = record->dialogCreator;
      record->dialogCreator = creatorThunks[size_t(i)];
    }
  }
}

std::string StartingTab(int page, HWND tabControl) {
  if (page < 0 || page >= watchedCount || !watched[page].asked) return std::string();
  LRESULT shown = IsWindow(tabControl) ? SendMessageW(tabControl, TCM_GETCURSEL, 0, 0) : -1;
  std::string tab = shown < 0 ? "no tab selected" : "tab " + std::to_string(shown) + " selected";
  return "it starts on " + tab + " (the framework kept tab " + std::to_string(watched[page].kept) +
         " of its answer to the saved-tab question)";
}

std::string PageLabel(int page) {
  if (page >= 0 && page < watchedCount && !watched[page].label.empty()) return watched[page].label;
  return "page " + std::to_string(page);
}

namespace {
// Labels are looked up here and not when the call was noted, so take the notes before WatchPages
// meets a new table, which gives the slots to other pages. Several pages are named by number
// alone.
std::string Told(const Note& note) {
  if (note.pages.empty()) return note.what;
  if (note.pages.size() == 1) return PageLabel(note.pages[0]) + ": notify callback, " + note.what;
  std::string pages;
  for (int p : note.pages) pages += (pages.empty() ? "" : ", ") + std::to_string(p);
  return "notify callbacks of pages " + pages + ": " + note.what;
}
}  // namespace

std::vector<std::string> TakeCallbacks() {
  std::vector<std::string> taken;
  for (const Note& note : notes) taken.push_back(Told(note));
  notes.clear();
  return taken;
}

// Affects later notify calls only; notes already gathered stay for TakeCallbacks.
void CallsAmongPlayerEvents(bool on) { amongPlayerEvents = on; }

}  // namespace runner
