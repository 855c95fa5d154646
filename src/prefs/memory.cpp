#include "framework.h"

namespace corvane {

void* PrefsAlloc(size_t bytes) { return LocalAlloc(LPTR, bytes); }

void* PrefsRealloc(void* block, size_t bytes) {
  if (!block) return PrefsAlloc(bytes);
  // Without LMEM_MOVEABLE a fixed block could grow only in place.
  return LocalReAlloc(block, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT);
}

void PrefsFree(void* block) {
  if (block) LocalFree(block);
}

}  // namespace corvane
