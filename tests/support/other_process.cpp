/*
 * Starts a helper as a child process and steers it through two named manual-reset events whose
 * names go on its command line. Start returns after the ready event or a timeout; Finish sets the
 * done event and collects the exit code. The destructor gives the same signal to a helper that
 * Finish has not ended.
 */
#include "other_process.h"

#include "helpers.h"

namespace fixture {

bool OtherProcess::Start(const wchar_t* program, const std::wstring& arguments) {
  static unsigned serial;
  // The process id separates test programs running at once, the serial separates helpers within
  // one: process 1234 gets corvane-other-1234-1, then corvane-other-1234-2.
  std::wstring name = L"corvane-other-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  ready_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str());
  done_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-done").c_str());
  std::wstring path = sim::BesideProgram(program);
  std::wstring command = L"\"" + path + L"\" " + name + L"-ready " + name + L"-done " + arguments;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  if (!ready_ || !done_ ||
      !CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  // After a timeout process_ stays set, so Finish or the destructor still signals the helper and
  // closes its handle.
  return WaitForSingleObject(ready_, 20000) == WAIT_OBJECT_0;
}

DWORD OtherProcess::Finish() {
  if (!process_) return DWORD(-1);
  SetEvent(done_);
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(process_, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  process_ = nullptr;
  return code;
}

OtherProcess::~OtherProcess() {
  if (process_) {
    SetEvent(done_);
    WaitForSingleObject(process_, 20000);
    CloseHandle(process_);
  }
  if (ready_) CloseHandle(ready_);
  if (done_) CloseHandle(done_);
}

}  // namespace fixture
