// The stand-in host's panel: the set built last is the one shown and operated, and a greyed
// control is refused unless the user's action is forced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_plugin.h"

using tamrel_host::FailureKind;
using tamrel_host::Handle;

namespace {

class PanelModelTest : public FakePluginTest {};

TEST_F(PanelModelTest, GreyedControlIsRefusedUnlessForced) {
  open_panel_of_one_button();
  fn<fxConDisable_fn>("fxConDisable")(host.control("Go")->handle);
  fake.events.clear();
  EXPECT_EQ(host.press("Go"), -1);
  expect_one_failure(FailureKind::GreyedControl);
  EXPECT_EQ(host.press("Go", true), 0);
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
}

TEST_F(PanelModelTest, TheCurrentControlsAreTheSetBuiltInTheLastBuildingCall) {
  register_effect({{MSG_INTERFACE, 1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  int builds = 1;
  fake.on_effect = [&](H, H, int32_t, int64_t) {
    for (int i = 0; i < builds; ++i) build_panel(host);  // one call: one set, however many blocks
    return 0;
  };
  host.open_panel(object);
  builds = 2;
  host.open_panel(object);
  ASSERT_EQ(host.controls().size(), 3u);
  const tamrel_host::ControlSet set = host.current_controls();
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].handle, host.controls()[1].handle);
  EXPECT_EQ(set[1].handle, host.controls()[2].handle);
  EXPECT_EQ(set[1].block, host.blocks()[2].handle);
  EXPECT_EQ(host.control("Go"), &set[0]);  // a label names the first of the set
}

}  // namespace
