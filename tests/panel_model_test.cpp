// The stand-in host's panel: a greyed control is refused unless the user's action is forced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_plugin.h"

using tamrel_host::FailureKind;
using tamrel_host::Handle;

namespace {

class PanelModelTest : public FakePluginTest {};

TEST_F(PanelModelTest, GreyedControlIsRefusedUnlessForced) {
  register_effect({{MSG_INTERFACE, 1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  fake.on_effect = [&](H, H, int32_t, int64_t) {
    build_panel(host);
    return 0;
  };
  host.open_panel(object);
  fn<fxConDisable_fn>("fxConDisable")(host.control("Go")->handle);
  fake.events.clear();
  EXPECT_EQ(host.press("Go"), -1);
  expect_one_failure(FailureKind::GreyedControl);
  EXPECT_EQ(host.press("Go", true), 0);
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
}

}  // namespace
