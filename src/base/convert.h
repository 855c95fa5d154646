// Conversion between UTF-16 and the system's ANSI code page, each into one module
// buffer that the next call of the same routine overwrites.
#pragma once

namespace corvane {

const int CONVERSION_CAPACITY = 1040;

// Values that are no pointer (see IsPointer: 0x10000 or less) are resource
// numbers, not texts: they give "", as do null, empty and unconvertible texts. A
// result that does not fit is cut after the last whole character that does (see
// WholeCharacters), and always terminated.
const char* ToNarrow(const wchar_t* text);
const wchar_t* ToWide(const char* text);

}  // namespace corvane
