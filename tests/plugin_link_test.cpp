// The stand-in host's link to the plug-in: messages reach a module as its masks allow, the
// refresh a call asks for runs after the call returns, and the plug-in is never re-entered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
  // When false, the send must both answer none and leave no event.
  bool delivered;
};

TEST_F(PluginLinkTest, MessagesReachAModuleOnlyAsItsMasksAllow) {
  // 0x1805 has bits 0x1000, 0x800, 4 and 1; -1 has all 64 bits set.
  register_effect({{MSG_STATE, 0x1805}, {MSG_ACTION, -1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  // A sub-code gets through when it is not 0 and all its bits lie in the mask: 0x801 is 0x800 and
  // 1, both in 0x1805, while 0x802 brings in 2 and is held back. The last case has bit 0 in the
  // mask but bit 32 outside it, so a comparison cut to 32 bits would deliver it.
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
  // Nothing is described or declared between the two registrations, so "bare" shows whether
  // anything of "fake" is carried over.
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
      // Asked for inside the plug-in's call: a refresh run on the spot would put "control 1" ahead
      // of "returning" in the events.
      update(REFRESH_INTERFACE, 0);
      fake.events.push_back("returning");
    }
    return 0;
  };
  host.add_effect(object);  // no STATE message declared: only marks the object
  fake.events.clear();
  host.open_panel(object);
  // An effect event gives the message kind, then the sub-code. The refresh calls the control with
  // 1, where a press calls it with 0.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"effect 29 1", "returning", "control 1", "effect 10 2097152"}));
  EXPECT_EQ(host.refresh_requests(), std::vector<int32_t>{REFRESH_INTERFACE});
}

TEST_F(PluginLinkTest, RefreshThatKeepsAskingIsCutOff) {
  open_panel_of_one_button();
  auto update = fn<fxInterfaceUpdate_fn>("fxInterfaceUpdate");
  // Each run asks for the next refresh, the runs made by a refresh included, so only the host can
  // end the chain.
  fake.on_control = [&](H, H, int64_t) { return update(REFRESH_INTERFACE, 0); };
  fake.events.clear();
  EXPECT_EQ(host.press("Go"), 1);
  // More than two events prove that the refresh did repeat; the upper bound proves the cut-off
  // without fixing its exact count.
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
  // A nested message let through would have added an effect event here.
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
  expect_one_failure(FailureKind::ReEntered);
}

// ---- the plug-in let go -------------------------------------------------------------------------

// From messiahExit on, every call of the plug-in is a failure and answered none; messiahEntry
// welcomes it again.
TEST_F(PluginLinkTest, CallsFromMessiahExitOnAreFailuresAnsweredNone) {
  auto create = fn<fxArmatureCreate_fn>("fxArmatureCreate");
  // Starts as non-null, so that the null found later proves the hook ran and its call was answered
  // none.
  H made_in_exit = reinterpret_cast<H>(1);
  fake.on_exit = [&] { made_in_exit = create("in exit", 0); };
  host.call_exit();
  EXPECT_EQ(made_in_exit, nullptr);
  EXPECT_EQ(create("after exit", 0), nullptr);
  EXPECT_TRUE(host.armatures().empty());
  const std::vector<tamrel_host::Failure> failures = host.failure_records();
  ASSERT_EQ(failures.size(), 2u);
  for (const tamrel_host::Failure& failure : failures) {
    EXPECT_EQ(failure.kind, FailureKind::AfterExit);
    EXPECT_EQ(failure.function, "fxArmatureCreate");
  }
  // rfind from position 0 tests only the start of the text. The two texts also show that the
  // records keep the order of the calls.
  EXPECT_EQ(failures[0].text.rfind("fxArmatureCreate: called during messiahExit", 0), 0u) << failures[0].text;
  EXPECT_EQ(failures[1].text.rfind("fxArmatureCreate: called after messiahExit", 0), 0u) << failures[1].text;
  host.clear_failures();
  ASSERT_EQ(host.call_entry(), 0);
  EXPECT_NE(create("welcome again", 0), nullptr);
}

// ---- names ------------------------------------------------------------------------------------

struct NameCase {
  const char* what;
  std::string name;
  bool sound;
};

// The plug-in's name (in messiahEntry's buffer) and a module's (fxModuleRegister) follow one rule:
// 1 to 255 characters of printable ASCII.
TEST_F(PluginLinkTest, APluginOrModuleNameIsOneTo255PrintableAsciiCharacters) {
  const NameCase cases[] = {
      {"a word", "Tamrel", true},
      {"blanks and signs", "tamrel drag ~!", true},
      {"255 characters", std::string(255, 'n'), true},
      {"empty", "", false},
      {"255 bytes of 0xFF", std::string(255, '\xFF'), false},
      {"a UTF-8 letter", "Tamr\xC3\xA9l", false},
      {"a control byte", "Tam\trel", false},
      {"DEL", "Tamrel\x7F", false},
  };
  auto register_module = fn<fxModuleRegister_fn>("fxModuleRegister");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra byte is the closing NUL, so a name of 255 characters takes 256 bytes of the
    // buffer.
    fake.on_entry = [&c](char* buffer) { std::memcpy(buffer, c.name.c_str(), c.name.size() + 1); };
    // An unsound name is recorded as a failure, yet the entry itself still succeeds.
    ASSERT_EQ(host.call_entry(), 0);
    register_module(MODULE_TYPE_ACTION, c.name.c_str(), fake_effect, 0);
    // One failure comes from the entry's name and one from the module's, as both are given the
    // same text.
    const std::vector<FailureKind> expected =
        c.sound ? std::vector<FailureKind>{} : std::vector<FailureKind>{FailureKind::BadName, FailureKind::BadName};
    EXPECT_EQ(host.failure_kinds(), expected);
    host.clear_failures();
  }
  // Only the buffer's first 255 bytes are the plug-in's: a module name goes on past them.
  register_module(MODULE_TYPE_ACTION, std::string(256, 'n').c_str(), fake_effect, 0);
  // 256 characters is one past the limit, and only the module's name is given here, hence a single
  // failure.
  expect_one_failure(FailureKind::BadName);
}

}  // namespace
