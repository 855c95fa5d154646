#include <windows.h>

// The loader lock is held here: nothing but turning off thread notifications.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  DisableThreadLibraryCalls(instance);
  return TRUE;
}
