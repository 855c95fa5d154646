// Replacing a module's imports of named routines: its import address table slots
// are overwritten with replacements and the routines they held are kept.
#pragma once
#include <windows.h>

namespace corvane {

struct ImportHookRow {
  const char* importName;  // null ends the rows
  void* replacement;
  void* previous;          // what the slot held when it was patched; 0 until then
};
static_assert(sizeof(ImportHookRow) == 12, "a row is three words");

struct ImportHookTable {
  const char* moduleName;  // the imported module, compared without regard to case
  ImportHookRow* rows;
  int unrestored;          // slots the last unpatch could not give back
};

// Patches every import of `moduleName` in the image at `base` whose name matches
// a row. True when the import directory was scanned; false for a null table or
// base, headers that are not valid, or no import directory.
bool PatchImports(ImportHookTable* table, const void* base);
// Gives each slot that still holds a row's replacement its `previous` routine
// back. A slot that holds someone else's routine over ours, or still holds ours
// in memory that cannot be made writable, is counted in `unrestored`.
bool UnpatchImports(ImportHookTable* table, const void* base);

}  // namespace corvane
