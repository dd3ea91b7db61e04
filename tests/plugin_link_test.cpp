// The stand-in host's link to the plug-in: messages reach a module as its masks allow, the
// refresh a call asks for runs after the call returns, and the plug-in is never re-entered.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_plugin.h"

using tamrel_host::FailureKind;
using tamrel_host::Handle;

namespace {

class PluginLinkTest : public FakePluginTest {};

// ---- message routing --------------------------------------------------------------------------

struct MaskCase {
  const char* name;
  int64_t mask;
  int32_t sent_kind;
  int64_t subcode;
  bool delivered;
};

TEST_F(PluginLinkTest, MessagesReachAModuleOnlyAsItsMasksAllow) {
  register_effect({{MSG_STATE, 0x1805}, {MSG_ACTION, -1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  const MaskCase cases[] = {
      {"one bit of the mask", 0x1805, MSG_STATE, 0x800, true},
      {"every bit of the mask", 0x1805, MSG_STATE, 0x1805, true},
      {"a bit outside the mask", 0x1805, MSG_STATE, 2, false},
      {"some bits outside the mask", 0x1805, MSG_STATE, 0x801, true},
      {"mixed in and out", 0x1805, MSG_STATE, 0x802, false},
      {"sub-code 0", 0x1805, MSG_STATE, 0, false},
      {"a kind never declared", 0x1805, MSG_UPDATE, 1, false},
      {"upper half with an all-bits mask", -1, MSG_ACTION, int64_t{1} << 40, true},
      {"upper half outside the mask", 0x1805, MSG_STATE, 1 | (int64_t{1} << 32), false},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake.events.clear();
    const std::optional<int32_t> answer = host.send_effect(nullptr, object, c.sent_kind, c.subcode);
    EXPECT_EQ(answer.has_value(), c.delivered);
    EXPECT_EQ(fake.events.size(), c.delivered ? 1u : 0u);
  }
}

TEST_F(PluginLinkTest, DescriptionAndMasksGoToTheModuleRegisteredNext) {
  register_effect({{MSG_INTERFACE, 1}});
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "bare", fake_effect, 0);
  ASSERT_EQ(host.modules().size(), 2u);
  EXPECT_EQ(host.module("fake")->description, "fake");
  EXPECT_EQ(host.module("fake")->masks, (std::map<int32_t, int64_t>{{MSG_INTERFACE, 1}}));
  EXPECT_EQ(host.module("bare")->description, "");
  EXPECT_TRUE(host.module("bare")->masks.empty());
  EXPECT_EQ(host.send_action(nullptr, nullptr, MSG_ACTION, 1), std::nullopt);
}

// ---- refresh ----------------------------------------------------------------------------------

TEST_F(PluginLinkTest, RefreshRunsAfterThePluginCallReturns) {
  register_effect({{MSG_INTERFACE, 1}, {MSG_UPDATE, UPDATE_DISPLAY}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  auto update = fn<fxInterfaceUpdate_fn>("fxInterfaceUpdate");
  fake.on_effect = [&](H, H, int32_t kind, int64_t) {
    if (kind == MSG_INTERFACE) {
      build_panel(host);
      update(REFRESH_INTERFACE, 0);
      fake.events.push_back("returning");
    }
    return 0;
  };
  host.add_effect(object);  // no STATE message declared: only marks the object
  fake.events.clear();
  host.open_panel(object);
  EXPECT_EQ(fake.events, (std::vector<std::string>{"effect 29 1", "returning", "control 1", "effect 10 2097152"}));
  EXPECT_EQ(host.refresh_requests(), std::vector<int32_t>{REFRESH_INTERFACE});
}

TEST_F(PluginLinkTest, RefreshThatKeepsAskingIsCutOff) {
  open_panel_of_one_button();
  auto update = fn<fxInterfaceUpdate_fn>("fxInterfaceUpdate");
  fake.on_control = [&](H, H, int64_t) { return update(REFRESH_INTERFACE, 0); };
  fake.events.clear();
  EXPECT_EQ(host.press("Go"), 1);
  EXPECT_GT(fake.events.size(), 2u);
  EXPECT_LT(fake.events.size(), 20u);
  expect_one_failure(FailureKind::RefreshLoop);
}

TEST_F(PluginLinkTest, PluginIsNeverReEntered) {
  const Handle object = open_panel_of_one_button();
  fake.on_control = [&](H, H, int64_t) {
    EXPECT_EQ(host.send_effect(nullptr, object, MSG_INTERFACE, 1), std::nullopt);
    return 0;
  };
  fake.events.clear();
  host.press("Go");
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
  expect_one_failure(FailureKind::ReEntered);
}

}  // namespace
