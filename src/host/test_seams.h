// What only tests read of the host module's data. Besides tests, only the file
// that defines a routine here includes this header.
#pragma once
#include "services.h"

// The language service found at start, or null.
ServiceObject* LangService(void);
