#include "imports.h"

#include "image.h"

namespace {
const DWORD IMPORT_DIRECTORY_FIELD = 0x80;  // data-directory entry 1, from the PE signature
const DWORD IMPORT_ENTRY_BYTES = 20;
const DWORD ENTRY_LOOKUP_TABLE = 0;
const DWORD ENTRY_NAME = 12;
const DWORD ENTRY_ADDRESS_TABLE = 16;
const DWORD BY_ORDINAL = 0x80000000u;
const DWORD HINT_BYTES = 2;

const DWORD WRITABLE = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Check reads every structure the edit will touch and changes nothing, so that
// an image with anything outside its bounds is left alone as a whole.
enum class Mode { Check, Patch, Unpatch };

// Makes `bytes` bytes writable for the length of one patch. Memory already
// writable (image pages of a writable section are reported copy-on-write) is
// written as it is; read-only and execute-read memory become read-write.
struct WritableSpan {
  void* at;
  DWORD bytes;
  DWORD restore;
  bool changed;
  bool ok;
};

WritableSpan MakeWritable(void* at, DWORD bytes) {
  WritableSpan span = {at, bytes, 0, false, false};
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(at, &info, sizeof info)) return span;
  if (info.Protect & WRITABLE) {
    span.ok = true;
    return span;
  }
  DWORD wanted = (info.Protect & ~DWORD(PAGE_READONLY | PAGE_EXECUTE_READ)) | PAGE_READWRITE;
  span.ok = VirtualProtect(at, bytes, wanted, &span.restore) != 0;
  span.changed = span.ok;
  return span;
}

void EndWritable(const WritableSpan& span) {
  DWORD ignored;
  if (span.changed) VirtualProtect(span.at, span.bytes, span.restore, &ignored);
}

ImportHookRow* RowFor(ImportHookTable* table, const char* name) {
  for (ImportHookRow* row = table->rows; row && row->importName; ++row) {
    if (lstrcmpiA(row->importName, name) == 0) return row;
  }
  return nullptr;
}

void EditSlot(ImportHookRow* row, DWORD* slot, Mode mode, int* unrestored) {
  void* held = reinterpret_cast<void*>(*slot);
  if (mode == Mode::Patch) {
    // Never take our own replacement for the routine to call through.
    if (!row->replacement || held == row->replacement) return;
    row->previous = held;
    *slot = reinterpret_cast<DWORD>(row->replacement);
  } else if (row->previous) {
    if (held == row->replacement) *slot = reinterpret_cast<DWORD>(row->previous);
    else if (held != row->previous) ++*unrestored;  // someone hooked the slot over ours
  }
}

// One import directory entry of the wanted module.
bool EditEntry(ImportHookTable* table, const ImageView& image, DWORD entry, Mode mode) {
  DWORD lookup = 0, slots = 0;
  ImageWord(image, entry + ENTRY_LOOKUP_TABLE, &lookup);
  ImageWord(image, entry + ENTRY_ADDRESS_TABLE, &slots);
  if (!lookup) return true;
  DWORD count = 0;
  for (DWORD value;; ++count) {
    if (!ImageWord(image, slots + count * 4, &value)) return false;
    if (!value) break;
  }
  if (count == 0) return true;
  if (!ImageAt(image, lookup, count * 4)) return false;
  if (mode == Mode::Check) {
    for (DWORD k = 0; k < count; ++k) {
      DWORD name;
      ImageWord(image, lookup + k * 4, &name);
      if (!(name & BY_ORDINAL) && (name > MAXDWORD - HINT_BYTES || !ImageText(image, name + HINT_BYTES))) {
        return false;
      }
    }
    return true;
  }

  auto first = reinterpret_cast<DWORD*>(const_cast<BYTE*>(image.base + slots));
  WritableSpan span = MakeWritable(first, count * 4);
  if (!span.ok) {
    if (mode == Mode::Unpatch) {
      for (ImportHookRow* row = table->rows; row && row->importName; ++row) {
        if (row->previous) ++table->unrestored;
      }
    }
    return true;
  }
  for (DWORD k = 0; k < count; ++k) {
    DWORD name;
    ImageWord(image, lookup + k * 4, &name);
    if (name & BY_ORDINAL) continue;
    if (name > MAXDWORD - HINT_BYTES) continue;
    const char* imported = ImageText(image, name + HINT_BYTES);
    if (!imported) continue;
    if (ImportHookRow* row = RowFor(table, imported)) EditSlot(row, first + k, mode, &table->unrestored);
  }
  EndWritable(span);
  return true;
}

bool EditImports(ImportHookTable* table, const ImageView& image, DWORD directory, Mode mode) {
  for (DWORD at = directory;; at += IMPORT_ENTRY_BYTES) {
    // A directory must end inside the image.
    DWORD slots = 0, nameAt = 0;
    if (!ImageAt(image, at, IMPORT_ENTRY_BYTES)) return false;
    ImageWord(image, at + ENTRY_ADDRESS_TABLE, &slots);
    if (!slots) return true;
    ImageWord(image, at + ENTRY_NAME, &nameAt);
    const char* name = ImageText(image, nameAt);
    if (!name) return false;
    if (lstrcmpiA(name, table->moduleName) == 0 && !EditEntry(table, image, at, mode)) return false;
  }
}

bool Edit(ImportHookTable* table, const void* base, Mode mode) {
  ImageView image;
  if (!table || !ViewImage(base, &image)) return false;
  DWORD directory;
  if (!ImageWord(image, DWORD(image.headers - image.base) + IMPORT_DIRECTORY_FIELD, &directory) || !directory) {
    return false;
  }
  return EditImports(table, image, directory, Mode::Check) && EditImports(table, image, directory, mode);
}
}  // namespace

bool PatchImports(ImportHookTable* table, const void* base) { return Edit(table, base, Mode::Patch); }

bool UnpatchImports(ImportHookTable* table, const void* base) {
  if (table) table->unrestored = 0;
  return Edit(table, base, Mode::Unpatch);
}
