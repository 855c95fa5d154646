#include "convert.h"

#include <windows.h>

#include "pointer.h"
#include "text.h"

namespace corvane {

namespace {
char narrowBuffer[CONVERSION_CAPACITY];
wchar_t wideBuffer[CONVERSION_CAPACITY];

// The number of leading UTF-16 units of `text` whose conversion fits in `room`
// bytes. A prefix converts to no fewer bytes than a shorter one, so the longest
// fitting one is found by bisection, then cut back to whole characters.
int NarrowPrefixThatFits(const wchar_t* text, int length, int room) {
  int fits = 0;
  int tooLong = length + 1;
  while (tooLong - fits > 1) {
    int mid = fits + (tooLong - fits) / 2;
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, mid, nullptr, 0, nullptr, nullptr);
    if (bytes > 0 && bytes <= room) fits = mid;
    else tooLong = mid;
  }
  // Only a prefix shorter than the text is a cut.
  return fits < length ? int(WholeCharacters(text, size_t(fits))) : fits;
}
}  // namespace

const char* ToNarrow(const wchar_t* text) {
  narrowBuffer[0] = 0;
  if (!IsPointer(reinterpret_cast<ULONG_PTR>(text)) || !text[0]) return narrowBuffer;
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, narrowBuffer, CONVERSION_CAPACITY, nullptr, nullptr);
  if (n == 0) {
    // Too long for the buffer (a conversion that does not fit fails as a whole):
    // keep the longest prefix that fits with its terminator.
    int length = lstrlenW(text);
    int units = NarrowPrefixThatFits(text, length, CONVERSION_CAPACITY - 1);
    n = units ? WideCharToMultiByte(CP_ACP, 0, text, units, narrowBuffer, CONVERSION_CAPACITY - 1, nullptr, nullptr)
              : 0;
    narrowBuffer[n > 0 ? n : 0] = 0;
  }
  narrowBuffer[CONVERSION_CAPACITY - 1] = 0;
  return narrowBuffer;
}

const wchar_t* ToWide(const char* text) {
  wideBuffer[0] = 0;
  if (!text) return wideBuffer;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wideBuffer, CONVERSION_CAPACITY);
  if (n == 0) {
    // Too long: no code page gives more UTF-16 units than bytes, so a prefix of
    // at most CONVERSION_CAPACITY - 1 bytes fits with its terminator.
    int bytes = int(WholeCharacters(text, CONVERSION_CAPACITY - 1));
    n = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, wideBuffer, CONVERSION_CAPACITY - 1) : 0;
    wideBuffer[n > 0 ? n : 0] = 0;
  }
  wideBuffer[CONVERSION_CAPACITY - 1] = 0;
  return wideBuffer;
}

}  // namespace corvane
