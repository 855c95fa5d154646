#include "crash.h"

#include <windows.h>

#include <cstdio>

#include "session.h"

namespace runner {
namespace {

// Written before each step, read only by the fault handler: fixed buffers, so
// that the handler allocates nothing on what may be the last of the stack.
char stepText[160];
char stepPlugin[MAX_PATH];
wchar_t systemFolder[MAX_PATH];
unsigned systemFolderLength;
int failureCode;  // 0 while nothing failed
char failureLine[768];
struct Loaded {
  HMODULE module;
  wchar_t path[MAX_PATH];
};
const int LOADED_SLOTS = 32;
Loaded loaded[LOADED_SLOTS];
int loadedCount;
wchar_t sessionFolder[MAX_PATH];

// Room kept for the handler when the stack overflows.
const ULONG HANDLER_STACK_BYTES = 64 * 1024;

// Null for a code not listed, which FirstLook takes as the sign to pass it on: a C++ throw, for
// one, may still be caught.
const char* FaultName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "an access violation";
    case EXCEPTION_STACK_OVERFLOW: return "a stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "an illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "a privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "an integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "an integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "an array bounds check";
    case EXCEPTION_IN_PAGE_ERROR: return "a page that could not be read in";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "a misaligned access";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "a non-continuable exception";
    case 0xC0000409: return "a stack buffer overrun";
  }
  return nullptr;
}

// The first 64 KB are never mapped: an address there is a null pointer's.
const ULONG_PTR LOWEST_MAPPED = 0x10000;

// The module holding `address`, or null.
HMODULE ModuleAt(const void* address) {
  // Asked for a null address, Windows answers the program's own module.
  if (ULONG_PTR(address) < LOWEST_MAPPED) return nullptr;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

// A module that is neither the runner nor one of Windows' own: a plug-in, or
// what a plug-in loaded beside it.
bool IsPluginModule(HMODULE module, wchar_t* path, DWORD capacity) {
  // `path` is filled along the way and is fit for use only when the answer is true.
  if (!module || module == GetModuleHandleW(nullptr)) return false;
  DWORD length = GetModuleFileNameW(module, path, capacity);
  if (length == 0 || length >= capacity) return false;
  return !(systemFolderLength && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path, int(systemFolderLength),
                                                systemFolder, int(systemFolderLength)) == CSTR_EQUAL);
}

void AppendName(char* to, size_t capacity, const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* c = path; *c; ++c) {
    if (*c == L'\\' || *c == L'/') name = c + 1;
  }
  size_t used = size_t(lstrlenA(to));
  if (used + 1 >= capacity) return;
  WideCharToMultiByte(CP_UTF8, 0, name, -1, to + used, int(capacity - used), nullptr, nullptr);
  to[capacity - 1] = 0;
}

// The plug-ins still loaded when a step that calls them all faults in no
// plug-in's code (a stack overflow in Windows' code, say): one is named, several
// are listed as the suspects.
void Suspects(char* to, size_t capacity) {
  const Loaded* still[LOADED_SLOTS];
  int count = 0;
  for (int i = 0; i < loadedCount; ++i) {
    wchar_t now[MAX_PATH];
    DWORD length = GetModuleFileNameW(loaded[i].module, now, MAX_PATH);
    if (length && length < MAX_PATH && lstrcmpiW(now, loaded[i].path) == 0) still[count++] = &loaded[i];
  }
  to[0] = 0;
  if (count == 1) {
    AppendName(to, capacity, still[0]->path);
    return;
  }
  lstrcpynA(to, "a plug-in", int(capacity));
  if (count == 0) return;
  lstrcpynA(to + lstrlenA(to), " (", int(capacity) - lstrlenA(to));
  for (int i = 0; i < count; ++i) {
    if (i > 0) lstrcpynA(to + lstrlenA(to), i + 1 == count ? " or " : ", ", int(capacity) - lstrlenA(to));
    AppendName(to, capacity, still[i]->path);
  }
  lstrcpynA(to + lstrlenA(to), ")", int(capacity) - lstrlenA(to));
}

// No allocation, fixed buffers only: it runs from the fault handler.
void RemoveFolder(const wchar_t* folder, int depth) {
  wchar_t path[MAX_PATH];
  int length = lstrlenW(folder);
  if (length + 3 >= MAX_PATH) return;
  lstrcpyW(path, folder);
  lstrcpyW(path + length, L"\\*");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path, &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!lstrcmpW(data.cFileName, L".") || !lstrcmpW(data.cFileName, L"..")) continue;
      if (length + 1 + lstrlenW(data.cFileName) >= MAX_PATH) continue;
      lstrcpyW(path + length + 1, data.cFileName);
      // A link is removed, never followed out of the folder.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (depth < 4 && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveFolder(path, depth + 1);
        RemoveDirectoryW(path);
      } else {
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder);
}

DWORD WINAPI RemoveSessionFolder(void*) {
  RemoveFolder(sessionFolder, 0);
  return 0;
}

// Flushes what the session printed first, since TerminateProcess would drop it, then writes past
// the C library's buffers.
void WriteLine(const char* text) {
  std::fflush(stdout);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}

[[noreturn]] void Report(const EXCEPTION_RECORD& record, HMODULE module, const wchar_t* modulePath) {
  static char line[768];
  static char where[MAX_PATH + 64];
  static char culprit[MAX_PATH];
  const void* address = record.ExceptionAddress;
  if (module && modulePath) {
    const wchar_t* slash = modulePath;
    for (const wchar_t* c = modulePath; *c; ++c) {
      if (*c == L'\\' || *c == L'/') slash = c + 1;
    }
    WideCharToMultiByte(CP_UTF8, 0, slash, -1, culprit, sizeof culprit, nullptr, nullptr);
    std::snprintf(where, sizeof where, "at %s+0x%lx", culprit,
                  static_cast<unsigned long>(reinterpret_cast<const BYTE*>(address) - reinterpret_cast<const BYTE*>(module)));
  } else {
    if (stepPlugin[0]) std::snprintf(culprit, sizeof culprit, "%s", stepPlugin);
    else Suspects(culprit, sizeof culprit);
    unsigned long at = static_cast<unsigned long>(ULONG_PTR(address));
    if (ULONG_PTR(address) < LOWEST_MAPPED) std::snprintf(where, sizeof where, "at 0x%08lx, a call through a null pointer", at);
    else if (module == GetModuleHandleW(nullptr)) std::snprintf(where, sizeof where, "at 0x%08lx, in simhost.exe", at);
    else if (module) std::snprintf(where, sizeof where, "at 0x%08lx, in a module of Windows", at);
    else std::snprintf(where, sizeof where, "at 0x%08lx, in no module (a bad pointer or unloaded code)", at);
  }
  const char* fault = FaultName(record.ExceptionCode);
  char unknown[40];
  if (!fault) {
    std::snprintf(unknown, sizeof unknown, "exception 0x%08lx", static_cast<unsigned long>(record.ExceptionCode));
    fault = unknown;
  }
  char access[64] = "";
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const char* kind = record.ExceptionInformation[0] == 1 ? "writing" : record.ExceptionInformation[0] == 8 ? "executing" : "reading";
    std::snprintf(access, sizeof access, " %s 0x%08lx", kind, static_cast<unsigned long>(record.ExceptionInformation[1]));
  }
  std::snprintf(line, sizeof line, "simhost.exe: %s crashed during %s: %s%s %s\n", culprit,
                stepText[0] ? stepText : "the session", fault, access, where);
  // The first failure decides the exit code; the crash is told after it.
  if (failureCode) WriteLine(failureLine);
  WriteLine(line);
  if (sessionFolder[0]) {
    // After a stack overflow Wine leaves the handler too little stack to look
    // through a folder: a thread of its own does it.
    HANDLE remover = record.ExceptionCode == EXCEPTION_STACK_OVERFLOW
                         ? CreateThread(nullptr, 256 * 1024, RemoveSessionFolder, nullptr, 0, nullptr)
                         : nullptr;
    if (remover) {
      WaitForSingleObject(remover, 5000);
    } else if (record.ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
      RemoveSessionFolder(nullptr);
    }
  }
  UINT code = failureCode ? UINT(failureCode) : UINT(CRASHED);
  TerminateProcess(GetCurrentProcess(), code);
  ExitProcess(code);
}

LONG CALLBACK FirstLook(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if (!FaultName(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  static wchar_t path[MAX_PATH];
  HMODULE module = ModuleAt(record.ExceptionAddress);
  bool plugin = IsPluginModule(module, path, MAX_PATH);
  // Windows' own code may fault on purpose and handle it (a probe of a
  // pointer); a fault there is left to whoever handles it, unless the stack is gone.
  if (plugin) Report(record, module, path);
  // A null path makes Report name the plug-in last noted, as the address itself points to none.
  if (!module || record.ExceptionCode == EXCEPTION_STACK_OVERFLOW) Report(record, module, nullptr);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI NobodyHandled(EXCEPTION_POINTERS* info) {
  static wchar_t path[MAX_PATH];
  HMODULE module = ModuleAt(info->ExceptionRecord->ExceptionAddress);
  Report(*info->ExceptionRecord, module, IsPluginModule(module, path, MAX_PATH) ? path : nullptr);
}

void CopyText(char* to, size_t capacity, const char* from) {
  std::snprintf(to, capacity, "%s", from ? from : "");
}

}  // namespace

void GuardAgainstCrashes() {
  // The Windows folder holds the system folder: both are Windows' own.
  UINT length = GetWindowsDirectoryW(systemFolder, MAX_PATH);
  systemFolderLength = length < MAX_PATH ? length : 0;
  // The call writes the former size back, hence the copy. It covers the calling thread alone, so
  // this must run on the thread that calls the plug-ins.
  ULONG guarantee = HANDLER_STACK_BYTES;
  SetThreadStackGuarantee(&guarantee);
  AddVectoredExceptionHandler(1, FirstLook);
  SetUnhandledExceptionFilter(NobodyHandled);
}

void NoteStep(const char* step, const char* plugin) {
  // Copied and cut to fit, so the caller may pass a string that dies soon after.
  CopyText(stepText, sizeof stepText, step);
  CopyText(stepPlugin, sizeof stepPlugin, plugin);
}

void NoteFailure(int code, const char* reason) {
  if (failureCode) return;
  failureCode = code;
  std::snprintf(failureLine, sizeof failureLine, "simhost.exe: %s\n", reason ? reason : "");
}

void NoteLoaded(HMODULE module) {
  if (loadedCount >= LOADED_SLOTS) return;
  DWORD length = GetModuleFileNameW(module, loaded[loadedCount].path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  loaded[loadedCount++].module = module;
}

void NoteSessionFolder(const wchar_t* folder) {
  sessionFolder[0] = 0;
  if (lstrlenW(folder) < MAX_PATH) lstrcpyW(sessionFolder, folder);
}

}  // namespace runner
