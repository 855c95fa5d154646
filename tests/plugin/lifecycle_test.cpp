// Initialisation, quit and uninstall of the real DLL in the simulated player.
#include <gtest/gtest.h>

#include "simhost.h"

using namespace sim;

TEST(Lifecycle, LoadsAndInitialises) {
  Host host;
  ASSERT_TRUE(host.Load(PluginPath())) << (host.loadErrors.empty() ? "" : host.loadErrors[0]);
  EXPECT_EQ(0, host.Init());
  host.Pump();
  EXPECT_STREQ("Corvane v2.5.3", host.descriptor->description);
  host.Quit();
  host.Unload();
}
