// The player's file-type filter list (code GET_FILE_TYPE_FILTER) and a user who answers the
// system's open-file dialog: what the dialog showed, then a file chosen or the
// dialog cancelled.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace sim {

// The list the player hands out for code GET_FILE_TYPE_FILTER with wParam 1:
// pairs of a description and its patterns, each terminated, ending with an
// empty text. Each is a fresh copy from GlobalAlloc(GPTR) that the caller frees
// with GlobalFree.
extern const wchar_t FILE_TYPE_FILTER[];
extern const size_t FILE_TYPE_FILTER_CHARS;  // every character, the last terminator included

// One list handed out, and how the plug-in that asked gave it back.
struct FileTypeFilterHandedOut {
  HGLOBAL list;
  bool callersToFree;  // false: the player's own static list
  bool freedWithGlobalFree;
  bool freedOtherwise;  // LocalFree, which is not the call the player names
};
// Each list handed out, in order.
const std::vector<FileTypeFilterHandedOut>& FileTypeFiltersHandedOut();

// One open-file dialog as the user saw it when it had opened.
struct OpenFileDialogSeen {
  HWND owner;
  std::wstring title;
  std::wstring fileName;                  // the text of the file name field
  std::vector<std::wstring> fileTypes;    // the entries of the file type list
  bool readOnlyBoxShown;
  bool resizable;
};

// While it exists, answers every open-file dialog of this thread once the
// dialog's own message loop runs: `during` runs first (the dialog is still
// open), then the dialog is cancelled when `choice` is empty, or `choice` is
// typed as the file name and the dialog is confirmed.
class OpenFileUser {
 public:
  explicit OpenFileUser(std::wstring choice, std::function<void()> during = nullptr);
  ~OpenFileUser();
  OpenFileUser(const OpenFileUser&) = delete;
  OpenFileUser& operator=(const OpenFileUser&) = delete;

  const std::wstring choice;
  const std::function<void()> during;
  std::vector<OpenFileDialogSeen> seen;

 private:
  HHOOK hook_;
};

}  // namespace sim
