/*
 * Listens in on the player's messages: RequestTap replaces the main window's procedure, and
 * TimerWatch hooks the message retrieval of the thread that creates it. The system's callbacks
 * carry no object pointer, so each class finds its live instance through a global, and creating a
 * second one meanwhile aborts. The free functions turn the host's log and INI sections into lists
 * that tests can compare.
 */
#include "player_tap.h"

#include <cstdlib>

#include "codes.h"

namespace fixture {
namespace {
RequestTap* activeTap;
TimerWatch* activeWatch;
}  // namespace

RequestTap::RequestTap(sim::Host& host, std::function<void(int, WPARAM)> onRequest)
    : window_(host.mainWindow), onRequest_(std::move(onRequest)) {
  if (activeTap) std::abort();  // one tap at a time
  activeTap = this;
  previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
}

RequestTap::~RequestTap() {
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  activeTap = nullptr;
}

LRESULT CALLBACK RequestTap::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  RequestTap* tap = activeTap;
  // The callback runs before the message is passed on, and an empty one is skipped.
  if (message == WM_USER && tap->onRequest_) tap->onRequest_(int(lParam), wParam);
  return CallWindowProcW(tap->previous_, window, message, wParam, lParam);
}

TimerWatch::TimerWatch() {
  if (activeWatch) std::abort();
  activeWatch = this;
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
}

TimerWatch::~TimerWatch() {
  UnhookWindowsHookEx(hook_);
  activeWatch = nullptr;
}

// Takes the image size from the module's headers and keeps a half-open range: base 0x10000000 with
// size 0x5000 covers routines up to 0x10004FFF.
void TimerWatch::DropTimersOf(HMODULE module) {
  const auto base = reinterpret_cast<const BYTE*>(module);
  const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  droppedBegin_ = ULONG_PTR(base);
  droppedEnd_ = droppedBegin_ + nt->OptionalHeader.SizeOfImage;
}

LRESULT CALLBACK TimerWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  // For a timer without a window, lParam holds the routine's address. Until DropTimersOf is called
  // both bounds are 0, so nothing matches.
  if (code == HC_ACTION && activeWatch && msg->message == WM_TIMER && !msg->hwnd &&
      ULONG_PTR(msg->lParam) >= activeWatch->droppedBegin_ && ULONG_PTR(msg->lParam) < activeWatch->droppedEnd_) {
    KillTimer(nullptr, msg->wParam);
    // The message is already on its way to the loop; as WM_NULL it no longer leads DispatchMessage
    // to the routine.
    msg->message = WM_NULL;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The hook also runs for peeks that leave the message queued; counting only PM_REMOVE keeps one
  // tick from counting twice.
  if (code == HC_ACTION && wParam == PM_REMOVE && activeWatch && msg->message == WM_TIMER && !msg->hwnd) {
    ++activeWatch->ticks_;
    bool known = false;
    for (UINT_PTR id : activeWatch->ids_) known = known || id == msg->wParam;
    if (!known) activeWatch->ids_.push_back(msg->wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<int> SentCodes(const sim::Host& host) {
  std::vector<int> codes;
  for (const sim::Request& r : host.log) {
    if (r.via == sim::Via::Sent && r.message == WM_USER && r.target == host.mainWindow) codes.push_back(int(r.lParam));
  }
  return codes;
}

std::string CodesText(const std::vector<int>& codes) {
  std::string text;
  for (int c : codes) {
    const char* name = sim::RequestName(c);
    // A code without a name appears as its number; an empty list gives "{}".
    text += (text.empty() ? "" : ", ") + (name ? std::string(name) : std::to_string(c));
  }
  return "{" + text + "}";
}

std::vector<std::wstring> SectionLines(const std::wstring& file, const wchar_t* section) {
  std::vector<wchar_t> buffer(65536);
  DWORD n = GetPrivateProfileSectionW(section, buffer.data(), DWORD(buffer.size()), file.c_str());
  std::vector<std::wstring> lines;
  // The buffer holds zero-terminated lines back to back: for "a=1" and "b=2" `at` goes 0, 4, 8 and
  // stops at n.
  for (DWORD at = 0; at < n && buffer[at];) {
    std::wstring line(&buffer[at]);
    at += DWORD(line.size()) + 1;
    lines.push_back(line);
  }
  return lines;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace fixture
