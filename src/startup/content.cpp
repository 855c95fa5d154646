#include "content.h"

#include "base/host_codes.h"
#include "entry.h"
#include "host/requests.h"
#include "library.h"
#include "state/settings.h"

void LoadStartupContent(void) {
  // Cleared even for an empty text: the player then starts with an empty list.
  AskHost(HC_CLEAR_PLAYLIST, 0);
  const wchar_t* text = Settings().file_load;
  if (!text[0]) return;
  if (text[0] == L'?') {
    RunLibraryQuery(text);
    return;
  }
  AddPlaylistEntry(text, nullptr, 0);
}
