// The import patcher over crafted 32-bit images in memory; any read outside an
// image faults and ends the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "crafted_image.h"
#include "slots.h"
#include "prefs/imports.h"

using namespace corvane;

using namespace crafted;

namespace {
// Entries 1 and 2 of the module test share this one lookup table. Their slots lie apart, at 0x1100
// and 0x1110, so each store can be told from the other.
const DWORD SECOND_LOOKUP_AT = 0x900;
const DWORD SECOND_SLOTS_AT = 0x1100;

int replacementW, replacementA;  // only their addresses matter

// The table points at the rows of the same object, so a copied Hooks would still use the first
// one's rows. A row with a null name ends the list. Row 0 is the A form and row 1 the W form, the
// reverse of the slots' order in the image.
struct Hooks {
  ImportHookRow rows[3] = {{"CreateDialogParamA", &replacementA, nullptr},
                           {"CreateDialogParamW", &replacementW, nullptr},
                           {nullptr, nullptr, nullptr}};
  ImportHookTable table = {"USER32.DLL", rows, 0};
};

// A slot of a 32-bit image holds four bytes, so pointers are cut to a DWORD before they are
// compared with one.
DWORD Address(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }
}  // namespace

TEST(ImagePatch, PatchesNamedImportsOfTheModuleAndGivesThemBack) {
  Image image;
  Hooks hooks;
  ASSERT_TRUE(PatchImports(&hooks.table, image.base));
  // Slots are four bytes apart: W at +0, A at +4, the ordinal import at +8 and an unrelated name
  // at +12.
  EXPECT_EQ(Address(&replacementW), image.Get(SLOTS_AT));
  EXPECT_EQ(Address(&replacementA), image.Get(SLOTS_AT + 4)) << "names match in any letter case";
  EXPECT_EQ(BY_ORDINAL, image.Get(SLOTS_AT + 8)) << "an import by ordinal is never patched";
  EXPECT_EQ(OTHER, image.Get(SLOTS_AT + 12));
  EXPECT_EQ(reinterpret_cast<void*>(ORIGINAL_W), hooks.rows[1].previous);
  EXPECT_EQ(reinterpret_cast<void*>(ORIGINAL_A), hooks.rows[0].previous);

  // Patching again never takes the replacement for the routine to call through.
  ASSERT_TRUE(PatchImports(&hooks.table, image.base));
  // Were the replacement recorded here, a hook that calls through previous would call itself
  // without end.
  EXPECT_EQ(reinterpret_cast<void*>(ORIGINAL_W), hooks.rows[1].previous);

  ASSERT_TRUE(UnpatchImports(&hooks.table, image.base));
  EXPECT_EQ(ORIGINAL_W, image.Get(SLOTS_AT));
  EXPECT_EQ(ORIGINAL_A, image.Get(SLOTS_AT + 4));
  EXPECT_EQ(0, hooks.table.unrestored);
  EXPECT_EQ(reinterpret_cast<void*>(ORIGINAL_W), hooks.rows[1].previous) << "previous is never rewritten";
}

TEST(ImagePatch, LeavesASlotSomeoneElseHookedOverOurs) {
  Image image;
  Hooks hooks;
  ASSERT_TRUE(PatchImports(&hooks.table, image.base));
  // The value is neither our replacement nor the original. Writing the original back over it would
  // cut the other module's hook out of the chain.
  image.Put(SLOTS_AT, 0x55550000);  // another module's routine, calling ours
  // The answer is still true with a slot left hooked: it tells that the imports were scanned, and
  // unrestored tells how many slots could not be given back.
  ASSERT_TRUE(UnpatchImports(&hooks.table, image.base));
  EXPECT_EQ(0x55550000u, image.Get(SLOTS_AT));
  EXPECT_EQ(ORIGINAL_A, image.Get(SLOTS_AT + 4));
  EXPECT_EQ(1, hooks.table.unrestored);
}

TEST(ImagePatch, EveryEntryOfTheModuleIsPatched) {
  Image image;
  image.Entry(1, SECOND_LOOKUP_AT, NAMES_AT + 0x20, SECOND_SLOTS_AT);  // KERNEL32: not ours
  image.Put(SECOND_LOOKUP_AT, HINTS_AT);
  image.Put(SECOND_SLOTS_AT, ORIGINAL_W);
  image.Text(NAMES_AT + 0x40, "user32.dll");
  // This entry differs from entry 1 in its module name and slots alone, so the module name must
  // decide which of the two is patched. It also comes after a match and a mismatch, so the scan
  // may stop at neither.
  image.Entry(2, SECOND_LOOKUP_AT, NAMES_AT + 0x40, SECOND_SLOTS_AT + 0x10);
  image.Put(SECOND_SLOTS_AT + 0x10, ORIGINAL_W);
  Hooks hooks;
  ASSERT_TRUE(PatchImports(&hooks.table, image.base));
  EXPECT_EQ(Address(&replacementW), image.Get(SLOTS_AT));
  EXPECT_EQ(ORIGINAL_W, image.Get(SECOND_SLOTS_AT)) << "another module's import of the same name";
  EXPECT_EQ(Address(&replacementW), image.Get(SECOND_SLOTS_AT + 0x10));
}

TEST(ImagePatch, ImagesWithAnythingAmissAreLeftAlone) {
  struct Case {
    const char* name;
    // Each spoiler gets a fresh image, so faults never add up. The wrapping offset is there for
    // the end check: 0xFFFFFFF0 plus 0x88 bytes of headers is 0x78 in 32 bits, which looks as if
    // it lay well inside the first page.
    std::function<void(Image&)> spoil;
    // An entry without a lookup table has no names to match, as its slots hold addresses. It is
    // passed over and the scan still succeeds, hence the one true among these cases.
    bool scanned;  // PatchImports' answer
  } cases[] = {
      {"no MZ", [](Image& i) { i.Put16(0, 0x4D5A); }, false},
      {"a wrong PE signature", [](Image& i) { i.Put(PE_AT, 0x4551); }, false},
      {"the PE header past the first page", [](Image& i) { i.Put(0x3C, 0x1F80); }, false},
      {"the PE header offset wrapping", [](Image& i) { i.Put(0x3C, 0xFFFFFFF0); }, false},
      {"a size of image smaller than the headers", [](Image& i) { i.Put(PE_AT + 0x50, 0x100); }, false},
      {"no import directory", [](Image& i) { i.Put(PE_AT + 0x80, 0); }, false},
      {"an import directory past the image", [](Image& i) { i.Put(PE_AT + 0x80, IMAGE_SIZE - 8); }, false},
      {"a directory without its end", [](Image& i) {
         // An import descriptor takes 20 bytes, with the module name at +12 and the slots at +16.
         // Filling each place up to the image's end leaves no zero descriptor to stop at.
         for (DWORD at = DIRECTORY_AT; at + 20 <= IMAGE_SIZE; at += 20) {
           i.Put(at + 12, NAMES_AT + 0x20);
           i.Put(at + 16, SLOTS_AT);
         }
       }, false},
      {"a module name past the image", [](Image& i) { i.Put(DIRECTORY_AT + 12, IMAGE_SIZE + 0x100); }, false},
      {"a module name without its end", [](Image& i) {
         // The name starts four bytes before the end and none of them is zero, so the comparison
         // has to stop at the image's size.
         i.Put(DIRECTORY_AT + 12, IMAGE_SIZE - 4);
         i.Put(IMAGE_SIZE - 4, 0x41414141);
       }, false},
      {"slots without their end", [](Image& i) {
         // No zero slot is left between here and the image's end.
         for (DWORD at = SLOTS_AT; at < IMAGE_SIZE; at += 4) i.Put(at, OTHER);
       }, false},
      {"a lookup table past the image", [](Image& i) { i.Entry(0, IMAGE_SIZE - 8, NAMES_AT, SLOTS_AT); }, false},
      {"an imported name past the image", [](Image& i) { i.Put(LOOKUP_AT + 12, IMAGE_SIZE - 1); }, false},
      {"an imported name at the top of the address range", [](Image& i) { i.Put(LOOKUP_AT, 0x7FFFFFFF); }, false},
      {"no lookup table", [](Image& i) { i.Entry(0, 0, NAMES_AT, SLOTS_AT); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    c.spoil(image);
    std::string before = image.Bytes();
    Hooks hooks;
    EXPECT_EQ(c.scanned, PatchImports(&hooks.table, image.base));
    // The imported name past the image belongs to the fourth lookup entry, after the two that
    // match. Unchanged bytes there mean the imports are checked before the first slot is written.
    EXPECT_TRUE(before == image.Bytes()) << "the image was changed";
    EXPECT_EQ(nullptr, hooks.rows[0].previous);
    EXPECT_EQ(nullptr, hooks.rows[1].previous);
  }
  Hooks hooks;
  EXPECT_FALSE(PatchImports(&hooks.table, nullptr));
  // The temporary Image lives until the whole expression is done, so its memory is still there
  // during the call.
  EXPECT_FALSE(PatchImports(nullptr, Image().base));
  EXPECT_FALSE(UnpatchImports(nullptr, nullptr));
}

TEST(ImagePatch, SlotsOverTwoPagesOfDifferentProtection) {
  // The slots straddle the image's two pages: CreateDialogParamW on the first,
  // the A form on the second.
  const DWORD STRADDLING_AT = 0x0FF8;
  struct Case {
    const char* name;
    DWORD first, second;
  } cases[] = {{"writable, then read-only", PAGE_READWRITE, PAGE_READONLY},
               {"read-only, then writable", PAGE_READONLY, PAGE_READWRITE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    image.Entry(0, LOOKUP_AT, NAMES_AT, STRADDLING_AT);
    // Entry k of the lookup table names slot k, so both arrays must keep the same order.
    const DWORD lookup[] = {HINTS_AT + 0x40, HINTS_AT, HINTS_AT + 0x20, 0};
    const DWORD slots[] = {OTHER, ORIGINAL_W, ORIGINAL_A, 0};
    for (DWORD k = 0; k < 4; ++k) {
      image.Put(LOOKUP_AT + 4 * k, lookup[k]);
      // With k = 1 the W slot is at 0x0FFC, the last of the first page; with k = 2 the A slot is
      // at 0x1000, the first of the second.
      image.Put(STRADDLING_AT + 4 * k, slots[k]);
    }
    // VirtualProtect fails without a place for the old protection, so one is passed although its
    // value is not used here.
    DWORD old;
    // The protection is set after the slots are filled, since a write to a read-only page would
    // fault.
    ASSERT_TRUE(VirtualProtect(image.base, 0x1000, c.first, &old));
    ASSERT_TRUE(VirtualProtect(image.base + 0x1000, 0x1000, c.second, &old));
    Hooks hooks;
    ASSERT_TRUE(PatchImports(&hooks.table, image.base));
    EXPECT_EQ(Address(&replacementW), image.Get(STRADDLING_AT + 4));
    EXPECT_EQ(Address(&replacementA), image.Get(STRADDLING_AT + 8));
    EXPECT_EQ(c.first, prefs_test::ProtectionOf(image.base)) << "each page keeps its own protection";
    EXPECT_EQ(c.second, prefs_test::ProtectionOf(image.base + 0x1000));
    ASSERT_TRUE(UnpatchImports(&hooks.table, image.base));
    EXPECT_EQ(ORIGINAL_W, image.Get(STRADDLING_AT + 4));
    EXPECT_EQ(ORIGINAL_A, image.Get(STRADDLING_AT + 8));
    EXPECT_EQ(0, hooks.table.unrestored);
    EXPECT_EQ(c.first, prefs_test::ProtectionOf(image.base));
    EXPECT_EQ(c.second, prefs_test::ProtectionOf(image.base + 0x1000));
    VirtualProtect(image.base, IMAGE_SIZE, PAGE_READWRITE, &old);
  }
}

// Headers that begin in the image's first page and end past it: the loader
// maps the headers into that page alone, so of an image whose first page is
// all that can be read, nothing past it is touched. Headers that end exactly at
// the page's end are read as usual.
TEST(ImagePatch, HeadersEndingPastTheFirstPageAreNotRead) {
  const DWORD HEADERS_END = 0x88;  // the PE signature to the end of the import directory's entry
  struct Case {
    const char* name;
    // The three offsets are 0xF78, 0xF7C and 0xF79, whose headers end at 0x1000, 0x1004 and
    // 0x1001.
    DWORD peAt;
    bool scanned;  // PatchImports' answer; a faulting read ends the program instead
  } cases[] = {{"ending at the first page's end", 0x1000 - HEADERS_END, true},
               {"ending 4 bytes past the first page", 0x1000 - HEADERS_END + 4, false},
               {"ending 1 byte past the first page", 0x1000 - HEADERS_END + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    // With the old signature gone, the image can pass only through the offset stored at 0x3C.
    image.Put(PE_AT, 0);
    image.Put(0x3C, c.peAt);
    image.Put(c.peAt, 0x4550);
    image.Put(c.peAt + 0x50, IMAGE_SIZE);
    image.Put(c.peAt + 0x80, DIRECTORY_AT);
    // For the offset 0xF79 this size lies at 0xFFD, so just its last byte falls in the second
    // page.
    image.Put(c.peAt + 0x84, 60);
    Hooks hooks;
    if (c.scanned) {
      ASSERT_TRUE(PatchImports(&hooks.table, image.base));
      EXPECT_EQ(Address(&replacementW), image.Get(SLOTS_AT));
      ASSERT_TRUE(UnpatchImports(&hooks.table, image.base));
      continue;
    }
    // Only the first page can be read now: the rest of the headers lies beyond.
    std::string firstPage = image.Bytes().substr(0, 0x1000);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(image.base + 0x1000, IMAGE_SIZE - 0x1000, PAGE_NOACCESS, &old));
    EXPECT_FALSE(PatchImports(&hooks.table, image.base));
    EXPECT_FALSE(UnpatchImports(&hooks.table, image.base));
    // Bytes() would read the whole image and fault on the closed page, so only the first page is
    // compared.
    EXPECT_TRUE(firstPage == std::string(reinterpret_cast<const char*>(image.base), 0x1000))
        << "the image was changed";
    EXPECT_EQ(nullptr, hooks.rows[0].previous);
    EXPECT_EQ(nullptr, hooks.rows[1].previous);
    VirtualProtect(image.base + 0x1000, IMAGE_SIZE - 0x1000, PAGE_READWRITE, &old);
  }
}

namespace {
typedef BOOL(WINAPI* VirtualProtectRoutine)(LPVOID, SIZE_T, DWORD, PDWORD);

// What the patcher asked of VirtualProtect, and the protection the slot's page
// had once the request was granted: what any thread saw during the store.
struct ProtectRequest {
  const void* address;
  DWORD asked;
  DWORD granted;
};
std::vector<ProtectRequest> protectRequests;
// The rows are global because the recorder, a plain function, has to find the real routine in
// them.
ImportHookRow protectRows[2] = {{"VirtualProtect", nullptr, nullptr}, {nullptr, nullptr, nullptr}};

BOOL WINAPI RecordingVirtualProtect(LPVOID address, SIZE_T bytes, DWORD protection, PDWORD old) {
  // A call of VirtualProtect by name would go through the patched import and come straight back
  // here.
  BOOL done = reinterpret_cast<VirtualProtectRoutine>(protectRows[0].previous)(address, bytes, protection, old);
  protectRequests.push_back({address, protection, done ? prefs_test::ProtectionOf(address) : 0});
  return done;
}

// The patcher's own calls of VirtualProtect (it is linked into this program)
// pass through the recorder while one lives: the program's import of it is
// patched with the patcher itself.
class ProtectRecorder {
 public:
  ProtectRecorder() {
    protectRows[0].replacement = reinterpret_cast<void*>(RecordingVirtualProtect);
    // The row outlives each recorder. A value left from the last one would make Recording() true
    // even if this patch found no import.
    protectRows[0].previous = nullptr;
    PatchImports(&table_, GetModuleHandleW(nullptr));
    // Once the slot is written, the patcher's closing call for that very slot can already pass
    // through the recorder, so the list is emptied after patching. That call also needs previous
    // to be set before the store.
    protectRequests.clear();
  }
  ~ProtectRecorder() { UnpatchImports(&table_, GetModuleHandleW(nullptr)); }
  bool Recording() const { return protectRows[0].previous != nullptr; }

 private:
  // Each recorder has its own table but shares the rows, so two must not live at once.
  ImportHookTable table_ = {"KERNEL32.dll", protectRows, 0};
};
}  // namespace

TEST(ImagePatch, ASlotOnAProtectedPageIsWrittenWithItsAccessKept) {
  struct Case {
    const char* name;
    // Plain read-write during the store would take execution away from the page, and a thread
    // running code there would fault.
    DWORD page, duringStore;
  } cases[] = {{"execute-read: the code on the page stays runnable", PAGE_EXECUTE_READ, PAGE_EXECUTE_READWRITE},
               {"read-only", PAGE_READONLY, PAGE_READWRITE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    DWORD old;
    ASSERT_TRUE(VirtualProtect(image.base + SLOTS_AT, 0x1000, c.page, &old));
    Hooks hooks;
    {
      ProtectRecorder recorder;
      ASSERT_TRUE(recorder.Recording());
      ASSERT_TRUE(PatchImports(&hooks.table, image.base));
      // Two slots: each store opens the page and closes it again.
      ASSERT_EQ(4u, protectRequests.size());
      // Even requests open the page and odd ones close it, so r / 2 is the slot's number: at r = 2
      // the address is SLOTS_AT + 4, less 4.
      for (size_t r = 0; r < protectRequests.size(); r += 2) {
        EXPECT_EQ(image.base + SLOTS_AT, static_cast<const BYTE*>(protectRequests[r].address) - 4 * (r / 2));
        EXPECT_EQ(c.duringStore, protectRequests[r].asked);
        EXPECT_EQ(c.duringStore, protectRequests[r].granted);
        EXPECT_EQ(c.page, protectRequests[r + 1].asked) << "the page's own protection back";
      }
      EXPECT_EQ(Address(&replacementW), image.Get(SLOTS_AT));
      EXPECT_EQ(Address(&replacementA), image.Get(SLOTS_AT + 4));
      EXPECT_EQ(c.page, prefs_test::ProtectionOf(image.base + SLOTS_AT));

      // Emptied so that the next count covers the unpatching alone.
      protectRequests.clear();
      ASSERT_TRUE(UnpatchImports(&hooks.table, image.base));
      ASSERT_EQ(4u, protectRequests.size());
      EXPECT_EQ(c.duringStore, protectRequests[0].granted);
      EXPECT_EQ(c.page, protectRequests[3].asked);
    }
    EXPECT_EQ(ORIGINAL_W, image.Get(SLOTS_AT));
    EXPECT_EQ(ORIGINAL_A, image.Get(SLOTS_AT + 4));
    EXPECT_EQ(c.page, prefs_test::ProtectionOf(image.base + SLOTS_AT));
    VirtualProtect(image.base, IMAGE_SIZE, PAGE_READWRITE, &old);
  }
}
