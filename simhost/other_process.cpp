// A helper program started beside the test program, for what only another
// process can show. The two agree on two named events: the helper sets the
// first when it is ready, waits for the second, then answers by its exit code.
#include "simhost.h"

namespace sim {

bool OtherProcess::Start(const wchar_t* program, const std::wstring& arguments) {
  static unsigned serial;
  std::wstring name = L"corvane-other-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  ready_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-ready").c_str());
  done_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-done").c_str());
  std::wstring path = PluginPath();
  path = path.substr(0, path.find_last_of(L'\\') + 1) + program;
  std::wstring command = L"\"" + path + L"\" " + name + L"-ready " + name + L"-done " + arguments;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION started = {};
  if (!ready_ || !done_ ||
      !CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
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

}  // namespace sim
