// Another process that holds a DLL loaded, as a running player holds its
// plug-ins, until it is told to finish. Arguments: the ready and done events of
// the test's helper protocol, and the DLL. Exit code 0 when it held the DLL, 2
// when it could not load it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  HMODULE dll = LoadLibraryW(argv[3]);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
  if (!dll || !ready || !done) return 2;
  SetEvent(ready);
  WaitForSingleObject(done, 120000);
  FreeLibrary(dll);
  return 0;
}
