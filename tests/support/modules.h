// The real plug-in and the user plug-in in one simulated player, as two modules
// sharing the framework. Only the layouts come from the framework's header; none
// of its code is linked into the test program.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prefs/prefs.h"
#include "session.h"
#include "simhost.h"
#include "user_plugin.h"

namespace prefs_test {

enum class Order { CorvaneFirst, UserFirst };
inline const char* OrderName(Order order) { return order == Order::CorvaneFirst ? "corvane first" : "user first"; }

struct UserModule {
  sim::Plugin* plugin = nullptr;
  UserPluginState* state = nullptr;
  UserAddPageRoutine addPage = nullptr;
  UserOpenPageRoutine openPage = nullptr;
  UserSetTabNameRoutine setTabName = nullptr;
  UserShowTabsRoutine showTabs = nullptr;
  UserRemovePagesRoutine removePages = nullptr;
  UserAddPlacedPageRoutine addPlacedPage = nullptr;
  UserRemoveOwnPagesRoutine removeOwnPages = nullptr;
  UserAddPageOverRoutine addPageOver = nullptr;
};

class Modules {
 public:
  explicit Modules(sim::HostOptions options = sim::HostOptions()) : host(std::move(options)) {}
  sim::Host host;
  UserModule user;

  // Loads and initialises the real plug-in.
  ::testing::AssertionResult StartCorvane() { return session::Start(host); }
  // Loads the user plug-in (from `path`, a copy of it, when given); `init` also
  // runs its initialisation, which registers its pages.
  ::testing::AssertionResult StartUser(bool init = true, const std::wstring& path = std::wstring()) {
    user.plugin = host.LoadPlugin(path.empty() ? sim::BesideProgram(USER_PLUGIN_FILE) : path);
    if (!user.plugin) return ::testing::AssertionFailure() << "the user plug-in did not load";
    HMODULE m = user.plugin->module;
    user.state = reinterpret_cast<UserStateRoutine>(GetProcAddress(m, USER_STATE_EXPORT))();
    user.addPage = reinterpret_cast<UserAddPageRoutine>(GetProcAddress(m, USER_ADD_PAGE_EXPORT));
    user.openPage = reinterpret_cast<UserOpenPageRoutine>(GetProcAddress(m, USER_OPEN_PAGE_EXPORT));
    user.setTabName = reinterpret_cast<UserSetTabNameRoutine>(GetProcAddress(m, USER_SET_TAB_NAME_EXPORT));
    user.showTabs = reinterpret_cast<UserShowTabsRoutine>(GetProcAddress(m, USER_SHOW_TABS_EXPORT));
    user.removePages = reinterpret_cast<UserRemovePagesRoutine>(GetProcAddress(m, USER_REMOVE_PAGES_EXPORT));
    user.addPlacedPage = reinterpret_cast<UserAddPlacedPageRoutine>(GetProcAddress(m, USER_ADD_PLACED_PAGE_EXPORT));
    user.removeOwnPages = reinterpret_cast<UserRemoveOwnPagesRoutine>(GetProcAddress(m, USER_REMOVE_OWN_PAGES_EXPORT));
    user.addPageOver = reinterpret_cast<UserAddPageOverRoutine>(GetProcAddress(m, USER_ADD_PAGE_OVER_EXPORT));
    if (init && user.plugin->Init() != 0) return ::testing::AssertionFailure() << "user init failed";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Start(Order order) {
    auto first = order == Order::CorvaneFirst ? StartCorvane() : StartUser();
    if (!first) return first;
    return order == Order::CorvaneFirst ? StartUser() : StartCorvane();
  }

  // The table published on the first child of the player's main window.
  PrefsFramework* Table() const {
    return static_cast<PrefsFramework*>(GetPropW(GetWindow(host.mainWindow, GW_CHILD), PREFS_TABLE_PROPERTY));
  }
  PageRecord* Page(int index) const {
    PrefsFramework* t = Table();
    return t && index >= 0 && index < t->pageCount ? t->pages[index] : nullptr;
  }
  int UserPage(UserPage kind) const { return user.state->pageIndex[kind]; }

  // The owner's teardown first, so that the user never has pages in a live table
  // at its own quit (it would stay loaded for the rest of the process). An order
  // of the tests' own: the player quits in reverse order of loading, after its
  // windows are gone, so that a user module stays loaded until the process ends.
  void QuitBoth(Order order) {
    if (order == Order::CorvaneFirst) {
      host.QuitAlone();
      user.plugin->QuitAlone();
    } else {
      user.plugin->QuitAlone();
      host.QuitAlone();
    }
  }
};

// A copy of a module under a name of its own in the player's folder, or empty:
// a module that keeps itself loaded stays for the rest of the process.
inline std::wstring CopyInto(const sim::Host& host, const std::wstring& from, const std::wstring& name) {
  std::wstring path = host.iniDirectory + L"\\" + name;
  return CopyFileW(from.c_str(), path.c_str(), FALSE) ? path : std::wstring();
}

// The module that holds `address`, or null.
inline HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(address), &module);
  return module;
}

inline std::wstring WideName(const PageRecord* page) {
  return reinterpret_cast<const wchar_t*>(page->nameBuffer);
}
inline int CurrentTab(const PageRecord* page) { return int(HIWORD(page->tabAndDialogId)); }
inline int TabCount(const PageRecord* page) { return int(HIWORD(page->tabCountAndItemParam)); }

// Busy blocks of the process heap, which the local heap allocates from.
inline std::vector<const void*> BusyHeapBlocks() {
  std::vector<const void*> blocks;
  HANDLE heap = GetProcessHeap();
  HeapLock(heap);
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) blocks.push_back(entry.lpData);
  }
  HeapUnlock(heap);
  return blocks;
}

}  // namespace prefs_test
