// A seeded mutation run over a valid 32-bit image through the import patcher's
// image reader: header fields, the import directory, lookup entries and names
// are set to values at and past every bound (all but the size of image, which
// says how much the loader mapped). The image fills its pages exactly,
// between two pages that are only reserved, so a read just outside it faults
// and ends the program; and a mutant may change nothing but its import slots.
// CORVANE_PE_MUTANTS sets the number of mutants (10,000 by default).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crafted_image.h"
#include "prefs/imports.h"

using namespace corvane;

using namespace crafted;

namespace {
const DWORD SLOTS_END = 0x1100;

int replacementW, replacementA;  // only their addresses matter

// The valid image with a second entry, of another module importing the same names.
void Build(Image& image) {
  image.Build();
  image.Entry(1, LOOKUP_AT + 0x80, NAMES_AT + 0x20, SLOTS_AT + 0x80);
  for (DWORD k = 0; k < 5; ++k) {
    image.Put(LOOKUP_AT + 0x80 + 4 * k, image.Get(LOOKUP_AT + 4 * k));
    image.Put(SLOTS_AT + 0x80 + 4 * k, image.Get(SLOTS_AT + 4 * k));
  }
}

// Fields a mutant changes, each a 32-bit word at this offset.
const DWORD FIELDS[] = {
    0x3C, PE_AT, PE_AT + 0x50, PE_AT + 0x80, PE_AT + 0x84,
    DIRECTORY_AT, DIRECTORY_AT + 12, DIRECTORY_AT + 16, DIRECTORY_AT + 20, DIRECTORY_AT + 32, DIRECTORY_AT + 36,
    DIRECTORY_AT + 40, DIRECTORY_AT + 52, DIRECTORY_AT + 56,
    LOOKUP_AT, LOOKUP_AT + 4, LOOKUP_AT + 8, LOOKUP_AT + 12, LOOKUP_AT + 16,
    SLOTS_AT, SLOTS_AT + 4, SLOTS_AT + 16,
};

// Values at and past every bound the reader has to respect.
DWORD Interesting(std::mt19937& rng) {
  const DWORD values[] = {0,          1,          2,          4,          0x3C,       0x40,
                          PE_AT,      0xFFF,      0x1000,     IMAGE_SIZE - 1, IMAGE_SIZE - 2, IMAGE_SIZE - 4,
                          IMAGE_SIZE - 20, IMAGE_SIZE, IMAGE_SIZE + 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                          0xFFFFFFFC, 0xFFFFF000, 0x10000,    DIRECTORY_AT, NAMES_AT,   HINTS_AT,
                          LOOKUP_AT,  SLOTS_AT,   SLOTS_END - 4};
  const size_t n = sizeof values / sizeof *values;
  switch (rng() % 4) {
    case 0: return rng();
    case 1: return rng() % (IMAGE_SIZE + 8);
    default: return values[rng() % n];
  }
}

void Mutate(Image& image, std::mt19937& rng) {
  int changes = 1 + int(rng() % 4);
  for (int i = 0; i < changes; ++i) {
    switch (rng() % 4) {
      case 0:
      case 1:
        image.Put(FIELDS[rng() % (sizeof FIELDS / sizeof *FIELDS)], Interesting(rng));
        break;
      case 2:  // a name or a hint without its terminator, up to the image's end
        if (rng() % 2) {
          std::memset(image.base + NAMES_AT, 'U', 0x100);
          image.Put(DIRECTORY_AT + 12, IMAGE_SIZE - 1 - (rng() % 8));
          image.base[IMAGE_SIZE - 1] = 'X';
        } else {
          image.Put(LOOKUP_AT + 4 * (rng() % 4), IMAGE_SIZE - 2 - (rng() % 6));
          std::memset(image.base + IMAGE_SIZE - 8, 'C', 8);
        }
        break;
      default:  // any byte of the headers and the directory
        image.base[rng() % (LOOKUP_AT + 0x20)] = BYTE(rng());
        break;
    }
  }
  // The size of image is a loader fact the reader relies on: the loader maps
  // that much. A mutant may make it smaller than the mapping, never larger.
  DWORD at;
  std::memcpy(&at, image.base + 0x3C, 4);
  if (at <= 0x1000 - 0x54) {
    DWORD size;
    std::memcpy(&size, image.base + at + 0x50, 4);
    if (size > IMAGE_SIZE) image.Put(at + 0x50, IMAGE_SIZE);
  }
}

DWORD WordAt(const void* bytes, DWORD at) {
  DWORD word;
  std::memcpy(&word, static_cast<const BYTE*>(bytes) + at, 4);
  return word;
}

bool IsReplacement(DWORD word) {
  return word == DWORD(reinterpret_cast<UINT_PTR>(&replacementA)) ||
         word == DWORD(reinterpret_cast<UINT_PTR>(&replacementW));
}

int Count() {
  const char* setting = std::getenv("CORVANE_PE_MUTANTS");
  int count = setting ? std::atoi(setting) : 0;
  return count > 0 ? count : 10000;
}
}  // namespace

TEST(ImageMutation, NoReadOutsideAndNoWriteButTheSlots) {
  const unsigned seed = 20261224;
  const int count = Count();
  Image image;
  std::string before(IMAGE_SIZE, '\0');
  int scanned = 0;
  for (int i = 0; i < count; ++i) {
    std::mt19937 rng(seed + unsigned(i));
    Build(image);
    Mutate(image, rng);
    std::memcpy(&before[0], image.base, IMAGE_SIZE);
    ImportHookRow rows[3] = {{"CreateDialogParamA", &replacementA, nullptr},
                             {"CreateDialogParamW", &replacementW, nullptr},
                             {nullptr, nullptr, nullptr}};
    ImportHookTable table = {"USER32.DLL", rows, 0};
    if (PatchImports(&table, image.base)) ++scanned;
    // Only slots may change, and only to a replacement (a crafted slot need
    // not be aligned): every changed byte lies in a word that holds one.
    std::vector<bool> patched(IMAGE_SIZE);
    for (DWORD at = 0; at < IMAGE_SIZE; ++at) {
      if (BYTE(before[at]) == image.base[at]) continue;
      patched[at] = true;
      bool inReplacement = false;
      for (DWORD from = at >= 3 ? at - 3 : 0; from <= at && from + 4 <= IMAGE_SIZE; ++from) {
        inReplacement = inReplacement || IsReplacement(WordAt(image.base, from));
      }
      ASSERT_TRUE(inReplacement) << "mutant " << i << " (seed " << seed << " + " << i << ") changed offset 0x"
                                 << std::hex << at;
    }
    // A patched slot is the whole word, also where some of its bytes held
    // already what the replacement has there.
    for (DWORD from = 0; from + 4 <= IMAGE_SIZE; ++from) {
      if (!IsReplacement(WordAt(image.base, from))) continue;
      bool changed = false;
      for (DWORD k = 0; k < 4; ++k) changed = changed || patched[from + k];
      if (changed) for (DWORD k = 0; k < 4; ++k) patched[from + k] = true;
    }
    // The unpatch writes nowhere the patch did not. (It may leave some slots
    // patched: two slots of one name both get the first one's routine back,
    // which in a loaded image the loader filled with the same routine, and
    // slots laid over the headers make the image unreadable once patched.)
    UnpatchImports(&table, image.base);
    for (DWORD at = 0; at < IMAGE_SIZE; ++at) {
      if (BYTE(before[at]) == image.base[at]) continue;
      ASSERT_TRUE(patched[at]) << "mutant " << i << " (seed " << seed << " + " << i
                               << ") was written by the unpatch at offset 0x" << std::hex << at;
    }
  }
  // A run whose mutants were all refused at the first check would prove little.
  EXPECT_GT(scanned, count / 10) << "mutants whose import directory was scanned";
  std::printf("%d mutants, %d with their import directory scanned\n", count, scanned);
}
