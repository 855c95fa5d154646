#include "convert.h"

#include <windows.h>

namespace {
char narrowBuffer[CONVERSION_CAPACITY];
wchar_t wideBuffer[CONVERSION_CAPACITY];
}  // namespace

const char* ToNarrow(const wchar_t* text) {
  narrowBuffer[0] = 0;
  if (reinterpret_cast<ULONG_PTR>(text) > 0x10000 && text[0]) {
    // -1: the source is terminated; a result that does not fit fails as a whole,
    // so convert what fits by hand below.
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, narrowBuffer, CONVERSION_CAPACITY, nullptr, nullptr);
    if (n == 0) {
      // Too long: convert the longest prefix that fits, one code unit less each try.
      int length = lstrlenW(text);
      if (length > CONVERSION_CAPACITY - 1) length = CONVERSION_CAPACITY - 1;
      while (length > 0) {
        n = WideCharToMultiByte(CP_ACP, 0, text, length, narrowBuffer, CONVERSION_CAPACITY - 1, nullptr, nullptr);
        if (n > 0) break;
        --length;
      }
      narrowBuffer[n > 0 ? n : 0] = 0;
    }
    narrowBuffer[CONVERSION_CAPACITY - 1] = 0;
  }
  return narrowBuffer;
}

const wchar_t* ToWide(const char* text) {
  wideBuffer[0] = 0;
  if (!text) return wideBuffer;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wideBuffer, CONVERSION_CAPACITY);
  if (n == 0) {
    int length = lstrlenA(text);
    if (length > CONVERSION_CAPACITY - 1) length = CONVERSION_CAPACITY - 1;
    n = MultiByteToWideChar(CP_ACP, 0, text, length, wideBuffer, CONVERSION_CAPACITY - 1);
    wideBuffer[n > 0 ? n : 0] = 0;
  }
  wideBuffer[CONVERSION_CAPACITY - 1] = 0;
  return wideBuffer;
}
