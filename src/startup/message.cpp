/*
 * Keeps the code the player registers for the plug-in, used both to post its steps and to
 * recognise them.
 */
#include "message.h"

#include "base/host_codes.h"
#include "host/identity.h"
#include "host/requests.h"

namespace {
int startupMessage = -1;
}  // namespace

void RegisterStartupMessage(void) {
  startupMessage = int(AskHost(HC_REGISTER_NAME, reinterpret_cast<WPARAM>(STARTUP_MESSAGE_NAME)));
}

int StartupMessage(void) { return startupMessage; }

bool HasStartupMessage(void) { return startupMessage >= FIRST_REGISTERED_CODE; }

bool IsStartupMessage(UINT message, LPARAM lParam) {
  // Without the range check, an lParam of -1 would match before registration.
  return message == WM_USER && HasStartupMessage() && lParam == startupMessage;
}
