// A general-purpose plug-in that faults where its file name says: "null_in_init"
// writes through a null pointer in its initialisation, "null_in_config" in its
// configuration, "overflow_in_config" recurses until the stack is gone, and
// "null_in_quit" faults in its quit. One build plays every crash of the
// runner's tests.
#include <windows.h>

#include <cstring>

namespace {
struct PluginRecord {
  int version;
  const char* description;
  int (*init)(void);
  void (*config)(void);
  void (*quit)(void);
  HWND hostWindow;
  HINSTANCE instance;
};

int Init(void);
void Config(void);
void Quit(void);
PluginRecord record = {0x10, "A plug-in that crashes", Init, Config, Quit, nullptr, nullptr};

bool NameHolds(const char* part) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(record.instance, path, MAX_PATH);
  CharLowerA(path);
  return std::strstr(path, part) != nullptr;
}

// The null comes from a call, so the compiler cannot see it and drop the write.
void WriteThroughNull(void) {
  volatile int* nowhere = reinterpret_cast<volatile int*>(GetModuleHandleA("no such module"));
  *nowhere = 1;
}

// Each frame keeps a buffer the compiler cannot drop, so the stack runs out.
int Recurse(int depth) {
  volatile char frame[512];
  frame[depth % 512] = char(depth);
  return Recurse(depth + 1) + frame[0];
}

int Init(void) {
  if (NameHolds("null_in_init")) WriteThroughNull();
  return 0;
}
void Config(void) {
  if (NameHolds("null_in_config")) WriteThroughNull();
  if (NameHolds("overflow_in_config")) Recurse(0);
}
void Quit(void) {
  if (NameHolds("null_in_quit")) WriteThroughNull();
}
}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) { return &record; }
