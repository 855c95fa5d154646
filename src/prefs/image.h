// Reading a 32-bit module image in memory, every read bounded by the image's own
// size. Loader facts relied on: the first page of a loaded image holds its
// headers, and relative addresses count from the image's base.
#pragma once
#include <windows.h>

namespace corvane {

struct ImageView {
  const BYTE* base;
  DWORD size;           // the optional header's size of image
  const BYTE* headers;  // the IMAGE_NT_HEADERS32, from its signature on
};

// Fills `view` for a module base; false when the "MZ" or the PE signature is
// missing or the headers do not lie inside the image's first page and size.
bool ViewImage(const void* base, ImageView* view);

// The address of `bytes` bytes at relative address `rva`, or null when any of
// them lies outside the image.
const BYTE* ImageAt(const ImageView& view, DWORD rva, DWORD bytes);
// A zero-terminated text at `rva`, or null when it does not end inside the image.
const char* ImageText(const ImageView& view, DWORD rva);

// Copies a record of the image at `rva` (records of an image keep no alignment
// a pointer could rely on); false, with nothing copied, when any of it lies
// outside the image.
template <typename Record>
bool ImageRecord(const ImageView& view, DWORD rva, Record* record) {
  const BYTE* at = ImageAt(view, rva, sizeof(Record));
  if (!at) return false;
  CopyMemory(record, at, sizeof(Record));
  return true;
}

// The relative address of the headers' data-directory entry `index`
// (IMAGE_DIRECTORY_ENTRY_...), for ImageRecord.
DWORD ImageDirectoryEntry(const ImageView& view, int index);

}  // namespace corvane
