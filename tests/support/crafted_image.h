// A 32-bit module image laid out by hand in memory, for the import patcher. The
// image fills its pages exactly, between two pages that are only reserved, so a
// read just outside it faults and ends the program.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

namespace crafted {

const DWORD IMAGE_SIZE = 0x2000;
const DWORD PE_AT = 0x80;
const DWORD DIRECTORY_AT = 0x400;
const DWORD NAMES_AT = 0x600;
const DWORD HINTS_AT = 0x700;
const DWORD LOOKUP_AT = 0x800;
const DWORD SLOTS_AT = 0x1000;

// What the "USER32.DLL" entry's slots hold before any patch.
const DWORD ORIGINAL_W = 0x11110000, ORIGINAL_A = 0x22220000, BY_ORDINAL = 0x33330000, OTHER = 0x44440000;

class Image {
 public:
  Image() {
    region_ = static_cast<BYTE*>(VirtualAlloc(nullptr, IMAGE_SIZE + 0x2000, MEM_RESERVE, PAGE_NOACCESS));
    base = region_ + 0x1000;
    VirtualAlloc(base, IMAGE_SIZE, MEM_COMMIT, PAGE_READWRITE);
    Build();
  }
  ~Image() { VirtualFree(region_, 0, MEM_RELEASE); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The valid image: one "USER32.DLL" entry importing CreateDialogParamW, the A
  // form in other letter case, one routine by ordinal and one other; then the
  // directory's terminator.
  void Build() {
    std::memset(base, 0, IMAGE_SIZE);
    Put16(0, 0x5A4D);
    Put(0x3C, PE_AT);
    Put(PE_AT, 0x4550);
    Put(PE_AT + 0x50, IMAGE_SIZE);
    Put(PE_AT + 0x80, DIRECTORY_AT);
    Put(PE_AT + 0x84, 60);
    Text(NAMES_AT, "USER32.DLL");
    Text(NAMES_AT + 0x20, "KERNEL32.dll");
    Hint(HINTS_AT, "CreateDialogParamW");
    Hint(HINTS_AT + 0x20, "createdialogparamA");
    Hint(HINTS_AT + 0x40, "MessageBoxW");
    Entry(0, LOOKUP_AT, NAMES_AT, SLOTS_AT);
    const DWORD lookup[] = {HINTS_AT, HINTS_AT + 0x20, 0x80000005, HINTS_AT + 0x40, 0};
    const DWORD slots[] = {ORIGINAL_W, ORIGINAL_A, BY_ORDINAL, OTHER, 0};
    for (DWORD k = 0; k < 5; ++k) {
      Put(LOOKUP_AT + 4 * k, lookup[k]);
      Put(SLOTS_AT + 4 * k, slots[k]);
    }
  }

  BYTE* base;
  void Put(DWORD at, DWORD value) { std::memcpy(base + at, &value, 4); }
  void Put16(DWORD at, WORD value) { std::memcpy(base + at, &value, 2); }
  DWORD Get(DWORD at) const {
    DWORD value;
    std::memcpy(&value, base + at, 4);
    return value;
  }
  void Text(DWORD at, const char* text) { std::memcpy(base + at, text, std::strlen(text) + 1); }
  void Hint(DWORD at, const char* name) { Text(at + 2, name); }
  void Entry(int n, DWORD lookup, DWORD name, DWORD slots) {
    DWORD at = DIRECTORY_AT + 20 * DWORD(n);
    Put(at, lookup);
    Put(at + 12, name);
    Put(at + 16, slots);
  }
  // A copy of the whole image, to show what changed.
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(base), IMAGE_SIZE); }

 private:
  BYTE* region_;
};

}  // namespace crafted
