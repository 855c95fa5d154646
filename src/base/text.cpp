#include "text.h"

#include <limits.h>
#include <windows.h>

namespace corvane {

namespace {

// Ends the text at `at`; when `cut`, first back to the last whole character.
template <typename Ch>
size_t Terminate(Ch* dst, size_t at, bool cut) {
  if (cut) at = WholeCharacters(dst, at);
  dst[at] = 0;
  return at;
}

template <typename Ch>
size_t CopyAt(Ch* dst, size_t capacity, size_t at, const Ch* src) {
  if (capacity == 0) return 0;
  if (at >= capacity) at = capacity - 1;
  if (src) {
    while (*src && at + 1 < capacity) dst[at++] = *src++;
  }
  return Terminate(dst, at, src && *src);
}

template <typename Ch>
size_t Length(const Ch* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

template <typename Ch>
size_t Format(Ch* dst, size_t capacity, const Ch* tmpl, const Ch* const* args, size_t argCount) {
  if (capacity == 0) return 0;
  dst[0] = 0;
  if (!tmpl) return 0;
  size_t at = 0;
  size_t next = 0;
  for (const Ch* p = tmpl; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      const Ch* arg = next < argCount ? args[next] : nullptr;
      ++next;
      ++p;
      if (!arg) continue;
      while (*arg && at + 1 < capacity) dst[at++] = *arg++;
      if (*arg) return Terminate(dst, at, true);
      continue;
    }
    if (at + 1 >= capacity) return Terminate(dst, at, true);
    dst[at++] = *p;
  }
  dst[at] = 0;
  return at;
}

bool IsSpace(wchar_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

wchar_t FoldAscii(wchar_t c) { return (c >= 'A' && c <= 'Z') ? wchar_t(c - 'A' + 'a') : c; }

}  // namespace

size_t WholeCharacters(const wchar_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  // At the limit the text goes on: a first half there has its second beyond.
  return length == limit && length > 0 && IsHighSurrogate(text[length - 1]) ? length - 1 : length;
}

size_t WholeCharacters(const char* text, size_t limit) {
  size_t whole = 0;
  while (whole < limit && text[whole]) {
    if (!IsDBCSLeadByte(BYTE(text[whole]))) {
      ++whole;
      continue;
    }
    // A lead byte in the last place has its trail byte beyond the limit. One
    // the text ends on stays, as CharNextA takes it: a character of its own.
    if (whole + 1 == limit) break;
    whole += text[whole + 1] ? 2 : 1;
  }
  return whole;
}

size_t TextCopy(wchar_t* dst, size_t capacity, const wchar_t* src) { return CopyAt(dst, capacity, 0, src); }
size_t TextCopy(char* dst, size_t capacity, const char* src) { return CopyAt(dst, capacity, 0, src); }

size_t TextAppend(wchar_t* dst, size_t capacity, const wchar_t* src) {
  if (capacity == 0) return 0;
  return CopyAt(dst, capacity, Length(dst, capacity - 1), src);
}

size_t FormatTemplate(wchar_t* dst, size_t capacity, const wchar_t* tmpl, const wchar_t* const* args,
                      size_t argCount) {
  return Format(dst, capacity, tmpl, args, argCount);
}

size_t FormatTemplate(char* dst, size_t capacity, const char* tmpl, const char* const* args, size_t argCount) {
  return Format(dst, capacity, tmpl, args, argCount);
}

void FormatDecimal(wchar_t* dst, size_t capacity, int value) {
  wchar_t digits[12];
  size_t n = 0;
  // Work on the unsigned magnitude so that INT_MIN has no overflow.
  unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    digits[n++] = wchar_t('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  wchar_t text[13];
  size_t at = 0;
  if (value < 0) text[at++] = '-';
  while (n) text[at++] = digits[--n];
  text[at] = 0;
  TextCopy(dst, capacity, text);
}

int ParseDecimal(const wchar_t* text) {
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Accumulate in a wider type and stop growing once past the 32-bit bound.
  const long long bound = negative ? -(long long)INT_MIN : INT_MAX;
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > bound) magnitude = bound;
  }
  return negative ? int(-magnitude) : int(magnitude);
}

bool TextEqualsNoCase(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  }
  return *a == *b;
}

}  // namespace corvane
