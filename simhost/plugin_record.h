// The general-purpose plug-in record, as the player's interface lays it out:
// the simulated player reads it, and the tests' own plug-ins fill it in.
#pragma once
#include <windows.h>

#include <cstddef>

namespace sim {

struct GeneralPurposeRecord {
  int version;
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;
  HINSTANCE instance;
};
static_assert(sizeof(GeneralPurposeRecord) == 28, "seven 32-bit words");
static_assert(offsetof(GeneralPurposeRecord, hostWindow) == 20 && offsetof(GeneralPurposeRecord, instance) == 24,
              "the player's words after the routines");

}  // namespace sim
