// Test plumbing around the simulated player's windows and this thread's queue.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "simhost.h"

namespace fixture {

// A procedure in front of the player's main window that sees each request
// (WM_USER, by code) before the player answers it; lets a test act at that
// moment, as a player that runs a message loop inside a request would.
class RequestTap {
 public:
  RequestTap(sim::Host& host, std::function<void(int code, WPARAM argument)> onRequest);
  ~RequestTap();
  RequestTap(const RequestTap&) = delete;
  RequestTap& operator=(const RequestTap&) = delete;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_;
  WNDPROC previous_;
  std::function<void(int, WPARAM)> onRequest_;
};

// Counts the window-less timer messages this thread's loop takes off its queue.
class TimerWatch {
 public:
  TimerWatch();
  ~TimerWatch();
  TimerWatch(const TimerWatch&) = delete;
  TimerWatch& operator=(const TimerWatch&) = delete;
  int Ticks() const { return ticks_; }
  // Identifiers seen, for stopping a timer whose code lives in a module about to be unloaded.
  const std::vector<UINT_PTR>& Ids() const { return ids_; }
  // From now on a timer whose routine lies in `module`'s image is stopped at its
  // next tick and its message taken away, as if its process had gone: for a
  // module about to be unloaded without its quit.
  void DropTimersOf(HMODULE module);

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_;
  int ticks_ = 0;
  std::vector<UINT_PTR> ids_;
  ULONG_PTR droppedBegin_ = 0, droppedEnd_ = 0;
};

// The WM_USER codes sent to the main window, in order, and a list of codes
// in the player's words ("{get play time, get playlist length}").
std::vector<int> SentCodes(const sim::Host& host);
std::string CodesText(const std::vector<int>& codes);

// The keys of one section as the platform reads them, "key=value" in file order.
std::vector<std::wstring> SectionLines(const std::wstring& file, const wchar_t* section);
bool Exists(const std::wstring& path);

}  // namespace fixture
