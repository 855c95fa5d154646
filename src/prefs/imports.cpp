#include "imports.h"

#include <cstddef>

#include "image.h"

namespace corvane {

namespace {
const DWORD WRITABLE = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
// The access bits of a protection; the rest (guard, caching) are modifiers.
const DWORD ACCESS_BITS = 0xFF;

// The protection that lets the slot be written and takes nothing away: an
// import table inside a code section may be running code on the same page in
// another thread, so execute access stays. Zero for memory that cannot be read.
DWORD WritableCounterpart(DWORD protection) {
  DWORD modifiers = protection & ~ACCESS_BITS;
  switch (protection & ACCESS_BITS) {
    case PAGE_READONLY:
      return PAGE_READWRITE | modifiers;
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
      return PAGE_EXECUTE_READWRITE | modifiers;
    default:
      return 0;
  }
}

// Stores `value` in one import slot with one aligned 32-bit store. An aligned
// slot lies in one page, so only that page is made writable, and it gets its
// own protection back: the slots of one table may lie on pages of different
// protection. Memory already writable (image pages of a writable section are
// reported copy-on-write) is written as it is. False when the slot stays unwritten.
bool WriteSlot(DWORD* slot, DWORD value) {
  if (reinterpret_cast<UINT_PTR>(slot) % sizeof *slot) return false;
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(slot, &info, sizeof info)) return false;
  if (info.Protect & WRITABLE) {
    *slot = value;
    return true;
  }
  DWORD wanted = WritableCounterpart(info.Protect);
  DWORD restore;
  if (!wanted || !VirtualProtect(slot, sizeof *slot, wanted, &restore)) return false;
  *slot = value;
  VirtualProtect(slot, sizeof *slot, restore, &restore);
  return true;
}

ImportHookRow* RowFor(ImportHookTable* table, const char* name) {
  for (ImportHookRow* row = table->rows; row && row->importName; ++row) {
    if (lstrcmpiA(row->importName, name) == 0) return row;
  }
  return nullptr;
}

// What is done to one import slot whose name matches `row`.
typedef void (*SlotStep)(ImportHookTable* table, ImportHookRow* row, DWORD* slot);

void PatchSlot(ImportHookTable*, ImportHookRow* row, DWORD* slot) {
  void* held = reinterpret_cast<void*>(*slot);
  // Never take our own replacement for the routine to call through.
  if (!row->replacement || held == row->replacement) return;
  if (WriteSlot(slot, reinterpret_cast<DWORD>(row->replacement))) row->previous = held;
}

void UnpatchSlot(ImportHookTable* table, ImportHookRow* row, DWORD* slot) {
  if (!row->previous) return;
  void* held = reinterpret_cast<void*>(*slot);
  // Still ours where it cannot be written, or someone hooked the slot over ours.
  if (held == row->replacement) {
    if (!WriteSlot(slot, reinterpret_cast<DWORD>(row->previous))) ++table->unrestored;
  } else if (held != row->previous) {
    ++table->unrestored;
  }
}

// The name that lookup entry `k` imports, or null for an import by ordinal;
// false when the name does not end inside the image.
bool ImportedName(const ImageView& image, DWORD lookup, DWORD k, const char** name) {
  IMAGE_THUNK_DATA32 entry = {};
  ImageRecord(image, lookup + k * sizeof entry, &entry);  // inside: the walk bounds the whole table
  *name = nullptr;
  if (entry.u1.Ordinal & IMAGE_ORDINAL_FLAG32) return true;
  const DWORD hint = offsetof(IMAGE_IMPORT_BY_NAME, Name);
  if (entry.u1.AddressOfData > MAXDWORD - hint) return false;
  *name = ImageText(image, entry.u1.AddressOfData + hint);
  return *name != nullptr;
}

// One import directory entry of the wanted module; false at the first read
// outside the image. Without a step the slots are only read.
bool WalkEntry(ImportHookTable* table, const ImageView& image, const IMAGE_IMPORT_DESCRIPTOR& entry, SlotStep step) {
  DWORD lookup = entry.OriginalFirstThunk;
  if (!lookup) return true;
  // The loader has filled the address table; its first empty slot ends it.
  DWORD count = 0;
  for (IMAGE_THUNK_DATA32 slot;; ++count) {
    if (!ImageRecord(image, entry.FirstThunk + count * sizeof slot, &slot)) return false;
    if (!slot.u1.Function) break;
  }
  if (count == 0) return true;
  if (!ImageAt(image, lookup, count * sizeof(IMAGE_THUNK_DATA32))) return false;

  auto first = reinterpret_cast<DWORD*>(const_cast<BYTE*>(image.base + entry.FirstThunk));
  bool inside = true;
  for (DWORD k = 0; inside && k < count; ++k) {
    const char* name;
    inside = ImportedName(image, lookup, k, &name);
    ImportHookRow* row = step && name ? RowFor(table, name) : nullptr;
    if (row) step(table, row, first + k);
  }
  return inside;
}

// Hands every slot of `moduleName`'s entries whose name matches a row to `step`;
// false at the first read outside the image, with the walk ended there.
bool WalkImports(ImportHookTable* table, const ImageView& image, DWORD directory, SlotStep step) {
  for (DWORD at = directory;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR entry;
    // A directory must end inside the image.
    if (!ImageRecord(image, at, &entry)) return false;
    if (!entry.FirstThunk) return true;
    const char* name = ImageText(image, entry.Name);
    if (!name) return false;
    if (lstrcmpiA(name, table->moduleName) == 0 && !WalkEntry(table, image, entry, step)) return false;
  }
}

bool EditImports(ImportHookTable* table, const void* base, SlotStep step) {
  ImageView image;
  if (!table || !ViewImage(base, &image)) return false;
  IMAGE_DATA_DIRECTORY directory;
  if (!ImageRecord(image, ImageDirectoryEntry(image, IMAGE_DIRECTORY_ENTRY_IMPORT), &directory) ||
      !directory.VirtualAddress) {
    return false;
  }
  // A first walk without a step reads everything the edit will touch, so that
  // an image with anything outside its bounds is left alone as a whole.
  return WalkImports(table, image, directory.VirtualAddress, nullptr) &&
         WalkImports(table, image, directory.VirtualAddress, step);
}
}  // namespace

bool PatchImports(ImportHookTable* table, const void* base) { return EditImports(table, base, PatchSlot); }

bool UnpatchImports(ImportHookTable* table, const void* base) {
  if (table) table->unrestored = 0;
  return EditImports(table, base, UnpatchSlot);
}

}  // namespace corvane
