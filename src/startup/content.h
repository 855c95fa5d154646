// Fixed content loaded into the player's playlist at start, and the player's
// records for adding an entry and formatting its title.
#pragma once
#include <windows.h>
#include <stddef.h>

// Argument of HC_ENQUEUE_FILE_W. The player copies both strings during the request.
struct EnqueueRecord {
  const wchar_t* file;   // file or playlist path
  const wchar_t* title;  // display title, or null
  int length;            // handed on as it came; 0 for a plain path
};
static_assert(sizeof(EnqueueRecord) == 12, "enqueue record is three 32-bit words");
static_assert(offsetof(EnqueueRecord, file) == 0, "");
static_assert(offsetof(EnqueueRecord, title) == 4, "");
static_assert(offsetof(EnqueueRecord, length) == 8, "");

// Argument of HC_FORMAT_TITLE. Only the fields set here are ours; the zero ones
// mean something to the player that we do not use.
struct TitleRequest {
  const wchar_t* file;
  int reserved4;
  void* reserved8;
  const wchar_t* fileAgain;
  wchar_t* out;
  int outCapacity;  // characters, terminator included
  void* reserved24;
  void* reserved28;
};
static_assert(sizeof(TitleRequest) == 32, "title request is eight 32-bit words");
static_assert(offsetof(TitleRequest, file) == 0, "");
static_assert(offsetof(TitleRequest, reserved4) == 4, "");
static_assert(offsetof(TitleRequest, reserved8) == 8, "");
static_assert(offsetof(TitleRequest, fileAgain) == 12, "");
static_assert(offsetof(TitleRequest, out) == 16, "");
static_assert(offsetof(TitleRequest, outCapacity) == 20, "");
static_assert(offsetof(TitleRequest, reserved24) == 24, "");
static_assert(offsetof(TitleRequest, reserved28) == 28, "");

const size_t TITLE_BUFFER_CAPACITY = 2048;

// Clears the playlist, then adds the file_load content: nothing for an empty
// text, a media-library query for "?...", else the text as one path.
void LoadStartupContent(void);

// The player's title for `file`, or null when it wrote none. The one buffer is
// overwritten by the next call.
const wchar_t* FormatEntryTitle(const wchar_t* file);
