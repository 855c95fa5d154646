// A helper program beside the running test, started with the names of two
// events and `arguments`: it sets the first when ready, waits for the second,
// and answers by its exit code. For what only another process can show.
#pragma once
#include <windows.h>

#include <string>

namespace fixture {

class OtherProcess {
 public:
  OtherProcess() = default;
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  // True once the helper is ready.
  bool Start(const wchar_t* program, const std::wstring& arguments);
  // Tells it to finish; its exit code, or -1 when it did not end.
  DWORD Finish();

 private:
  HANDLE ready_ = nullptr;
  HANDLE done_ = nullptr;
  HANDLE process_ = nullptr;
};

}  // namespace fixture
