// The player's request codes, command ids and message numbers, and the GUIDs of
// its services: the player's protocol, one place for every number a plug-in
// exchanges with it. A plug-in's own name and GUID are its own, not the player's.
#pragma once
#include <windows.h>

// WM_USER requests: lParam carries the code, wParam its argument.
enum HostCode : int {
  HC_GET_VERSION = 0,
  HC_CLEAR_PLAYLIST = 101,
  HC_GET_PLAY_STATE = 104,        // 0 stopped, 3 paused, anything else playing
  HC_GET_PLAY_TIME = 105,         // milliseconds
  HC_JUMP_TO_TIME = 106,          // posted; wParam milliseconds
  HC_SAVE_PLAYLIST = 120,         // wParam 2
  HC_SET_POSITION = 121,          // wParam playlist index
  HC_VOLUME = 122,                // wParam VOLUME_QUERY asks, any other value sets
  HC_GET_LIST_LENGTH = 124,
  HC_GET_LIST_POSITION = 125,
  HC_RESTART = 135,               // never sent: the player's own restart request
  HC_GET_ENTRY_FILE_W = 214,      // wParam index; answer: UTF-16 file name
  HC_GET_SHUFFLE = 250,
  HC_SET_SHUFFLE = 252,           // wParam 1 on, 0 off
  HC_GET_PLAYLIST_WINDOW = 260,   // wParam 1
  HC_FORMAT_TITLE = 298,          // wParam TitleRequest*
  HC_ADD_PAGE_A = 332,
  HC_REMOVE_PAGE = 333,
  HC_GET_INI_FILE_A = 334,
  HC_GET_INI_DIRECTORY_A = 335,
  HC_OPEN_PREFS = 380,
  HC_ENQUEUE_FILE_W = 1100,       // wParam EnqueueRecord*
  HC_RESTART_SAFE_MODE = 1135,    // never sent: the restart in safe mode (from 5.64), a close like HC_RESTART
  HC_FILE_TYPE_FILTER = 1292,     // wParam 1; the caller frees the answer with GlobalFree
  HC_ADD_PAGE_W = 1332,
  HC_GET_INI_FILE_W = 1334,
  HC_GET_INI_DIRECTORY_W = 1335,
  HC_SAVE_PLAYLIST_AND_SETTINGS = 3011,  // wParam 2
  // Sent by the player to its own main window around playback; a subclass sees them.
  HC_PLAYING_FILE = 3003,         // a start: wParam a narrow name in a stack buffer
  HC_PLAYING_FILE_W = 13003,      // right after it: wParam the player's global wide name, changed at the next start
  HC_STOP_PLAYING = 3043,         // after the input closed: wParam StopRecord* (from 5.57)
  HC_GET_SERVICE_MANAGER = 3025,  // 0 or 1 means none
  HC_REGISTER_NAME = 65536,       // wParam name; answer above 0xFFFF
};

// Codes handed out for registered names lie above the player's fixed ones; a
// lower answer to HC_REGISTER_NAME is one of the player's own requests.
const int FIRST_REGISTERED_CODE = 0x10000;

const WPARAM VOLUME_QUERY = (WPARAM)-666;

// Answers of HC_GET_PLAY_STATE; any other answer means playing.
const LRESULT PLAY_STATE_STOPPED = 0;
const LRESULT PLAY_STATE_PAUSED = 3;

// HC_GET_PLAY_TIME's argument: the time in ms, or the length in seconds.
const WPARAM PLAY_TIME_MS = 0;
const WPARAM PLAY_LENGTH_SECONDS = 1;

// What HC_STOP_PLAYING points at.
struct StopRecord {
  int last_time;  // the old file's position in ms; 0 at the end of a file
  int fullstop;   // STOP_AT_END_ADVANCING or STOP_AT_END_OF_LIST at a file's end
};
static_assert(sizeof(StopRecord) == 8, "two 32-bit words");
const int STOP_AT_END_ADVANCING = 1;
const int STOP_AT_END_OF_LIST = 2;

// Posted by the input plug-in to the main window at the end of a file.
const UINT WM_WA_MPEG_EOF = WM_USER + 2;

// Host versions that change the interface.
const DWORD HOST_VERSION_UNKNOWN = 0xFFFFFFFF;
const DWORD HOST_VERSION_OLDEST = 0x5050;     // 5.5
const DWORD HOST_VERSION_WIDE_NAMES = 0x5053;
const DWORD HOST_VERSION_WIDE_INI = 0x5058;
// The stop record (HC_STOP_PLAYING) came with 5.57.
const DWORD HOST_VERSION_STOP_RECORD = 0x5057;
// The restart in safe mode came with 5.64; before, the code is no request.
const DWORD HOST_VERSION_SAFE_MODE_RESTART = 0x5064;
// The media library's item record gained a text pointer after the title in the
// 5.66 release (0x5066 is 5.66 and 5.666 alike); up to 5.64 it had none, and 5.65
// is not known either way.
const DWORD HOST_VERSION_LAST_CLASSIC_ITEMS = 0x5064;
const DWORD HOST_VERSION_FIRST_EXTENDED_ITEMS = 0x5066;
// The add-entry record gained the same pointer somewhere after 5.666 and by 5.9;
// the releases between are not known either way.
const DWORD HOST_VERSION_LAST_CLASSIC_ENTRIES = 0x5066;
const DWORD HOST_VERSION_FIRST_EXTENDED_ENTRIES = 0x5090;

// WM_COMMAND ids (wParam; lParam 0).
enum HostCommand : int {
  CMD_PREVIOUS = 40044,
  CMD_PLAY = 40045,
  CMD_PAUSE = 40046,
  CMD_STOP = 40047,
  CMD_NEXT = 40048,
  CMD_START_OF_LIST = 40154,
  CMD_RANDOMISE_LIST = 40212,    // to the playlist window
};

// The media library's own request: message MLM_REQUEST, wParam LibraryQuery*, lParam the code.
const UINT MLM_REQUEST = 0x1400;
const LPARAM ML_RUN_QUERY = 0x1700;
const LPARAM ML_FREE_QUERY = 0x1705;

// The media library's name, registered through HC_REGISTER_NAME. The player
// reads registered names as narrow text and compares them without case.
#define LIBRARY_LOOKUP_NAME "LibraryGetWnd"

// Service-object codes (the first argument of the dispatch method).
enum ServiceCode : int {
  SVC_GET_FACTORY = 50,          // service manager: GUID -> factory
  SVC_GET_INTERFACE = 300,       // factory: 1 -> interface
  LANG_STRING_A = 10,
  LANG_STRING_W = 11,
  LANG_START = 30,               // -> instance of the localised resources
  LANG_CREATE_DIALOG_W = 53,
};

// {30AED4E5-EF10-4277-8D49-27AB5570E891}
const GUID LangServiceGuid = {0x30AED4E5, 0xEF10, 0x4277, {0x8D, 0x49, 0x27, 0xAB, 0x55, 0x70, 0xE8, 0x91}};
