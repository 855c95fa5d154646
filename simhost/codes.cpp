// The player's codes in words, for its log and for the tests' tables.
#include "codes.h"

#include <cstddef>

namespace sim {
namespace {

using namespace code;
using namespace command;

// One row of a lookup table. The words are string literals that last as long as the program, so
// callers may keep the pointer and must not free it.
struct CodeName {
  long code;
  const char* name;
};

const CodeName REQUEST_NAMES[] = {
    {GET_VERSION, "get version"},
    {CLEAR_PLAYLIST, "clear playlist"},
    {GET_PLAY_STATE, "get play state"},
    {GET_PLAY_TIME, "get play time"},
    {JUMP_TO_TIME, "jump to time"},
    {SAVE_PLAYLIST, "save playlist"},
    {SET_LIST_POSITION, "set playlist position"},
    {VOLUME, "volume"},
    {GET_LIST_LENGTH, "get playlist length"},
    {GET_LIST_POSITION, "get playlist position"},
    {FILE_ENDED, "file ended"},
    {PREVIOUS_QUESTION, "previous entry?"},
    {MISC_NOTICE, "misc notice"},
    {CLEAR_PLAYLIST_HANDED_OVER, "clear playlist (handed over)"},
    {START_HANDED_OVER, "start playing (handed over)"},
    {LIST_CHANGED, "playlist changed"},
    {RESTART_PLAYER, "restart"},
    {RESTART_SAFE_MODE, "restart in safe mode"},
    {GET_ENTRY_FILE_NARROW, "get entry's file (narrow)"},
    {GET_ENTRY_FILE, "get entry's file"},
    {GET_SHUFFLE, "get shuffle"},
    {SET_SHUFFLE, "set shuffle"},
    {GET_PLAYLIST_WINDOW, "get playlist window"},
    {FORMAT_TITLE, "format title"},
    {ADD_PAGE_NARROW, "add Preferences page (narrow name)"},
    {REMOVE_PAGE, "remove Preferences page"},
    {UPDATE_PAGE_NARROW, "update Preferences page (narrow name)"},
    {GET_INI_FILE_NARROW, "get INI file (narrow)"},
    {GET_INI_FOLDER_NARROW, "get INI folder (narrow)"},
    {OPEN_PREFS_AT_PAGE, "open Preferences at page"},
    {ADD_ENTRY, "add entry"},
    {GET_FILE_TYPE_FILTER, "get file-type filter"},
    {ADD_PAGE, "add Preferences page"},
    {UPDATE_PAGE, "update Preferences page"},
    {GET_INI_FILE, "get INI file"},
    {GET_INI_FOLDER, "get INI folder"},
    {PLAYING_FILE_NARROW, "playing file (narrow)"},
    {ALLOW_PLAY_TRACKING, "allow play tracking"},
    {HOOK_OK_TO_QUIT, "ok to quit?"},
    {SAVE_PLAYLIST_AND_SETTINGS, "save playlist and settings"},
    {GET_SERVICE_MANAGER, "get service manager"},
    {GET_PLAYING_FILE, "get playing file"},
    {STOPPED_PLAYING, "stopped playing"},
    {PLAYING_FILE, "playing file"},
    {REGISTER_NAME, "register name"},
};

// Kept apart from the request codes because the ids travel in another message: 40045 is "play" to
// CommandName and null to RequestName.
const CodeName COMMAND_NAMES[] = {
    {PREVIOUS_ENTRY, "previous entry"},
    {PLAY, "play"},
    {PAUSE, "pause"},
    {STOP, "stop"},
    {NEXT_ENTRY, "next entry"},
    {START_OF_LIST, "start of list"},
    {RANDOMISE_LIST, "randomise list"},
};

const CodeName LIBRARY_NAMES[] = {
    {library::RUN_QUERY, "run query"},
    {library::FREE_QUERY, "free query"},
};

// Taking the array by reference lets N come from the table itself, so a new row needs no count
// changed. The scan returns the first match; a repeated code would show its earlier words.
template <size_t N>
const char* NameIn(const CodeName (&names)[N], long code) {
  for (const CodeName& entry : names) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

}  // namespace

const char* RequestName(long code) { return NameIn(REQUEST_NAMES, code); }
const char* CommandName(long command) { return NameIn(COMMAND_NAMES, command); }
const char* LibraryRequestName(long request) { return NameIn(LIBRARY_NAMES, request); }
// Not null for any state, unlike the lookups above: 0 gives "stopped", 3 "paused", and 1 or an
// unlisted 2 "playing".
const char* PlayStateName(long state) {
  return state == play_state::STOPPED ? "stopped" : state == play_state::PAUSED ? "paused" : "playing";
}

}  // namespace sim
