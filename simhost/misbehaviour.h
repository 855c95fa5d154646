// Every way the simulated player can misbehave where the plug-in must not trust
// it, in one record. All are off by default; each is read when the request it
// bends arrives, so a test may set it before or after the player starts.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>

namespace sim {

struct Misbehaviour {
  // Code GET_SERVICE_MANAGER answers serviceManagerAnswer instead of the
  // manager (0 or 1 mean none).
  bool overrideServiceManager = false;
  INT_PTR serviceManagerAnswer = 0;
  // Service codes (50, 300, 10, 11, 30, 53) the objects do not handle.
  std::set<int> unhandledServiceCodes;
  // A string asked for with a buffer fills the whole buffer, with no
  // terminator when the text is as long or longer.
  bool languageUnterminated = false;
  // A string asked for with a buffer is answered from the service's own
  // storage instead, one place that every answer replaces.
  bool languageOwnStorage = false;

  // Code REGISTER_NAME answers this for the name, registering nothing.
  std::map<std::string, int> registrationAnswers;
  // The INI path codes (334, 335, 1334, 1335) answer this text instead.
  std::map<int, std::wstring> pathAnswers;
  // A code answers this before anything else.
  std::map<int, LRESULT> numberAnswers;
  // Code FORMAT_TITLE fills the whole buffer with no terminator.
  bool titleUnterminated = false;
  // How code GET_FILE_TYPE_FILTER hands out its list: a fresh block as the
  // player does; a pointer to its own static copy, which is nobody's to free;
  // or a fresh block whose one terminator is its last unit, so that no empty
  // text ends the list inside it.
  enum class FilterList { Fresh, Static, OneTerminator };
  FilterList fileTypeFilter = FilterList::Fresh;

  struct Library {
    int lookupCode = 0;        // non-zero: REGISTER_NAME answers this for "LibraryGetWnd"
    LRESULT lookupAnswer = 0;  // non-zero: the lookup code answers this instead of the library's window
    LRESULT runAnswer = 1;     // what a run request answers
    bool nullItems = false;    // a run fills a null item pointer (with the count)
    bool overrideCount = false;
    int count = 0;             // reported instead of the number of results
  } library;

  // The parameter of a registered page the player leaves out of its tree; -1 none.
  LPARAM prefsLeaveOut = -1;
  // The player writes no record's id word as it builds its tree.
  bool prefsWritesNoIds = false;
  // Code REMOVE_PAGE deletes only the page's tree item: its page dialog, when
  // shown, stays.
  bool prefsRemoveKeepsPage = false;
};

}  // namespace sim
