/*
 * Turns a fault during the session into one line on stderr and the CRASHED exit code. NoteStep
 * keeps the current step and plug-in in static buffers, which the handlers installed by
 * GuardAgainstCrashes read, so a step must be noted before the call it describes. FirstLook sees
 * an exception ahead of any frame handler and reports faults in plug-in code, in no module or from
 * an exhausted stack; NobodyHandled reports what is left unhandled. Both end in Report, which does
 * not return.
 */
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
// Zero when the folder's path could not be had or did not fit; IsPluginModule then skips its
// comparison.
unsigned systemFolderLength;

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

// The module holding `address`, or null.
HMODULE ModuleAt(const void* address) {
  HMODULE module = nullptr;
  // The flags make the second argument an address inside the module, not a name, and take no
  // reference, so nothing has to be freed.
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
    // A module's handle is its load address: a fault at 0x10001234 in a module loaded at
    // 0x10000000 reads +0x1234, wherever it is loaded next time.
    std::snprintf(where, sizeof where, "at %s+0x%lx", culprit,
                  static_cast<unsigned long>(reinterpret_cast<const BYTE*>(address) - reinterpret_cast<const BYTE*>(module)));
  } else {
    // With no plug-in module to blame, the plug-in last noted is named.
    std::snprintf(culprit, sizeof culprit, "%s", stepPlugin[0] ? stepPlugin : "a plug-in");
    if (module) std::snprintf(where, sizeof where, "at 0x%08lx, in a module of Windows", static_cast<unsigned long>(ULONG_PTR(address)));
    else std::snprintf(where, sizeof where, "at 0x%08lx, in no module (a bad pointer or unloaded code)", static_cast<unsigned long>(ULONG_PTR(address)));
  }
  const char* fault = FaultName(record.ExceptionCode);
  char unknown[40];
  // Reached from NobodyHandled alone, since FirstLook lets only listed codes through.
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
  WriteLine(line);
  // Ends the process without running the modules' detach code, as ExitProcess would, since a
  // plug-in that has just faulted may fault there again.
  TerminateProcess(GetCurrentProcess(), CRASHED);
  ExitProcess(CRASHED);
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

}  // namespace runner
