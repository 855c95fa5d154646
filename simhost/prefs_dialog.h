// What the player's Preferences dialog holds and shows: the pages plug-ins
// register, the page dialogs it creates for them and its tree of items.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>

namespace sim {

// A page a plug-in registered (codes ADD_PAGE_NARROW and ADD_PAGE). The player
// keeps the record itself and its first 28 bytes are its concern: the plug-in's
// four words, then three host words in the published order: `where`, which it
// reads, then `id` and `next`, which it writes.
const size_t PAGE_RECORD_BYTES = 28;
struct PageRecordWords {
  HINSTANCE instance;
  int dialogId;
  DLGPROC dialogProc;
  const void* name;
  INT_PTR where;  // read: where the page's item goes (PlaceOfWord)
  INT_PTR id;     // written: the page's tree item parameter, at each building of the tree
  INT_PTR next;   // written: 1 for a UTF-16 name (ADD_PAGE), 0 for ADD_PAGE_NARROW, again at each update
};
static_assert(sizeof(PageRecordWords) == PAGE_RECORD_BYTES, "the player's part of the record");
static_assert(offsetof(PageRecordWords, where) == 16, "");
static_assert(offsetof(PageRecordWords, id) == 20, "");
static_assert(offsetof(PageRecordWords, next) == 24, "");

// Where the player puts a page's item by its place word, in words ("under
// General Preferences", "under page 2", "not shown"), as its tree is built.
class Host;
std::string PlaceOfWord(const Host& host, INT_PTR where);

const int FIRST_PAGE_PARAMETER = 60;  // tree item parameters below belong to the player's own items
struct PrefsPage {
  const void* record;  // stays at its address until removed (code REMOVE_PAGE)
  bool wide;           // code ADD_PAGE: the name is UTF-16, else in the ANSI code page
  // FIRST_PAGE_PARAMETER + its place in registration order, each time the tree
  // is built; one added to an open tree takes one past every parameter in use.
  int parameter;
  HTREEITEM item;      // as inserted while the dialog is open, else 0
};

// One page dialog the player created, as it handed it over.
struct PageShown {
  HINSTANCE instance;
  int dialogId;                   // the template id passed (low 16 bits of the record's)
  DLGPROC dialogProc;
  HWND parent;                    // the Preferences dialog
  BYTE seen[PAGE_RECORD_BYTES];   // the record's first 28 bytes at the creation
  const void* creationParameter;  // the record itself
  int parameter;                  // the page's tree item parameter
  HWND window;                    // what CreateDialogParamW returned last
  // Where the template was found: the record's instance (the player's own
  // module for a null one), a loaded module of the instance's base name +
  // ".dll", or the player's own module with its failure page.
  HINSTANCE createdFrom;
  bool failurePage;
};

// An item of the Preferences tree as read back from the tree view.
struct PrefsTreeItem {
  HTREEITEM item;
  HTREEITEM parent;  // 0 for a root item
  int depth;         // 0 for a root item
  LPARAM parameter;
  std::wstring text;
};

// A click on a tab of a tab control, as the user makes it: the control selects
// the tab and notifies its parent.
void ClickTab(HWND tabControl, int tab);

}  // namespace sim
