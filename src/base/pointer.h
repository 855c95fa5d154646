// Values that stand where either a pointer or a small number may: a name that is
// a text or a resource number, an answer of the player's that is a block or a code.
#pragma once
#include <windows.h>

namespace corvane {

// Nothing below 0x10000 is a pointer: the first 64 KiB of an address space are
// never mapped. 0x10000 itself is taken for a number as well: it is the lowest
// address that can be mapped at all, and no text or heap block handed over
// starts right there.
inline bool IsPointer(ULONG_PTR value) { return value > 0x10000; }

}  // namespace corvane
