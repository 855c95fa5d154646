/*
 * Redirects this process's HKEY_CURRENT_USER with RegOverridePredefKey, then works the options
 * page by sending messages to its controls. ScratchUser reads the real Run values before the
 * redirection and again after lifting it, and the two lists must match. OptionsPage takes its
 * settings first; Open then loads and initialises the plug-in and shows the page. The control
 * helpers look up the shown tab's dialog on each call, so no window handle goes stale when the tab
 * changes.
 */
#include "page.h"

#include <aclapi.h>
#include <commctrl.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>

#include "session.h"

namespace options_test {
namespace {

// Returns name and data pairs in enumeration order. The data keeps its stored terminator because
// its length comes from the byte count: "ab" as REG_SZ is 6 bytes and gives three characters. A
// value whose data exceeds the 8192-byte buffer is skipped.
std::vector<std::pair<std::wstring, std::wstring>> ValuesOf(HKEY key) {
  std::vector<std::pair<std::wstring, std::wstring>> values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    // Both lengths are set anew in each pass, since the call overwrites them with the sizes it
    // found.
    DWORD nameLength = 16384;
    BYTE data[8192];
    DWORD size = sizeof data;
    LONG result = RegEnumValueW(key, i, name, &nameLength, nullptr, nullptr, data, &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    values.push_back({name, std::wstring(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t))});
  }
  return values;
}

std::vector<std::pair<std::wstring, std::wstring>> RealRunValues() {
  std::vector<std::pair<std::wstring, std::wstring>> values;
  HKEY run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_READ, &run) != ERROR_SUCCESS) return values;
  values = ValuesOf(run);
  RegCloseKey(run);
  return values;
}

// A security descriptor that lets everyone do `access`, and nothing else.
void SetAccess(HKEY key, DWORD access) {
  wchar_t text[64];
  // The P flag blocks entries inherited from the parent key, which could otherwise grant more than
  // `access`. KEY_READ, for example, gives D:P(A;;0x20019;;;WD).
  swprintf(text, 64, L"D:P(A;;0x%lx;;;WD)", static_cast<unsigned long>(access));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor));
  LocalFree(descriptor);
}

// #32770 is the window class of system dialogs. A longer class name is cut to fit the buffer and
// cannot match.
bool IsDialog(HWND window) {
  wchar_t cls[16];
  return GetClassNameW(window, cls, 16) && lstrcmpW(cls, L"#32770") == 0;
}

}  // namespace

ScratchUser::ScratchUser(bool withRunKey) {
  // Must come before the redirection, or the snapshot would show the scratch key instead of the
  // real one.
  realRunBefore_ = RealRunValues();
  static unsigned counter;
  // Process id and counter give each instance its own key, so test programs running side by side
  // do not share one.
  path_ = L"Software\\Corvane tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &scratch_, nullptr));
  // Without the redirection the tests would change the real Run key: no test runs then.
  if (!scratch_ || RegOverridePredefKey(HKEY_CURRENT_USER, scratch_) != ERROR_SUCCESS) {
    std::fprintf(stderr, "the current user's registry could not be redirected into a scratch key\n");
    std::abort();
  }
  // HKEY_CURRENT_USER already means the scratch key here, so this Run key is created inside it.
  if (withRunKey) {
    HKEY run;
    EXPECT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr));
    RegCloseKey(run);
  }
}

ScratchUser::~ScratchUser() {
  // Full access again, so that the scratch tree can go.
  HKEY run;
  // WRITE_DAC is enough to open the key even after RestrictRunKey, which leaves that right in
  // place. This has to happen while the redirection stands, or the real Run key's access would be
  // rewritten.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, WRITE_DAC, &run) == ERROR_SUCCESS) {
    SetAccess(run, KEY_ALL_ACCESS);
    RegCloseKey(run);
  }
  // path_ is relative to the real current user, so the redirection must end before the tree can be
  // deleted by that path.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(scratch_);
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()));
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Corvane tests");  // fails while another test's key is in it
  EXPECT_EQ(realRunBefore_, RealRunValues()) << "the real Run key changed";
}

bool ScratchUser::RunKeyExists() const {
  HKEY run;
  // A key that exists but denies KEY_QUERY_VALUE also answers false.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &run) != ERROR_SUCCESS) return false;
  RegCloseKey(run);
  return true;
}

std::vector<std::wstring> ScratchUser::RunValueNames() const {
  std::vector<std::wstring> names;
  HKEY run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &run) != ERROR_SUCCESS) return names;
  for (const auto& value : ValuesOf(run)) names.push_back(value.first);
  RegCloseKey(run);
  return names;
}

bool ScratchUser::ReadRunValue(std::wstring* data, DWORD* type, DWORD* bytes, const wchar_t* name) const {
  HKEY run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &run) != ERROR_SUCCESS) return false;
  wchar_t buffer[4096] = {};
  // The size offered is one character short of the buffer. Data longer than that makes the query
  // fail, and the method returns false with the outputs untouched.
  DWORD size = sizeof buffer - sizeof(wchar_t), kind = 0;
  LONG result = RegQueryValueExW(run, name, nullptr, &kind, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(run);
  if (result != ERROR_SUCCESS) return false;
  std::wstring text(buffer, size / sizeof(wchar_t));
  // `bytes` still reports the stored size: "ab" with its terminator gives two characters of text
  // but 6 bytes, so a test can tell whether the terminator was written.
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  if (data) *data = text;
  if (type) *type = kind;
  if (bytes) *bytes = size;
  return true;
}

void ScratchUser::WriteRunValue(const std::wstring& data, const wchar_t* name, DWORD type) {
  HKEY run;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &run));
  // The added one counts the terminator, so "ab" is stored as 6 bytes.
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(run, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                          DWORD((data.size() + 1) * sizeof(wchar_t))));
  RegCloseKey(run);
}

void ScratchUser::DeleteRunValue(const wchar_t* name) {
  HKEY run;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &run));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(run, name));
  RegCloseKey(run);
}

void ScratchUser::RestrictRunKey(DWORD access) {
  HKEY run;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, WRITE_DAC, &run));
  // The two extra rights let the destructor, or a second call, open the key again to change its
  // access.
  SetAccess(run, access | READ_CONTROL | WRITE_DAC);
  RegCloseKey(run);
}

OptionsPage::~OptionsPage() { Quit(); }

void OptionsPage::Set(const wchar_t* key, const std::wstring& value) {
  WritePrivateProfileStringW(L"Corvane", key, value.c_str(), host.iniFile.c_str());
}

void OptionsPage::Set(const wchar_t* key, long value) { Set(key, std::to_wstring(value)); }

::testing::AssertionResult OptionsPage::Open(Tab tab) {
  // The tab is chosen through the saved settings, before the plug-in is loaded: Autoplay writes 0,
  // Extra writes 1.
  Set(L"wa_cur_page", long(tab));
  ::testing::AssertionResult loaded = session::Load(host);
  if (!loaded) return loaded;
  // Set before Init, so that a failed Init is still followed by the exit and the unload.
  loaded_ = true;
  if (host.Init() != 0) return ::testing::AssertionFailure() << "init failed";
  host.Pump();
  host.Config();
  if (!TabDialog()) return ::testing::AssertionFailure() << "no tab dialog is shown";
  return ::testing::AssertionSuccess();
}

// Looks only at direct children of the page and returns the first dialog in z-order.
HWND OptionsPage::TabDialog() const {
  if (!host.pageDialog) return nullptr;
  for (HWND child = GetWindow(host.pageDialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsDialog(child)) return child;
  }
  return nullptr;
}

void OptionsPage::Select(Tab tab) {
  HWND tabs = host.pageDialog ? FindWindowExW(host.pageDialog, nullptr, WC_TABCONTROLW, nullptr) : nullptr;
  ASSERT_NE(nullptr, tabs) << "no page is shown";
  sim::ClickTab(tabs, int(tab));
}

HWND OptionsPage::Control(int id) const {
  HWND tab = TabDialog();
  return tab ? GetDlgItem(tab, id) : nullptr;
}

void OptionsPage::Click(int id) {
  HWND control = Control(id);
  ASSERT_NE(nullptr, control) << "no control " << id;
  // SendMessageW returns after the click has been handled, so a test can check the outcome on its
  // next line.
  SendMessageW(control, BM_CLICK, 0, 0);
}

// A missing control also gives false, as it does in Enabled.
bool OptionsPage::Checked(int id) const {
  HWND control = Control(id);
  return control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool OptionsPage::Enabled(int id) const {
  HWND control = Control(id);
  return control && IsWindowEnabled(control);
}

std::wstring OptionsPage::Text(int id) const {
  HWND control = Control(id);
  if (!control) return L"<no control>";
  // Keeps a missing control distinct from one whose text is empty.
  return sim::WindowText(control);
}

void OptionsPage::Type(int id, const std::wstring& text) {
  HWND control = Control(id);
  ASSERT_NE(nullptr, control) << "no control " << id;
  // 0 and -1 select the whole text. The edit control then reports the replacement to its parent
  // with EN_CHANGE, as it does for typing.
  SendMessageW(control, EM_SETSEL, 0, -1);
  SendMessageW(control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void OptionsPage::TypeMore(int id, const std::wstring& text) {
  HWND control = Control(id);
  ASSERT_NE(nullptr, control) << "no control " << id;
  int end = GetWindowTextLengthW(control);
  // Equal start and end make an empty selection, a caret: after "abc" both are 3 and nothing is
  // replaced.
  SendMessageW(control, EM_SETSEL, WPARAM(end), LPARAM(end));
  SendMessageW(control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void OptionsPage::ClosePlayer() { Quit(); }

// The player's normal exit: its main window closes (which stops the plug-in's
// timer) and goes with the Preferences it owns, then the quit; the test frees
// the module, which the player never does.
void OptionsPage::Quit() {
  if (!loaded_) return;
  // Cleared first, so the destructor's call after ClosePlayer does nothing.
  loaded_ = false;
  host.Exit();
  host.Unload();
}

std::wstring OptionsPage::Saved(const wchar_t* key) const { return host.ReadIni(host.iniFile, L"Corvane", key); }

// An absent key reads as "<missing>", which wcstol turns into 0, the same as a stored zero.
DWORD OptionsPage::SavedOptions() const { return DWORD(wcstol(Saved(L"options").c_str(), nullptr, 10)); }

}  // namespace options_test
