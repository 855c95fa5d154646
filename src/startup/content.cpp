#include "content.h"

#include "base/host_codes.h"
#include "host/requests.h"
#include "library.h"
#include "state/settings.h"

namespace {
wchar_t titleBuffer[TITLE_BUFFER_CAPACITY];
}  // namespace

void LoadStartupContent(void) {
  // Cleared even for an empty text: the player then starts with an empty list.
  AskHost(HC_CLEAR_PLAYLIST, 0);
  const wchar_t* text = Settings().file_load;
  if (!text[0]) return;
  if (text[0] == L'?') {
    RunLibraryQuery(text);
    return;
  }
  EnqueueRecord entry = {text, nullptr, 0};
  AskHost(HC_ENQUEUE_FILE_W, reinterpret_cast<WPARAM>(&entry));
}

const wchar_t* FormatEntryTitle(const wchar_t* file) {
  titleBuffer[0] = 0;
  TitleRequest request = {file, 0, nullptr, file, titleBuffer, int(TITLE_BUFFER_CAPACITY), nullptr, nullptr};
  AskHost(HC_FORMAT_TITLE, reinterpret_cast<WPARAM>(&request));
  // The player is trusted with the capacity, not with the terminator.
  titleBuffer[TITLE_BUFFER_CAPACITY - 1] = 0;
  return titleBuffer[0] ? titleBuffer : nullptr;
}
