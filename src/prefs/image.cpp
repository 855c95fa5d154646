#include "image.h"

namespace {
const WORD DOS_SIGNATURE = 0x5A4D;        // "MZ"
const DWORD PE_SIGNATURE = 0x00004550;    // "PE\0\0"
const DWORD PE_OFFSET_FIELD = 0x3C;
const DWORD DOS_HEADER_BYTES = 0x40;
const DWORD SIZE_OF_IMAGE_FIELD = 0x50;   // from the PE signature
const DWORD HEADERS_READ = 0x88;          // through data-directory entry 1
const DWORD FIRST_PAGE = 0x1000;

DWORD Word(const BYTE* at) {
  DWORD value;
  CopyMemory(&value, at, sizeof value);
  return value;
}
}  // namespace

const BYTE* FindImageHeaders(const void* base) {
  if (!base) return nullptr;
  auto image = static_cast<const BYTE*>(base);
  WORD dos;
  CopyMemory(&dos, image, sizeof dos);
  if (dos != DOS_SIGNATURE) return nullptr;
  DWORD offset = Word(image + PE_OFFSET_FIELD);
  // Only the first page is known to be there before the size of image is read.
  if (offset < DOS_HEADER_BYTES || offset > FIRST_PAGE - HEADERS_READ) return nullptr;
  const BYTE* headers = image + offset;
  if (Word(headers) != PE_SIGNATURE) return nullptr;
  if (Word(headers + SIZE_OF_IMAGE_FIELD) < offset + HEADERS_READ) return nullptr;
  return headers;
}

bool ViewImage(const void* base, ImageView* view) {
  const BYTE* headers = FindImageHeaders(base);
  if (!headers) return false;
  view->base = static_cast<const BYTE*>(base);
  view->size = Word(headers + SIZE_OF_IMAGE_FIELD);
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

bool ImageWord(const ImageView& view, DWORD rva, DWORD* word) {
  const BYTE* at = ImageAt(view, rva, sizeof(DWORD));
  if (!at) return false;
  *word = Word(at);
  return true;
}
