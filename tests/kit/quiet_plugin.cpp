// A general-purpose plug-in that registers nothing. Its initialisation answers 1
// (not loaded) when its file name holds "refusing", 0 otherwise, so that one
// build plays both a plug-in the player unloads at once and one without a page.
#include <windows.h>

#include "plugin_record.h"

namespace {
using PluginRecord = sim::GeneralPurposeRecord;

int Init(void);
void Nothing(void) {}
PluginRecord record = {0x10, "A plug-in without pages", Init, Nothing, Nothing, nullptr, nullptr};

int Init(void) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(record.instance, path, MAX_PATH);
  CharLowerA(path);
  return strstr(path, "refusing") ? 1 : 0;
}
}  // namespace

extern "C" __declspec(dllexport) PluginRecord* winampGetGeneralPurposePlugin(void) { return &record; }
