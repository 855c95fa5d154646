// Several plug-in modules in one simulated player: each copy of the DLL is a
// module of its own with its own descriptor, and the host frees every one.
#include <gtest/gtest.h>

#include <string>

#include "simhost.h"

using namespace sim;

// Module lifetime is observed through GetModuleHandleW, which adds no reference, so a null result
// means the module has left the process. The first test unloads one copy by hand and leaves the
// rest to the end of the host's scope; the second expects a refused library to be gone while its
// host still lives.
TEST(SeveralPlugins, EachCopyIsItsOwnModule) {
  // Outlives the inner block because secondPath is looked up again once the host is destroyed.
  std::wstring secondPath, thirdPath;
  {
    Host host;
    ASSERT_TRUE(host.Load(PluginPath()));
    // Loading one path twice would return the same handle, so each module needs its own file.
    secondPath = host.CopyOfPlugin(L"gen_second.dll");
    thirdPath = host.CopyOfPlugin(L"gen_third.dll");
    ASSERT_FALSE(secondPath.empty());
    ASSERT_FALSE(thirdPath.empty());
    Plugin* second = host.LoadPlugin(secondPath);
    Plugin* third = host.LoadPlugin(thirdPath);
    ASSERT_TRUE(second && third) << (host.loadErrors.empty() ? "" : host.loadErrors[0]);

    const HMODULE modules[] = {host.module, second->module, third->module};
    const GeneralPurposeRecord* descriptors[] = {host.descriptor, second->descriptor, third->descriptor};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(host.mainWindow, descriptors[i]->hostWindow);
      EXPECT_EQ(modules[i], descriptors[i]->instance);
      // Compares each pair once: i = 2 against 0 and 1, i = 0 against nothing.
      for (int j = 0; j < i; ++j) {
        EXPECT_NE(modules[j], modules[i]);
        EXPECT_NE(descriptors[j], descriptors[i]);
      }
    }
    EXPECT_EQ(second->module, GetModuleHandleW(secondPath.c_str()));

    third->Unload();
    EXPECT_EQ(nullptr, third->module);
    EXPECT_EQ(nullptr, GetModuleHandleW(thirdPath.c_str()));
    EXPECT_EQ(second->module, GetModuleHandleW(secondPath.c_str()));
  }
  EXPECT_EQ(nullptr, GetModuleHandleW(secondPath.c_str())) << "freed when the host ends";
  EXPECT_EQ(nullptr, GetModuleHandleW(PluginPath().c_str()));
}

TEST(SeveralPlugins, ModuleWithoutEntryIsRefusedAndFreed) {
  const wchar_t* other = L"msimg32.dll";
  // If already loaded, it would survive the host's release and the last check would fail.
  ASSERT_EQ(nullptr, GetModuleHandleW(other)) << "pick a library the program does not load";
  Host host;
  EXPECT_EQ(nullptr, host.LoadPlugin(other));
  ASSERT_EQ(1u, host.loadErrors.size());
  EXPECT_EQ("no winampGetGeneralPurposePlugin export", host.loadErrors[0]);
  EXPECT_TRUE(host.plugins.empty());
  EXPECT_EQ(nullptr, GetModuleHandleW(other));
}
