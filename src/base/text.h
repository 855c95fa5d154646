// Bounded text operations on fixed buffers. Every routine takes the buffer's
// capacity in characters, terminator included; the result is always terminated
// and cut when it does not fit. A capacity of 0 writes nothing.
//
// Every cut, here and in the code-page conversions, is made by WholeCharacters:
// a cut text never ends on half a character: the first unit of a surrogate pair
// without its second or a lead byte of the ANSI code page without its trail byte.
#pragma once
#include <stddef.h>

namespace corvane {

// The length of the longest prefix of `text` that holds at most `limit` units
// (UTF-16 units, or bytes) and ends on a whole character. It stops early at the
// terminator: a text that ends within the limit is not cut, and is returned as it
// is. Nothing from text[limit] on is read, so a first half in the last place
// counts as cut.
size_t WholeCharacters(const wchar_t* text, size_t limit);
size_t WholeCharacters(const char* text, size_t limit);

// Copies src (null counts as empty) into dst; returns the length written.
size_t TextCopy(wchar_t* dst, size_t capacity, const wchar_t* src);
size_t TextCopy(char* dst, size_t capacity, const char* src);

// Appends src to the text already in dst.
size_t TextAppend(wchar_t* dst, size_t capacity, const wchar_t* src);

// Fills dst from a template that may come from outside (a language pack): each
// "%s" takes the next argument in order (a missing or null one gives empty text,
// extra ones are dropped); every other character, "%" sequences included, is
// copied as it stands. Nothing is ever interpreted as a printf format.
size_t FormatTemplate(wchar_t* dst, size_t capacity, const wchar_t* tmpl,
                      const wchar_t* const* args, size_t argCount);
size_t FormatTemplate(char* dst, size_t capacity, const char* tmpl,
                      const char* const* args, size_t argCount);

// Decimal text of a signed 32-bit value ("%d" form): a sign, ten digits and the terminator.
const size_t NUMBER_CAPACITY = 12;
void FormatDecimal(wchar_t* dst, size_t capacity, int value);

// Optional leading white space, an optional sign, then digits up to the first
// non-digit; no digits gives 0. Values beyond the 32-bit range saturate.
int ParseDecimal(const wchar_t* text);

// The first unit of a surrogate pair.
inline bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Case-insensitive comparison of ASCII letters; other characters must match exactly.
bool TextEqualsNoCase(const wchar_t* a, const wchar_t* b);

}  // namespace corvane
