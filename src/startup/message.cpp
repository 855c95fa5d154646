#include "message.h"

#include "base/host_codes.h"
#include "host/requests.h"

namespace {
int startupMessage = -1;

// Codes handed out for names lie above the player's fixed ones; a lower answer
// is one of the player's own requests (0 asks its version), never ours.
const int LOWEST_REGISTERED_CODE = 0x10000;
}  // namespace

void RegisterStartupMessage(void) {
  startupMessage = int(AskHost(HC_REGISTER_NAME, reinterpret_cast<WPARAM>(STARTUP_MESSAGE_NAME)));
}

int StartupMessage(void) { return startupMessage; }

bool HasStartupMessage(void) { return startupMessage >= LOWEST_REGISTERED_CODE; }

bool IsStartupMessage(UINT message, LPARAM lParam) {
  return message == WM_USER && HasStartupMessage() && lParam == startupMessage;
}
