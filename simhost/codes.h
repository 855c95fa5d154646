// The player's request codes, command ids and the media library's messages, as
// the player knows them. Written on the player's side and never taken from the
// plug-in's own list, so that the simulated player stays a check of the plug-in:
// a wrong number on either side shows as a request the player does not know.
#pragma once
#include <windows.h>

namespace sim {

// WM_USER to the main window: lParam the code, wParam its argument.
namespace code {
enum Code : long {
  GET_VERSION = 0,
  CLEAR_PLAYLIST = 101,
  GET_PLAY_STATE = 104,        // answers a play_state::State
  GET_PLAY_TIME = 105,         // wParam 0: ms into the entry; 1: the entry's length in seconds
  JUMP_TO_TIME = 106,          // wParam ms
  SAVE_PLAYLIST = 120,
  SET_LIST_POSITION = 121,     // wParam the index
  VOLUME = 122,                // wParam ASK_VOLUME asks, any other value sets
  GET_LIST_LENGTH = 124,
  GET_LIST_POSITION = 125,
  FILE_ENDED = 636,            // the player's own next-entry question, wParam 0: at a file's end and
                               // for Next; its own answer -1 is "as usual", any other n plays entry n
  PREVIOUS_QUESTION = 637,     // the same for Previous
  MISC_NOTICE = 603,           // the player's own, always posted: wParam a misc_notice::Kind
  RESTART_PLAYER = 135,        // the player's own; a plug-in only watches it
  RESTART_SAFE_MODE = 1135,    // the same in safe mode, from 5.64; unhandled before
  GET_ENTRY_FILE_NARROW = 211, // wParam the index; answer in the ANSI code page
  GET_ENTRY_FILE = 214,        // wParam the index; answer UTF-16
  GET_SHUFFLE = 250,
  SET_SHUFFLE = 252,           // wParam 1 on, 0 off
  GET_PLAYLIST_WINDOW = 260,   // wParam 1
  FORMAT_TITLE = 298,          // wParam the 32-byte title request
  ADD_PAGE_NARROW = 332,       // wParam a page record, its name in the ANSI code page
  REMOVE_PAGE = 333,
  UPDATE_PAGE_NARROW = 342,    // wParam a registered page record, its name in the ANSI code page
  GET_INI_FILE_NARROW = 334,
  GET_INI_FOLDER_NARROW = 335,
  OPEN_PREFS_AT_PAGE = 380,
  ADD_ENTRY = 1100,            // wParam the entry record, 12 or 16 bytes by release; also the
                               // dwData of a file handed over with WM_COPYDATA
  CLEAR_PLAYLIST_HANDED_OVER = 1101,  // from a second start of the player: the list is cleared
  START_HANDED_OVER = 1102,    // from a second start of the player: position 0 started
  GET_FILE_TYPE_FILTER = 1292, // wParam 1
  ADD_PAGE = 1332,             // as ADD_PAGE_NARROW with a UTF-16 name
  UPDATE_PAGE = 1342,          // as UPDATE_PAGE_NARROW with a UTF-16 name
  GET_INI_FILE = 1334,         // from 5.58; unhandled before
  GET_INI_FOLDER = 1335,
  LIST_CHANGED = 3002,         // the player's own: sent at each change of the list
  PLAYING_FILE_NARROW = 3003,  // the player's own: a start, wParam the name in a stack buffer
  ALLOW_PLAY_TRACKING = 3007,  // wParam 0: no start notices
  HOOK_OK_TO_QUIT = 3010,      // the player asks its main window before it quits; 0 vetoes
  SAVE_PLAYLIST_AND_SETTINGS = 3011,
  GET_SERVICE_MANAGER = 3025,
  GET_PLAYING_FILE = 3031,     // the player's global wide name of the file it plays
  STOPPED_PLAYING = 3043,      // the player's own, from 5.57: wParam a StopRecord
  PLAYING_FILE = 13003,        // the player's own: a start, wParam its global wide name
  REGISTER_NAME = 65536,       // wParam the name, narrow; answer a code of its own
};
const long ASK_VOLUME = -666;
// The first code handed out for a registered name.
const long FIRST_REGISTERED = 0x10001;
// The first release that sends STOPPED_PLAYING.
const unsigned long FIRST_STOP_NOTICE = 0x5057;
}  // namespace code

// What STOPPED_PLAYING points at: the old file's time in ms, or 0 at a file's
// end; fullstop 1 when the list moves on after that end, 2 when it ended there.
struct StopRecord {
  int lastTimeMs;
  int fullstop;
};
static_assert(sizeof(StopRecord) == 8, "two 32-bit words");

// Posted by the input to the main window when its file has played to its end,
// or when it failed to open one.
const unsigned END_OF_FILE_MESSAGE = WM_USER + 2;

// What a MISC_NOTICE tells: the title, the volume, the status (at the end of a
// start and after a stop), a pause and an un-pause.
namespace misc_notice {
enum Kind : int {
  TITLE = 0,
  VOLUME = 1,
  STATUS = 2,
  PAUSED = 7,
  UNPAUSED = 8,
};
}  // namespace misc_notice

// The answers to GET_PLAY_STATE.
namespace play_state {
enum State : int {
  STOPPED = 0,
  PLAYING = 1,
  PAUSED = 3,
};
}  // namespace play_state

// WM_COMMAND ids: wParam the id, lParam 0.
namespace command {
enum Command : long {
  PREVIOUS_ENTRY = 40044,
  PLAY = 40045,            // resumes when paused, starts the current entry when stopped
  PAUSE = 40046,           // toggles
  STOP = 40047,
  NEXT_ENTRY = 40048,      // a random one with shuffle on
  START_OF_LIST = 40154,   // with shuffle on the player picks a random entry
  RANDOMISE_LIST = 40212,  // to the playlist window
};
}  // namespace command

// The media library's window takes this message: wParam the query record,
// lParam one of the requests below.
namespace library {
const unsigned REQUEST_MESSAGE = 0x1400;
enum Request : long {
  RUN_QUERY = 0x1700,
  FREE_QUERY = 0x1705,
};
}  // namespace library

// The first argument of a service object's dispatch method.
namespace service {
enum Method : int {
  FIND_SERVICE = 50,              // service manager: the factory of a GUID
  GET_INTERFACE = 300,            // factory: argument 1, the service itself
  NARROW_STRING = 10,             // language service: a string in the ANSI code page
  STRING = 11,                    // the same in UTF-16, into a buffer or its own storage
  START_LANGUAGE_SUPPORT = 30,    // the module of the localised resources
  CREATE_LOCALISED_DIALOG = 53,
};
}  // namespace service

// What a code, a command or a library request asks for, in words; null for
// one the player does not know.
const char* RequestName(long code);
const char* CommandName(long command);
const char* LibraryRequestName(long request);
// The answer to GET_PLAY_STATE in words; any other answer is playing.
const char* PlayStateName(long state);

}  // namespace sim
