#include "demo.h"

// The restore scenario: a start that plays, a close mid-entry, a start that restores.
void demo::Restore(const std::wstring&) {}
