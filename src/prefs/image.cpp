#include "image.h"

#include <cstddef>

namespace corvane {

namespace {
// The loader maps the headers into the first page; nothing past it is known to
// be there before the size of image has been read.
const DWORD FIRST_PAGE = 0x1000;
// What is read of the headers before the size of image bounds the rest: up to
// the end of the import directory's entry.
const DWORD HEADERS_READ =
    offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]) +
    sizeof(IMAGE_DATA_DIRECTORY);

// One field of a header record, copied: e_lfanew may put the headers at any
// alignment.
template <typename Field>
Field FieldAt(const BYTE* record, size_t offset) {
  Field value;
  CopyMemory(&value, record + offset, sizeof value);
  return value;
}

DWORD SizeOfImage(const BYTE* headers) {
  return FieldAt<DWORD>(headers, offsetof(IMAGE_NT_HEADERS32, OptionalHeader.SizeOfImage));
}

// The address of the PE signature, or null when the "MZ" or the PE signature is
// missing or the headers do not lie inside the image's first page and size.
const BYTE* FindImageHeaders(const void* base) {
  if (!base) return nullptr;
  auto image = static_cast<const BYTE*>(base);
  if (FieldAt<WORD>(image, offsetof(IMAGE_DOS_HEADER, e_magic)) != IMAGE_DOS_SIGNATURE) return nullptr;
  DWORD offset = FieldAt<DWORD>(image, offsetof(IMAGE_DOS_HEADER, e_lfanew));
  if (offset < sizeof(IMAGE_DOS_HEADER) || offset > FIRST_PAGE - HEADERS_READ) return nullptr;
  const BYTE* headers = image + offset;
  if (FieldAt<DWORD>(headers, offsetof(IMAGE_NT_HEADERS32, Signature)) != IMAGE_NT_SIGNATURE) return nullptr;
  if (SizeOfImage(headers) < offset + HEADERS_READ) return nullptr;
  return headers;
}
}  // namespace

bool ViewImage(const void* base, ImageView* view) {
  const BYTE* headers = FindImageHeaders(base);
  if (!headers) return false;
  view->base = static_cast<const BYTE*>(base);
  view->size = SizeOfImage(headers);
  view->headers = headers;
  return true;
}

const BYTE* ImageAt(const ImageView& view, DWORD rva, DWORD bytes) {
  if (rva > view.size || bytes > view.size - rva) return nullptr;
  return view.base + rva;
}

const char* ImageText(const ImageView& view, DWORD rva) {
  if (rva >= view.size) return nullptr;
  const char* text = reinterpret_cast<const char*>(view.base + rva);
  for (DWORD n = 0; n < view.size - rva; ++n) {
    if (!text[n]) return text;
  }
  return nullptr;
}

DWORD ImageDirectoryEntry(const ImageView& view, int index) {
  const size_t directory = offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory);
  return DWORD(view.headers - view.base) + DWORD(directory + sizeof(IMAGE_DATA_DIRECTORY) * size_t(index));
}

}  // namespace corvane
