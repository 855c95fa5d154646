#include "message.h"

#include "base/host_codes.h"
#include "host/requests.h"

namespace {
int startupMessage = -1;
}  // namespace

void RegisterStartupMessage(void) {
  startupMessage = int(AskHost(HC_REGISTER_NAME, reinterpret_cast<WPARAM>(STARTUP_MESSAGE_NAME)));
}

int StartupMessage(void) { return startupMessage; }
