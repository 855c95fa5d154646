#include "demo.h"

// The settings scenario: the file the plug-in chose and the keys written at close.
void demo::Settings(const std::wstring&) {}
