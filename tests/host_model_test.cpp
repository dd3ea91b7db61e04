// The stand-in host itself: its strictness, its message routing, its refresh, its scene files
// and meshes. Most cases drive a small plug-in of the test's own, linked in, so that each
// checks one promise of the host without depending on what Tamrel.mp does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/host_checks.h"
#include "support/host_function_list.h"
#include "support/mesh_lists.h"
#include "support/plugin_fixture.h"
#include "tamrel/host_function_list.h"
#include "tamrel_host/host.h"
#if !defined(_WIN32)
#include "tamrel/open_file_name.h"  // the stand-in host's own dialog; Windows shows the system's
#endif

using tamrel_host::FailureKind;
using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::Mesh;
using tamrel_host::Point;
using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

namespace {

// ---- a plug-in of the test's own --------------------------------------------------------------

struct FakePlugin {
  // Null until the host's initialise runs fake_entry. Tests ask through it when the group matters;
  // the fixture's fn asks the host by name alone.
  host_lookup_fn lookup = nullptr;
  std::vector<std::string> events;  // what the host delivered, in order
  // Run for each effect message, with context, target, kind and sub-code; its result is the answer
  // to the host. When empty, the answer is 0.
  std::function<int32_t(H, H, int32_t, int64_t)> on_effect;
  // Run for each control event, with control, object and event; when empty, the answer is 0.
  std::function<int32_t(H, H, int64_t)> on_control;
};
// Global because the host calls plain function pointers, which carry no state of a test. Every
// test of the fixture shares it, so SetUp has to reset it, and a second host in the same process
// writes to it as well.
FakePlugin fake;

int32_t TAMREL_CDECL fake_api() { return HOST_API_VERSION; }
// Keeps the lookup the host hands over, the one thing the tests need from start-up, and answers 0,
// which SetUp expects to come back from initialise.
int32_t TAMREL_CDECL fake_entry(char*, host_lookup_fn lookup, uint32_t, uint32_t) {
  fake.lookup = lookup;
  return 0;
}
void TAMREL_CDECL fake_exit() {}

// Notes the message before it runs the hook, so whatever the hook adds to the events stands after
// the message that caused it. An entry reads kind, then sub-code: "effect 29 1".
int32_t TAMREL_CDECL fake_effect(H context, H target, int32_t kind, int64_t subcode) {
  fake.events.push_back("effect " + std::to_string(kind) + " " + std::to_string(subcode));
  return fake.on_effect ? fake.on_effect(context, target, kind, subcode) : 0;
}

// Notes the event first, as fake_effect does. The third handle is neither noted nor passed to the
// hook.
int32_t TAMREL_CDECL fake_control(H control, H object, H, int64_t event) {
  fake.events.push_back("control " + std::to_string(event));
  return fake.on_control ? fake.on_control(control, object, event) : 0;
}

// Joins a fresh host to the linked-in plug-in above and checks at the end that no failure is left
// over. The members are public because the case tables hold functions that take a HostModelTest&
// and call fn and read_point through it.
class HostModelTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Has to come before initialise: that call runs fake_entry, which stores the lookup in this
    // object, and a later reset would lose it. It also drops the hooks of the test before, which
    // captured variables that no longer exist.
    fake = FakePlugin{};
    host.record_calls(true);
    host.use_linked(fake_api, fake_entry, fake_exit);
    ASSERT_EQ(host.initialise(), 0);
    ASSERT_NE(fake.lookup, nullptr);
  }

  // The host function of that name, as the lookup hands it out.
  template <class F>
  F fn(const char* name) {
    void* found = host.lookup_function(name);
    EXPECT_NE(found, nullptr) << name;
    // The cast checks nothing: F must be the type declared for that very name, or the call goes
    // out with the wrong arguments.
    return reinterpret_cast<F>(found);
  }

  // Registers the test's effect module with these (kind, mask) pairs.
  void register_effect(std::vector<std::pair<int32_t, int64_t>> masks) {
    // The order matters. Description and masks are given first and go to the module registered
    // next, so the registration must be the last call; masks given after it would wait for another
    // module.
    fn<fxModuleDescription_fn>("fxModuleDescription")("fake", 0);
    for (const auto& m : masks) fn<fxModuleAccess_fn>("fxModuleAccess")(m.first, m.second, 0);
    fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_EFFECT, "fake", fake_effect, 0);
  }

  // fxMeshPoint's answer for a point; a point it does not give leaves the place untouched.
  int32_t read_point(H object, int32_t index) {
    // The sevens mark memory the host must not write. A 2 x 2 grid with spacing 1 has no
    // coordinate of 7, so a changed value shows at once when the answer is 0.
    double out[3] = {7, 7, 7};
    const int32_t answer = fn<fxMeshPoint_fn>("fxMeshPoint")(object, index, out, 1);
    if (answer == 0) {
      EXPECT_EQ(out[0], 7);
    }
    return answer;
  }

  // One failure was recorded, of this kind; forgets it.
  void expect_one_failure(FailureKind kind) {
    // Compares the whole list, so a second failure of any kind fails the test too. The clearing is
    // needed because TearDown accepts no failure that is left.
    EXPECT_EQ(host.failure_kinds(), std::vector<FailureKind>{kind});
    host.clear_failures();
  }

  // A failure a test provokes on purpose must be cleared by that test; whatever remains here
  // counts as an unexpected one.
  void TearDown() override { expect_no_host_failures(host); }

  Host host;
};

// ---- message routing --------------------------------------------------------------------------

struct MaskCase {
  const char* name;
  int64_t mask;
  int32_t sent_kind;
  int64_t subcode;
  // Whether the module is reached. A message that is held back gives no answer at all, which is
  // different from an answer of 0.
  bool delivered;
};

// A message passes when its sub-code is not 0 and all its bits lie in the mask declared for its
// kind. 0x1805 is 0x1000 + 0x800 + 4 + 1: so 0x801 passes, as 0x800 and 1 are both in it, while
// 0x802 is held back because of the 2.
TEST_F(HostModelTest, MessagesReachAModuleOnlyAsItsMasksAllow) {
  // A mask of -1 has all 64 bits set, so a sub-code of bit 40 passes. With the case of bit 32
  // outside the mask, this shows that the upper half is compared as well and not cut to 32 bits.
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
    // Empty when the message was held back. The plug-in has no hook here and answers 0, so a
    // delivered message still gives a value, and the count of events below confirms that it
    // arrived.
    const std::optional<int32_t> answer = host.send_effect(nullptr, object, c.sent_kind, c.subcode);
    EXPECT_EQ(answer.has_value(), c.delivered);
    EXPECT_EQ(fake.events.size(), c.delivered ? 1u : 0u);
  }
}

TEST_F(HostModelTest, DescriptionAndMasksGoToTheModuleRegisteredNext) {
  register_effect({{MSG_INTERFACE, 1}});
  // Registered with no description or mask call since the last registration. It must come out
  // bare, which shows that "fake" used up what was waiting.
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "bare", fake_effect, 0);
  ASSERT_EQ(host.modules().size(), 2u);
  EXPECT_EQ(host.module("fake")->description, "fake");
  EXPECT_EQ(host.module("fake")->masks, (std::map<int32_t, int64_t>{{MSG_INTERFACE, 1}}));
  EXPECT_EQ(host.module("bare")->description, "");
  EXPECT_TRUE(host.module("bare")->masks.empty());
  // The only action module has no masks, so no message can reach it.
  EXPECT_EQ(host.send_action(nullptr, nullptr, MSG_ACTION, 1), std::nullopt);
}

// ---- refresh ----------------------------------------------------------------------------------

// A panel of one button whose callback the host calls on refresh.
void build_panel(Host& host) {
  // The functions are looked up on the host passed in and not through the fixture, as this is a
  // free function that hooks call while they answer an interface message.
  auto block = reinterpret_cast<fxCC_Block_fn>(host.lookup_function("fxCC_Block"));
  auto button = reinterpret_cast<fxCC_Button_fn>(host.lookup_function("fxCC_Button"));
  block("B", 0, 0, 0, 32);
  // The label is the key by which the tests press the button and find its control; fake_control is
  // the callback that notes each event.
  button("Go", fake_control, 1, 0, 150);
}

// The request comes in the middle of the interface message. The note "returning", added after it,
// must stand before the refresh events, which shows that the host only marks the request and acts
// on it once the plug-in has returned.
TEST_F(HostModelTest, RefreshRunsAfterThePluginCallReturns) {
  register_effect({{MSG_INTERFACE, 1}, {MSG_UPDATE, UPDATE_DISPLAY}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  auto update = fn<fxInterfaceUpdate_fn>("fxInterfaceUpdate");
  fake.on_effect = [&](H, H, int32_t kind, int64_t) {
    if (kind == MSG_INTERFACE) {
      build_panel(host);
      update(38, 0);
      fake.events.push_back("returning");
    }
    return 0;
  };
  host.add_effect(object);  // no STATE message declared: only marks the object
  // Drops whatever the set-up delivered, so that the list below holds the opening of the panel and
  // its refresh alone.
  fake.events.clear();
  host.open_panel(object);
  // In order: the interface message, the hook's own note, event 1 to the button's callback, then
  // the display update, 2097152 being the sub-code UPDATE_DISPLAY. The update arrives only because
  // its mask was declared above.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"effect 29 1", "returning", "control 1", "effect 10 2097152"}));
  EXPECT_EQ(host.refresh_requests(), std::vector<int32_t>{38});
}

TEST_F(HostModelTest, RefreshThatKeepsAskingIsCutOff) {
  register_effect({{MSG_INTERFACE, 1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  auto update = fn<fxInterfaceUpdate_fn>("fxInterfaceUpdate");
  fake.on_effect = [&](H, H, int32_t, int64_t) {
    build_panel(host);
    return 0;
  };
  // Opened before on_control is set, so that opening the panel does not itself start the loop.
  host.open_panel(object);
  // Every event asks for a refresh, and a refresh sends the button an event again, so without a
  // limit this would never end.
  fake.on_control = [&](H, H, int64_t) { return update(38, 0); };
  fake.events.clear();
  EXPECT_EQ(host.press("Go"), 1);
  // More than two events prove that refreshes did follow one another, and fewer than 20 that the
  // host stopped them. The exact limit is left open, so it can change without breaking the test.
  EXPECT_GT(fake.events.size(), 2u);
  EXPECT_LT(fake.events.size(), 20u);
  expect_one_failure(FailureKind::RefreshLoop);
}

TEST_F(HostModelTest, PluginIsNeverReEntered) {
  register_effect({{MSG_INTERFACE, 1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  fake.on_effect = [&](H, H, int32_t, int64_t) {
    build_panel(host);
    return 0;
  };
  host.open_panel(object);
  // The hook sends a message while the host is still inside the control call, as a host function
  // that calls back into the plug-in would.
  fake.on_control = [&](H, H, int64_t) {
    EXPECT_EQ(host.send_effect(nullptr, object, MSG_INTERFACE, 1), std::nullopt);
    return 0;
  };
  fake.events.clear();
  host.press("Go");
  // The press alone arrived: the inner message was refused before it reached fake_effect, which
  // would have noted it.
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
  expect_one_failure(FailureKind::ReEntered);
}

TEST_F(HostModelTest, GreyedControlIsRefusedUnlessForced) {
  register_effect({{MSG_INTERFACE, 1}});
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  fake.on_effect = [&](H, H, int32_t, int64_t) {
    build_panel(host);
    return 0;
  };
  host.open_panel(object);
  fn<fxConDisable_fn>("fxConDisable")(host.control("Go")->handle);
  fake.events.clear();
  // -1 stands apart from what the callback can answer here: without a hook it gives 0, as the
  // forced press below does.
  EXPECT_EQ(host.press("Go"), -1);
  expect_one_failure(FailureKind::GreyedControl);
  EXPECT_EQ(host.press("Go", true), 0);
  // The events were cleared before both presses, so a single entry shows that the refused one
  // never reached the callback.
  EXPECT_EQ(fake.events, std::vector<std::string>{"control 0"});
}

// ---- handle checks ----------------------------------------------------------------------------

struct HandleCase {
  const char* name;
  std::function<void(HostModelTest&)> call;
  // The one failure the call must leave; the loop compares it with the whole list.
  FailureKind failure;
};

// One deletion prepares several cases: the handle, its action and the armature's data all hang on
// "arm" and go with it. Each case then makes one bad call, which must leave exactly one failure,
// answer null where it gives a pointer, and leave the caller's memory alone.
TEST_F(HostModelTest, BadHandlesAreCaughtAndAnsweredHarmlessly) {
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  const H handle = fn<fxHandleCreate_fn>("fxHandleCreate")("h", armature, armature, 0);
  const H action = fn<fxActionCreate_fn>("fxActionCreate")(handle, 2, 1, "none", 0);
  host.clear_failures();  // no module of that name: not what this test is about
  fn<fxDataCreate_fn>("fxDataCreate")(armature, "dataID", 0, 4);
  fn<fxArmatureDelete_fn>("fxArmatureDelete")(armature, 0);
  int local = 0;
  // A real address, but one the host never gave out. It must count as unknown and not be taken for
  // a record of the host's.
  const H stranger = &local;
  const H never = reinterpret_cast<H>(uintptr_t{0x3000FFFF});  // a handle id never given out

  const HandleCase cases[] = {
      {"deleted handle", [&](HostModelTest& t) { t.fn<fxHandleRename_fn>("fxHandleRename")(handle, "x", 0); },
       FailureKind::DeadHandle},
      {"action of a deleted handle",
       [&](HostModelTest& t) { EXPECT_EQ(t.fn<fxActionHandle_fn>("fxActionHandle")(action, 0), nullptr); },
       FailureKind::DeadHandle},
      {"data of a deleted armature",
       [&](HostModelTest& t) { EXPECT_EQ(t.fn<fxDataGet_fn>("fxDataGet")(armature, "dataID", 0), nullptr); },
       FailureKind::DeadHandle},
      {"object where a handle belongs",
       [&](HostModelTest& t) { EXPECT_EQ(t.fn<fxHandleArmature_fn>("fxHandleArmature")(object, 0), nullptr); },
       FailureKind::WrongKind},
      {"handle where an object belongs",
       [&](HostModelTest& t) {
         // An odd starting value: a host that wrote 0 on failure would be caught as surely as one
         // that wrote a count.
         uint32_t count = 77;
         t.fn<fxMeshNumPoints_fn>("fxMeshNumPoints")(handle, &count, 0);
         EXPECT_EQ(count, 77u);
       },
       FailureKind::WrongKind},
      {"an id never given out",
       [&](HostModelTest& t) { t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(never, 1, 0); },
       FailureKind::UnknownHandle},
      {"an address of the plug-in's",
       [&](HostModelTest& t) { EXPECT_EQ(t.fn<fxObjectGetTypeData_fn>("fxObjectGetTypeData")(stranger, 0), nullptr); },
       FailureKind::UnknownHandle},
      {"null object",
       [&](HostModelTest& t) {
         double xyz[3] = {7, 7, 7};
         t.fn<fxMeshPoint_fn>("fxMeshPoint")(nullptr, 0, xyz, 1);
         EXPECT_EQ(xyz[0], 7);
       },
       FailureKind::NullHandle},
  };
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log must hold this case's call and no other, since the checks below take entry 0 and the
    // single call as the one that failed.
    host.clear_calls();
    c.call(*this);
    EXPECT_EQ(host.failure_kinds(), std::vector<FailureKind>{c.failure});
    if (!host.failure_records().empty() && !host.calls().empty()) {
      // The failure's record must name the function that was called, so that a message can be
      // traced to the call without reading its text.
      EXPECT_EQ(host.failure_records()[0].function, host.calls()[0].function);
    }
    // The failure shows the call that made it among the last host calls.
    if (host.failures().size() == 1 && host.calls().size() == 1) {
      const std::string& failure = host.failures()[0];
      EXPECT_NE(failure.find("last host calls:"), std::string::npos) << failure;
      EXPECT_NE(failure.find(host.calls()[0].text()), std::string::npos) << failure;
    } else {
      // Reports the counts instead of indexing lists that do not hold exactly one entry.
      ADD_FAILURE() << host.calls().size() << " calls, " << host.failures().size() << " failures";
    }
    host.clear_failures();
  }
  EXPECT_EQ(host.armatures(), std::vector<Handle>{});
  // A deleted handle gives no record at all, where a live one gives a value.
  EXPECT_FALSE(host.handle(handle));
}

TEST_F(HostModelTest, QuickCallsAreCheckedAlikeWhetherWatchedOrNot) {
  // The calls of edit mode on and of a display update take a quicker way when nothing watches
  // them; what is out of the common case still meets every check, and answers as it does with
  // the call log on. Each case that makes something makes its own armature first, so that the
  // quick way would have room to answer it.
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "drag", fake_effect, 0);
  // Points 0 to 3: the case with point 4 asks for the first one past the end.
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  // The handle the cases work on when the handle itself is in order and another argument is not.
  // Its state is checked at the end.
  const H live = fn<fxHandleCreate_fn>("fxHandleCreate")("live", armature, armature, 0);
  fn<fxHandleIconSet_fn>("fxHandleIconSet")(live, 0, "dot", 0);  // an icon and a module the host keeps
  fn<fxActionCreate_fn>("fxActionCreate")(live, 2, 1, "drag", 0);
  // A second armature, made and deleted for the sake of its handle, so that "dead" is an id once
  // given out and "live" stays alive beside it.
  const H doomed_armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("doomed", 0);
  const H dead = fn<fxHandleCreate_fn>("fxHandleCreate")("dead", doomed_armature, doomed_armature, 0);
  fn<fxArmatureDelete_fn>("fxArmatureDelete")(doomed_armature, 0);
  const H never = reinterpret_cast<H>(uintptr_t{0x3000FFFF});  // a handle id never given out
  const double xyz[3] = {1, 2, 3};
  const float rgb[3] = {0.5f, 0.25f, 1};
  // A fresh armature with one handle, the last one made: the next handle would join its run.
  const auto fresh = [](HostModelTest& t, H* handle) {
    // Called inside a case and not once before all, because handles made by other cases would
    // otherwise come between and the next one would no longer follow the last made.
    const H made = t.fn<fxArmatureCreate_fn>("fxArmatureCreate")("fresh", 0);
    *handle = t.fn<fxHandleCreate_fn>("fxHandleCreate")("first", made, made, 0);
    return made;
  };
  // Turns the pointer into 1 or 0, so that calls that make something and calls that only answer
  // fit the same table.
  const auto create = [](HostModelTest& t, const char* name, H on, H parent) {
    return t.fn<fxHandleCreate_fn>("fxHandleCreate")(name, on, parent, 0) != nullptr ? 1 : 0;
  };
  const auto act = [](HostModelTest& t, H handle, const char* module) {
    return t.fn<fxActionCreate_fn>("fxActionCreate")(handle, 2, 1, module, 0) != nullptr ? 1 : 0;
  };
  struct Case {
    const char* name;
    std::function<int32_t(HostModelTest&)> call;
    std::optional<FailureKind> failure;  // none: the call only answers
    int32_t answer;                      // 1 for a handle made
  };
  // Failure and answer are separate matters. A parent on another armature, a null icon and an
  // unregistered module are recorded, yet the call goes through and gives 1; a point outside the
  // mesh gives 0 with no failure; a null name is neither refused nor recorded.
  const Case cases[] = {
      {"position of a dead handle",
       [&](HostModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(dead, xyz, 0); },
       FailureKind::DeadHandle, 0},
      {"colour of a dead handle",
       [&](HostModelTest& t) { return t.fn<fxHandleColorSet_fn>("fxHandleColorSet")(dead, rgb, 0); },
       FailureKind::DeadHandle, 0},
      {"position of an object",
       [&](HostModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(object, xyz, 0); },
       FailureKind::WrongKind, 0},
      {"no position", [&](HostModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(live, nullptr, 0); },
       FailureKind::MissingArgument, 0},
      {"no colour", [&](HostModelTest& t) { return t.fn<fxHandleColorSet_fn>("fxHandleColorSet")(live, nullptr, 0); },
       FailureKind::MissingArgument, 0},
      {"point of a handle", [&](HostModelTest& t) { return t.read_point(live, 0); }, FailureKind::WrongKind, 0},
      {"point beyond the mesh", [&](HostModelTest& t) { return t.read_point(object, 4); }, std::nullopt, 0},
      {"negative point", [&](HostModelTest& t) { return t.read_point(object, -1); }, std::nullopt, 0},
      {"handle on a deleted armature",
       [&](HostModelTest& t) {
         // The handle made here is not used further; it is there so that the armature has a last
         // handle when it is deleted, and a quick way keyed to it must notice that it is gone.
         H first = nullptr;
         const H made = fresh(t, &first);
         t.fn<fxArmatureDelete_fn>("fxArmatureDelete")(made, 0);
         return create(t, "h", made, made);
       },
       FailureKind::DeadHandle, 0},
      {"handle on an object", [&](HostModelTest& t) { return create(t, "h", object, object); }, FailureKind::WrongKind,
       0},
      {"handle on no armature", [&](HostModelTest& t) { return create(t, "h", nullptr, nullptr); },
       FailureKind::NullHandle, 0},
      {"handle under a dead parent",
       [&](HostModelTest& t) {
         H first = nullptr;
         return create(t, "h", fresh(t, &first), dead);
       },
       FailureKind::DeadHandle, 0},
      {"handle under another armature's handle",
       [&](HostModelTest& t) {
         // The new handle goes on the fresh armature while its parent is on "arm". The host
         // records the mismatch and makes the handle all the same.
         H first = nullptr;
         return create(t, "h", fresh(t, &first), live);
       },
       FailureKind::ForeignParent, 1},
      {"handle without a name",
       [&](HostModelTest& t) {
         H first = nullptr;
         const H made = fresh(t, &first);
         return create(t, nullptr, made, made);
       },
       std::nullopt, 1},
      {"icon of a dead handle",
       [&](HostModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(dead, 0, "dot", 0); },
       FailureKind::DeadHandle, 0},
      {"active icon of a dead handle",
       [&](HostModelTest& t) { return t.fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(dead, 0, "dot", 0); },
       FailureKind::DeadHandle, 0},
      {"icon of an object",
       [&](HostModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(object, 0, "dot", 0); },
       FailureKind::WrongKind, 0},
      {"no icon", [&](HostModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(live, 0, nullptr, 0); },
       FailureKind::MissingArgument, 1},
      {"no active icon",
       [&](HostModelTest& t) { return t.fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(live, 0, nullptr, 0); },
       FailureKind::MissingArgument, 1},
      {"options of a dead handle",
       [&](HostModelTest& t) { return t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(dead, 1, 0); },
       FailureKind::DeadHandle, 0},
      {"options of an id never given out",
       [&](HostModelTest& t) { return t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(never, 1, 0); },
       FailureKind::UnknownHandle, 0},
      {"action on a dead handle", [&](HostModelTest& t) { return act(t, dead, "drag"); }, FailureKind::DeadHandle, 0},
      {"action on an armature", [&](HostModelTest& t) { return act(t, armature, "drag"); }, FailureKind::WrongKind, 0},
      // Made, as a host makes actions of any name; the name is kept after the first round.
      {"action of a module nobody registered", [&](HostModelTest& t) { return act(t, live, "nobody"); },
       FailureKind::UnregisteredModule, 1},
      {"action of no module", [&](HostModelTest& t) { return act(t, live, nullptr); }, FailureKind::UnregisteredModule,
       1},
  };
  // Watched first: that round makes the host keep the names it meets, so the second round, with
  // the log off, can take the quicker way wherever one exists.
  for (const bool watched : {true, false}) {
    host.record_calls(watched);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", call log on" : ", call log off"));
      EXPECT_EQ(c.call(*this), c.answer);
      // No expected failure becomes an empty list, so both kinds of case go through the same
      // comparison.
      const std::vector<FailureKind> expected =
          c.failure ? std::vector<FailureKind>{*c.failure} : std::vector<FailureKind>{};
      EXPECT_EQ(host.failure_kinds(), expected);
      host.clear_failures();
    }
  }
  // None of the calls in the table gave "live" a valid position, colour or options, so it must
  // still be as it was made. A call refused for its arguments, or meant for a dead handle, must
  // not have written here.
  EXPECT_FALSE(host.handle(live)->position_set);
  EXPECT_FALSE(host.handle(live)->color_set);
  EXPECT_EQ(host.handle(live)->options, 0);
}

// ---- the call log ------------------------------------------------------------------------------

// The last calls shown with a failure, one per line after "last host calls:".
std::vector<std::string> context_lines(const std::string& failure) {
  std::vector<std::string> lines;
  // A failure without the header gives an empty list, which then fails the caller's comparison of
  // sizes.
  const size_t at = failure.find("last host calls:");
  if (at == std::string::npos) return lines;
  std::istringstream rest(failure.substr(at));
  std::string line;
  // Reads the header line away. Each line after it is one call, less its indent; this works
  // because texts are escaped, so a newline in an argument does not split a call.
  std::getline(rest, line);
  while (std::getline(rest, line)) lines.push_back(line.substr(line.find_first_not_of(' ')));
  return lines;
}

TEST_F(HostModelTest, FailureContextShowsTheCallsAsTheFullLogWritesThemWhetherKeptOrNot) {
  const Handle object = host.add_grid_object("o", 3, 3, 1.0);
  // Thirteen calls that between them show each kind of argument: texts with quotes, a newline and
  // a tab, floats that need careful printing, arrays written by the host, null pointers, handles,
  // and an address of the plug-in's. The last call fails, so its context holds all the others.
  const auto calls = [&] {
    const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm \"1\"\n", 0);
    const H handle = fn<fxHandleCreate_fn>("fxHandleCreate")("p0", armature, armature, 0);
    const float rgb[3] = {0.1f, 1e-05f, 1};
    fn<fxHandleColorSet_fn>("fxHandleColorSet")(handle, rgb, 0);
    double xyz[3];
    fn<fxMeshPoint_fn>("fxMeshPoint")(object, 4, xyz, 1);
    fn<fxHandlePosSet_fn>("fxHandlePosSet")(handle, xyz, 0);
    fn<fxHandlePosSet_fn>("fxHandlePosSet")(handle, nullptr, 0);  // fails
    fn<fxHandleIconSet_fn>("fxHandleIconSet")(handle, 0, "dot", 0);
    fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(handle, 5, 0);
    int32_t polys[8];
    int32_t count = 0;
    fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(object, 4, polys, 8, &count, 0);
    fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(object, 4, nullptr, 0, nullptr, 0);
    int data = 0;
    fn<fxObjectSetTypeData_fn>("fxObjectSetTypeData")(object, &data, 0);
    fn<fxMessageSend_fn>("fxMessageSend")(object, "T", 64, "tab\there", nullptr);
    fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails
  };
  calls();
  std::vector<std::string> kept;
  for (const tamrel_host::HostCall& call : host.calls()) kept.push_back(call.text());
  ASSERT_EQ(host.failures().size(), 2u);
  // The second failure comes with the last call, so its context must equal the full log, line by
  // line.
  EXPECT_EQ(context_lines(host.failures()[1]), kept);
  host.clear_failures();

  host.record_calls(false);
  // With the old entries cleared, an empty log after the second round proves that nothing was
  // kept, and that the texts below come from the ring.
  host.clear_calls();
  calls();
  EXPECT_TRUE(host.calls().empty());
  ASSERT_EQ(host.failures().size(), 2u);
  // Handles and pointers get the same names in the second round: the ring shows the same texts.
  std::vector<std::string> shown = context_lines(host.failures()[1]);
  ASSERT_EQ(shown.size(), 20u);  // the ring keeps the last 20
  // The ring's 20 entries are the 13 calls of this round with 7 of the first before them, so the
  // comparison takes the last 13.
  std::vector<std::string> last(shown.end() - static_cast<std::ptrdiff_t>(kept.size()), shown.end());
  // Turns the first round's texts into what the second must show. The digit is the last character
  // of the name found, and the changed text no longer matches, so the search moves on. This holds
  // for one-digit numbers, which is all that two rounds need.
  for (std::string& line : kept) {  // the second round's armature and handle are the next ones
    for (const std::string from : {"armature#1", "handle#1"}) {
      for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
        line[at + from.size() - 1] = '2';
      }
    }
  }
  EXPECT_EQ(last, kept);
  host.clear_failures();
}

// The lines with each handle's "kind#N" numbered by first appearance, so that two rounds of
// the same calls, which get new handles, read alike.
std::vector<std::string> numbered_by_appearance(const std::vector<std::string>& lines) {
  // The names met so far, over all the lines and not line by line; the place of a name in this
  // list is its new number. "f(handle#7, armature#3, handle#7)" becomes "f(h0, h1, h0)", so two
  // logs stay equal only if the same handle is used at the same places.
  std::vector<std::string> seen;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string renamed;
    size_t from = 0;
    // Finds each '#', then widens to the letters before it and the digits after it. The start
    // never goes back past "from", where the text not yet copied begins.
    for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
      size_t begin = hash;
      while (begin > from && std::isalpha(static_cast<unsigned char>(line[begin - 1]))) --begin;
      size_t end = hash + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      const std::string token = line.substr(begin, end - begin);
      size_t index = std::find(seen.begin(), seen.end(), token) - seen.begin();
      // find gives the end when the name is new, so the index is already the one it gets when it
      // is added.
      if (index == seen.size()) seen.push_back(token);
      renamed += line.substr(from, begin - from) + "h" + std::to_string(index);
      from = end;
      // The loop's step adds 1, so the next search begins right after the name just replaced.
      hash = end - 1;
    }
    out.push_back(renamed + line.substr(from));
  }
  return out;
}

TEST_F(HostModelTest, QuickCallsLeaveTheRecordsAndAnswersOfTheFullPath) {
  // The calls edit mode on and a display update make a million times, as the ring shows them
  // with a failure: with the call log on, each takes the full path; with it off, the second
  // round takes the quick ones (the icons and the module are kept by then).
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "drag", fake_effect, 0);
  const Handle object = host.add_grid_object("o", 3, 3, 1.0);
  const std::string long_name(300, 'n');  // cut in the record
  // Makes the same calls each time and gives back what must not depend on the path: the answers
  // with the fields kept, and the texts of the calls. Two rounds can then be compared as a whole.
  const auto round = [&] {
    std::vector<int64_t> answers;
    const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
    const H first = fn<fxHandleCreate_fn>("fxHandleCreate")("MT_edit_handle_0", armature, armature, 0);
    const H second = fn<fxHandleCreate_fn>("fxHandleCreate")("MT_edit_handle_1", armature, armature, 0);
    const H third = fn<fxHandleCreate_fn>("fxHandleCreate")(long_name.c_str(), armature, armature, 0);
    // Pointers differ from round to round, so only whether they are null goes into the answers.
    answers.push_back(first != nullptr && second != nullptr && third != nullptr);
    answers.push_back(fn<fxHandleIconSet_fn>("fxHandleIconSet")(second, 0, "", 0));
    answers.push_back(fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(second, 0, "ring", 7));
    // A negative value, to catch a path that stores or prints the options as unsigned.
    answers.push_back(fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(second, -3, 0));
    answers.push_back(fn<fxActionCreate_fn>("fxActionCreate")(first, 2, 1, "drag", 0) != nullptr);
    answers.push_back(fn<fxActionCreate_fn>("fxActionCreate")(second, -2, 9, "drag", 4) != nullptr);
    double xyz[3];
    answers.push_back(fn<fxMeshPoint_fn>("fxMeshPoint")(object, 4, xyz, 1));
    answers.push_back(fn<fxHandlePosSet_fn>("fxHandlePosSet")(second, xyz, 0));
    const float rgb[3] = {0.1f, 1e-05f, 1};
    answers.push_back(fn<fxHandleColorSet_fn>("fxHandleColorSet")(second, rgb, 0));
    fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the ring is shown
    // Looks at the state left behind, since a quick path could answer rightly and still store
    // something else. The action count must be 1, as "second" got one action and "first" got the
    // other.
    const std::optional<tamrel_host::HandleRecord> kept = host.handle(second);
    EXPECT_TRUE(kept);
    if (kept) {
      answers.push_back(kept->options);
      answers.push_back(kept->action_count);
      EXPECT_EQ(kept->name, "MT_edit_handle_1");
      EXPECT_EQ(*kept->icon, "");
      EXPECT_EQ(*kept->active_icon, "ring");
      EXPECT_EQ(host.action(kept->first_action)->module, "drag");
    }
    // The name is cut in the shown text only; the handle keeps all 300 characters.
    EXPECT_EQ(host.handle(third)->name, long_name);
    EXPECT_EQ(host.failures().size(), 1u);
    std::vector<std::string> shown =
        host.failures().empty() ? std::vector<std::string>{} : context_lines(host.failures()[0]);
    host.clear_failures();
    // One armature, three handles, two icons, the options, two actions, the point, the position,
    // the colour and the failing rename. Whatever the ring holds before them belongs to earlier
    // calls and is dropped, or the second round would show lines the first does not.
    const size_t calls = 13;  // the round's own, the last shown
    EXPECT_GE(shown.size(), calls);
    if (shown.size() > calls) shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(calls));
    return std::make_pair(answers, numbered_by_appearance(shown));
  };
  // Must come first and with the log on: it is the reference, and it makes the host keep the icons
  // the quick paths look for.
  const auto full = round();
  host.record_calls(false);
  const auto quick = round();
  EXPECT_EQ(quick.first, full.first);
  EXPECT_EQ(quick.second, full.second);
}

TEST_F(HostModelTest, LongArgumentsAreCutInTheFailureContextButKeptWholeInTheFullLog) {
  const std::string long_name(500, 'n');
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")(long_name.c_str(), 0);
  fn<fxHandleRename_fn>("fxHandleRename")(nullptr, long_name.c_str(), 0);
  ASSERT_EQ(host.failures().size(), 1u);
  const std::vector<std::string> shown = context_lines(host.failures()[0]);
  ASSERT_EQ(shown.size(), 2u);
  // Each text is checked from its start and around its cut, and the length is only bounded, so
  // that the place of the cut may change.
  EXPECT_EQ(shown[0].rfind("fxArmatureCreate(\"nnn", 0), 0u) << shown[0];
  // The dots stand outside the closing quote, which tells a cut text from one that ends in dots,
  // and the arguments after it are still shown.
  EXPECT_NE(shown[0].find("nnn\"..., 0)"), std::string::npos) << shown[0];
  EXPECT_LT(shown[0].size(), 200u);
  EXPECT_NE(shown[1].find("fxHandleRename(null, \"nn"), std::string::npos) << shown[1];
  // The log is on here, so the same call is kept in both forms: whole in the log and cut in the
  // failure. The armature's own name is whole as well.
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[0].text(), "fxArmatureCreate(\"" + long_name + "\", 0)");
  EXPECT_EQ(host.armature(armature)->name, long_name);
  host.clear_failures();
}

TEST_F(HostModelTest, ACallMadeToFailShowsEveryArgumentItsOutPointersUntouched) {
  // A call that answers as a failing host does writes none of its out pointers: the log and
  // the ring show each argument in its place, inputs after an out pointer included.
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  // Makes the one call of that name below answer 0 although its arguments are in order, so it
  // leaves no failure of its own; the context has to come from the rename.
  host.fail_call("fxMeshNumPoints", 1);
  host.fail_call("fxMeshPointPolys", 1);
  uint32_t count = 7;
  int32_t polys[4] = {};
  int32_t found = 0;
  EXPECT_EQ(fn<fxMeshNumPoints_fn>("fxMeshNumPoints")(object, &count, 0), 0);
  EXPECT_EQ(fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(object, 1, polys, 4, &found, 0), 0);
  fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the ring is shown
  EXPECT_EQ(count, 7u);
  // Each out pointer reads "untouched" at its own place, and the capacity 4 and the final 0 still
  // follow. A log that stopped at the first unwritten pointer would lose them.
  const std::vector<std::string> expected = {"fxMeshNumPoints(object#1, untouched, 0)",
                                             "fxMeshPointPolys(object#1, 1, untouched, 4, untouched, 0)"};
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].text(), expected[0]);
  EXPECT_EQ(host.calls()[1].text(), expected[1]);
  ASSERT_EQ(host.failures().size(), 1u);
  const std::vector<std::string> shown = context_lines(host.failures()[0]);
  ASSERT_EQ(shown.size(), 3u);
  // The third line is the rename that brought the context up and is left out of the comparison.
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), expected);
  host.clear_failures();
}

TEST_F(HostModelTest, HandleNamesStayPutAsAMillionPointArmatureGrows) {
  // Names live in blocks of the host's that never move: a view of one taken early stays valid
  // as more handles come, and a name longer than a block is not lost.
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  auto create = fn<fxHandleCreate_fn>("fxHandleCreate");
  // The log would otherwise keep a record for each of the 9000 handles and hide the path that
  // large armatures take.
  host.record_calls(false);
  // An empty name takes no characters, so it could easily be mixed up with the name stored next.
  const H unnamed = create("", armature, armature, 0);
  const H first = create("MT_edit_handle_0", armature, armature, 0);
  // Taken before the other handles are made and read again after them: were the names moved as the
  // store grows, this record would point at memory given back.
  const std::optional<tamrel_host::HandleRecord> first_record = host.handle(first);
  ASSERT_TRUE(first_record);
  const std::string long_name(70000, 'x');
  std::vector<H> made;
  for (int i = 1; i < 9000; ++i) {
    // One name in the middle is 70000 characters long, so names are stored both before and after
    // it. The checks below look at it and at its two neighbours.
    const std::string name = i == 4500 ? long_name : "MT_edit_handle_" + std::to_string(i);
    made.push_back(create(name.c_str(), armature, armature, 0));
  }
  EXPECT_EQ(host.handle(unnamed)->name, "");
  EXPECT_EQ(first_record->name, "MT_edit_handle_0");
  // The list starts with handle 1, so entry n holds handle n + 1: entry 4498 is handle 4499, entry
  // 4499 the long name, entry 4500 handle 4501.
  EXPECT_EQ(host.handle(made[4498])->name, "MT_edit_handle_4499");
  EXPECT_EQ(host.handle(made[4499])->name, long_name);
  EXPECT_EQ(host.handle(made[4500])->name, "MT_edit_handle_4501");
  EXPECT_EQ(host.handle(made.back())->name, "MT_edit_handle_8999");
  EXPECT_EQ(host.handle_named(armature, "MT_edit_handle_8000"), made[7999]);
}

// ---- functions the plug-in must never call ---------------------------------------------------

TEST_F(HostModelTest, HandlesOfTwoArmaturesMadeInTurnStayApart) {
  // Each armature lists its own handles in creation order, however the two interleave, and
  // deleting one kills its handles only.
  const H a = fn<fxArmatureCreate_fn>("fxArmatureCreate")("a", 0);
  const H b = fn<fxArmatureCreate_fn>("fxArmatureCreate")("b", 0);
  auto create = fn<fxHandleCreate_fn>("fxHandleCreate");
  std::vector<H> of_a, of_b;
  // Three handles in a row first, so that "a" has an unbroken run before "b" starts to break it
  // up.
  for (int i = 0; i < 3; ++i) of_a.push_back(create(("a" + std::to_string(i)).c_str(), a, a, 0));
  for (int i = 0; i < 5; ++i) {
    of_b.push_back(create(("b" + std::to_string(i)).c_str(), b, b, 0));
    // At i = 0, 2 and 4 this adds a3, a4 and a5 between the handles of "b", so "a" ends with six
    // handles in several pieces and "b" with five.
    if (i % 2 == 0) of_a.push_back(create(("a" + std::to_string(3 + i / 2)).c_str(), a, a, 0));
  }
  ASSERT_NE(host.armature(a), nullptr);
  EXPECT_EQ(host.armature(a)->handles, of_a);
  EXPECT_EQ(host.armature(b)->handles, of_b);
  // Added after the list was read once, so a list put together earlier and kept must take in the
  // new handle.
  of_a.push_back(create("late", a, a, 0));
  EXPECT_EQ(host.armature(a)->handles, of_a);
  EXPECT_EQ(host.handle_named(a, "a4"), of_a[4]);
  // The name exists, but on the other armature: a search by name stays within the armature it is
  // given.
  EXPECT_EQ(host.handle_named(a, "b1"), nullptr);

  ASSERT_EQ(fn<fxArmatureDelete_fn>("fxArmatureDelete")(a, 0), 1);
  for (H h : of_a) EXPECT_FALSE(host.handle(h)) << "a handle of the deleted armature is alive";
  // The ids of the two armatures alternate, so a deletion that took everything from the first
  // handle to the last would kill these too.
  for (H h : of_b) EXPECT_TRUE(host.handle(h)) << "a handle of the other armature died";
}

TEST_F(HostModelTest, EveryListedNameIsAnsweredAndEachNeverFunctionFailsUnderItsOwnName) {
  const std::vector<ListedFunction> listed = host_function_list();
  std::vector<std::string> never;
  for (const ListedFunction& row : listed) {
    // Asks through the plug-in's own lookup with the row's group, so a function entered under the
    // wrong group shows up here as null.
    EXPECT_NE(fake.lookup(row.name.c_str(), row.group), nullptr) << row.name;
    if (row.use == "never") never.push_back(row.name);
  }
  // Without the counts a list that came back empty would pass every loop. They must be changed
  // together with the list.
  EXPECT_EQ(listed.size(), 669u);
  ASSERT_EQ(never.size(), 618u);
  for (const std::string& name : never) {
    // cdecl: the caller cleans the stack, so calling with no arguments is safe.
    reinterpret_cast<void (*)()>(host.lookup_function(name))();
  }
  // One failure a call, all of the same kind; the loop below then ties each to its name by
  // position, so the order of the calls has to be kept.
  EXPECT_EQ(host.failure_kinds(), std::vector<FailureKind>(never.size(), FailureKind::NeverCalled));
  ASSERT_EQ(host.failures().size(), never.size());
  for (size_t i = 0; i < never.size(); ++i) {
    EXPECT_EQ(host.failures()[i].rfind("plug-in called " + never[i] + ",", 0), 0u) << host.failures()[i];
  }
  host.clear_failures();
}

TEST_F(HostModelTest, LookupWithTheWrongGroupOrAnUnknownNameIsAnsweredNull) {
  // From here the host answers null for a name it knows. That is no mistake of the plug-in's,
  // hence no failure after the first lookup, unlike the two after it.
  host.lack_function("fxMeshPoint");
  EXPECT_EQ(fake.lookup("fxMeshPoint", GROUP_MESHES), nullptr);
  EXPECT_TRUE(host.failures().empty());
  EXPECT_EQ(fake.lookup("fxMeshPoly", GROUP_OBJECTS), nullptr);
  expect_one_failure(FailureKind::WrongGroup);
  EXPECT_EQ(fake.lookup("fxNoSuchThing", GROUP_MESHES), nullptr);
  expect_one_failure(FailureKind::UnknownName);
  // The log keeps refused lookups, with the group that was asked for, so it shows what the plug-in
  // wanted and not only what it got.
  ASSERT_EQ(host.lookups().size(), 3u);
  EXPECT_FALSE(host.lookups()[1].answered);
  EXPECT_EQ(host.lookups()[1].group, GROUP_OBJECTS);
}

TEST_F(HostModelTest, TheListedFunctionsAreTheCalledRowsOfTheHostsList) {
  std::vector<std::pair<std::string, int32_t>> called;
  for (const ListedFunction& row : host_function_list()) {
    // Keeps the rows in the order of the list. The comparison at the end is by element, so the
    // macro's entries must stand in that order as well.
    if (row.use == "called") called.emplace_back(row.name, row.group);
  }
  const std::vector<std::pair<std::string, int32_t>> listed = {
#define X(name, group) {#name, static_cast<int32_t>(group)},
      TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
  };
  EXPECT_EQ(called, listed);
}

// ---- the exception barrier --------------------------------------------------------------------

TEST_F(HostModelTest, WhatThrowsInAHostFunctionIsAnsweredAsAFailingHostAnswers) {
  // The hooks run inside the host function: what they throw stands for anything that throws
  // there. Nothing reaches the plug-in; the call answers 0.
  auto send = fn<fxMessageSend_fn>("fxMessageSend");
  host.on_message([](const tamrel_host::MessageBox&) { throw std::bad_alloc(); });
  EXPECT_EQ(send(nullptr, "T", 64, "x", nullptr), 0);
  // Lack of memory is written down as a note, which TearDown lets pass. Another exception, as the
  // runtime_error below, becomes a failure that has to be cleared.
  EXPECT_TRUE(host.failures().empty());
  ASSERT_EQ(host.notes().size(), 1u);
  EXPECT_EQ(host.notes()[0], "fxMessageSend: the host ran out of memory; answered as a failing host does");

  host.on_message([](const tamrel_host::MessageBox&) { throw std::runtime_error("broken"); });
  EXPECT_EQ(send(nullptr, "T", 64, "x", nullptr), 0);
  expect_one_failure(FailureKind::HostError);
  host.on_message(nullptr);

  // A call hook runs as the call's record ends, after the answer: the answer stands.
  host.on_call([](const tamrel_host::HostCall&) { throw std::bad_alloc(); });
  EXPECT_NE(fn<fxArmatureCreate_fn>("fxArmatureCreate")("a", 0), nullptr);
  host.on_call(nullptr);
  // The memory notes from the two hooks make two; the runtime_error in between added none.
  ASSERT_EQ(host.notes().size(), 2u);
  EXPECT_EQ(host.notes()[1], "fxArmatureCreate: the host could not keep the call's record");
  EXPECT_EQ(host.armatures().size(), 1u);
}

#if !defined(_WIN32)
TEST_F(HostModelTest, WhatThrowsWhileTheDialogIsUpIsAnsweredAsACancel) {
  // The action throws while the dialog is up, before the file name is given. The caller must then
  // see what a cancel gives: 0, and a buffer still empty.
  host.queue_dialog_file("map.wt", [] { throw std::bad_alloc(); });
  char file[260] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  EXPECT_EQ(GetOpenFileNameA(&ofn), 0);
  EXPECT_STREQ(file, "");
  EXPECT_EQ(host.notes(),
            std::vector<std::string>{"GetOpenFileNameA: the host ran out of memory; answered as a failing host does"});
  ASSERT_EQ(host.dialogs().size(), 1u);
  EXPECT_FALSE(host.dialogs()[0].answered);
}
#endif

// Uses no fixture, because the host has to be gone before the call. A function pointer kept past
// its host must find that out and answer 0.
TEST(HostFunctionsWithoutAHost, AnswerAsAFailingHostDoes) {
  void* message_send = nullptr;
  {
    Host host;
    message_send = host.lookup_function("fxMessageSend");
  }
  ASSERT_NE(message_send, nullptr);
  EXPECT_EQ(reinterpret_cast<fxMessageSend_fn>(message_send)(nullptr, "T", 64, "x", nullptr), 0);
}

// ---- meshes -----------------------------------------------------------------------------------

struct CapacityCase {
  int32_t capacity;
  // What the start of the buffer must hold; the loop fills the rest of the expected buffer with
  // the marker.
  std::vector<int32_t> written;
};

TEST_F(HostModelTest, PointPolysAndPolyWriteAtMostTheirCapacityAndGiveTheTrueCount) {
  const Handle grid = host.add_grid_object("g", 3, 3, 1.0);  // point 4 is in all four quads
  auto point_polys = fn<fxMeshPointPolys_fn>("fxMeshPointPolys");
  auto poly = fn<fxMeshPoly_fn>("fxMeshPoly");
  // An exact fit, room to spare, too little room and none at all. The true count is 4 in each
  // case, so a caller can tell from a count above its capacity that the list was cut.
  const CapacityCase cases[] = {{4, {0, 1, 2, 3}}, {6, {0, 1, 2, 3}}, {2, {0, 1}}, {0, {}}};
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Longer than any capacity asked for and filled with -9, which is no index, so that a write
    // past the capacity shows as a changed entry.
    std::vector<int32_t> out(8, -9);
    int32_t count = -9;
    point_polys(grid, 4, out.data(), c.capacity, &count, 0);
    EXPECT_EQ(count, 4);
    std::vector<int32_t> expected = c.written;
    expected.resize(8, -9);
    EXPECT_EQ(out, expected);
  }
  std::vector<int32_t> points(8, -9);
  int32_t count = -9;
  poly(grid, 3, points.data(), 3, &count, 0, 0);
  EXPECT_EQ(count, 4);
  // Room for three of the four corners: the fourth is left out while the count still says 4.
  EXPECT_EQ(points, (std::vector<int32_t>{4, 5, 8, -9, -9, -9, -9, -9}));
  // The log prints the three entries written and not four as the count would suggest, since the
  // fourth was never written to the buffer.
  EXPECT_EQ(host.calls().back().text(), "fxMeshPoly(object#1, 3, (4, 5, 8), 3, 4, 0, 0)");
}

// The grid has points 0 to 3 and the single polygon 0, so point 4 and polygon 1 are the first past
// the end, and -1 lies before the start. Each request leaves a note, not a failure, or TearDown
// would complain.
TEST_F(HostModelTest, OutOfRangeMeshRequestsLeaveTheCallersMemoryAlone) {
  const Handle grid = host.add_grid_object("g", 2, 2, 1.0);
  int32_t out[4] = {-9, -9, -9, -9};
  int32_t count = -9;
  double xyz[3] = {-9, -9, -9};
  fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(grid, 4, out, 4, &count, 0);
  fn<fxMeshPoly_fn>("fxMeshPoly")(grid, 1, out, 4, &count, 0, 0);
  fn<fxMeshPoint_fn>("fxMeshPoint")(grid, -1, xyz, 1);
  EXPECT_EQ(out[0], -9);
  EXPECT_EQ(count, -9);
  EXPECT_EQ(xyz[0], -9);
  EXPECT_EQ(host.notes().size(), 3u);
  EXPECT_EQ(host.calls()[0].text(), "fxMeshPointPolys(object#1, 4, untouched, 4, untouched, 0)");
}

struct NameCase {
  // Counts the terminator: the name has 14 letters, so 15 just holds it, 14 loses the last letter,
  // and 1 leaves room for the terminator alone.
  int32_t size;
  const char* written;
};

TEST_F(HostModelTest, ObjectNameIsWrittenWithinTheSizeAndTerminated) {
  const Handle object = host.add_grid_object("LongObjectName", 1, 1, 1.0);
  const NameCase cases[] = {
      {21, "LongObjectName"}, {15, "LongObjectName"}, {14, "LongObjectNam"}, {5, "Long"}, {1, ""}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    fn<fxObjectGetName_fn>("fxObjectGetName")(object, buffer, c.size, 0);
    EXPECT_STREQ(buffer, c.written);
    // The bytes after the terminator must still hold the fill, so the host may not pad the rest of
    // the buffer, not even within the size given.
    for (size_t i = std::strlen(c.written) + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
}

TEST_F(HostModelTest, ObjFileKeepsItsVertexAndFaceOrder) {
  const std::string path = write_scratch("order.obj",
                                         "# five points, faces in the file's own point order\n"
                                         "v 0 0 0\nv 1 0 0\nv 1 1 0.5\nv 0 1 0\nv 2 0 -1\n"
                                         "vt 0 0\nvn 0 0 1\n"
                                         "f 3 1 2\n"
                                         "f 4/1 3/1 2/1 1/1\n"
                                         "f 2//1 5//1 3//1\n");
  std::string error;
  const Handle object = host.add_obj_object("obj", path, &error);
  ASSERT_NE(object, nullptr) << error;
  const Mesh& mesh = host.mesh(object);
  ASSERT_EQ(mesh.point_count(), 5u);
  // Point 2 is the third "v" line, 1 1 0.5: points keep the order of the file and count from 0.
  EXPECT_EQ(mesh.point(2).y, 1.0);
  EXPECT_EQ(mesh.point(2).z, 0.5);
  EXPECT_EQ(mesh.point(4).x, 2.0);
  // The file counts from 1, so "f 3 1 2" becomes 2, 0, 1. Of a corner such as 4/1 or 2//1 the
  // first number alone is the point. The corners are neither sorted nor turned.
  EXPECT_EQ(polygon_lists(mesh), (IndexLists{{2, 0, 1}, {3, 2, 1, 0}, {1, 4, 2}}));
  // The same faces seen from the points: point 1 is in all three, point 3 in the second only,
  // point 4 in the last only, each list in rising order.
  EXPECT_EQ(point_polygon_lists(mesh), (IndexLists{{0, 1}, {0, 1, 2}, {0, 1, 2}, {1}, {2}}));
  // A file that is not there gives null and a text that says why, and no failure is recorded.
  EXPECT_EQ(host.add_obj_object("missing", path + ".none", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// ---- scene files ------------------------------------------------------------------------------

// The blocks the test's plug-in saves: every value type, in an order that is not by type.
void save_blocks(Host& host, H scene) {
  auto format_new = reinterpret_cast<fxFormatNew_fn>(host.lookup_function("fxFormatNew"));
  auto save_string = reinterpret_cast<fxArgSaveString_fn>(host.lookup_function("fxArgSaveString"));
  auto save_int = reinterpret_cast<fxArgSaveInt_fn>(host.lookup_function("fxArgSaveInt"));
  auto save_float = reinterpret_cast<fxArgSaveFloat_fn>(host.lookup_function("fxArgSaveFloat"));
  H block = format_new(scene, "Saved", 0);
  // Carries flags, where the next value has none, so flags must be kept for each value and not for
  // the block.
  save_float(block, "f", 0.1f, 0x10000000);
  save_string(block, "s", "say \"hi\"\n", 0);
  // The smallest int, written as a difference because the literal 2147483648 does not fit an int
  // before the minus is applied.
  save_int(block, "i", -2147483647 - 1, 0);
  save_string(block, "empty", "", 0);
  // Rounds to the smallest float above 0, which a file written with too few digits or too small an
  // exponent would turn into 0.
  save_float(block, "tiny", 1e-45f, 0);
  save_int(block, "j", 7, 0);
  H other = format_new(scene, "Other", 0);
  // The key "f" is in the first block too, with another value: keys belong to their block.
  save_float(other, "f", 3.4e38f, 5);
  save_float(other, "inf", -std::numeric_limits<float>::infinity(), 0);
}

TEST_F(HostModelTest, SceneFileRoundTripsEveryValueTypeInOrder) {
  register_effect({{MSG_STATE, STATE_CREATE | STATE_LOAD | STATE_SAVE}});
  // Values that are easily lost in a text file: decimals with no exact binary form, a very large
  // one, and a zero with a minus sign.
  const Mesh mesh = mesh_of({{0.1, 0.2, 0.3}, {1e300, -0.0, 5}, {1, 1, 1}}, {{2, 0, 1}});
  const Handle carrier = host.add_object("carrier", mesh);
  // No effect and no points: it must come back without the effect, and no message may be sent for
  // it.
  host.add_object("plain", Mesh{});
  host.add_effect(carrier);
  fake.on_effect = [&](H context, H, int32_t kind, int64_t subcode) {
    if (kind == MSG_STATE && subcode == STATE_SAVE) save_blocks(host, context);
    return 0;
  };
  const std::string path = scratch_path("scene.json");
  std::string error;
  ASSERT_TRUE(host.save_scene(path, &error)) << error;
  // A copy, to be compared with what the second host reads from the file.
  const std::vector<SceneBlock> saved = host.scene_blocks().at(carrier);
  ASSERT_EQ(saved.size(), 2u);

  Host loaded;  // a second host in the same process, as after a restart
  fake.events.clear();
  // The same plug-in functions serve both hosts, so fake now holds the second one's lookup. The
  // fixture's fn still asks the first host, which is why the calls below go through loaded.
  loaded.use_linked(fake_api, fake_entry, fake_exit);
  ASSERT_EQ(loaded.initialise(), 0);
  auto reg = reinterpret_cast<fxModuleRegister_fn>(loaded.lookup_function("fxModuleRegister"));
  // 0x1805 lets through sub-codes 1 and 2048, the two messages expected from the load.
  reinterpret_cast<fxModuleAccess_fn>(loaded.lookup_function("fxModuleAccess"))(MSG_STATE, 0x1805, 0);
  reg(MODULE_TYPE_EFFECT, "fake", fake_effect, 0);
  // Starting values unlike anything saved, so that a value never loaded can be told from one that
  // was.
  std::string text = "unchanged", name;
  int32_t number = 99;
  float real = 99, missing = 99;
  fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
    if (subcode != STATE_LOAD) return 0;
    auto get = reinterpret_cast<fxFormatGet_fn>(loaded.lookup_function("fxFormatGet"));
    EXPECT_EQ(get(context, "Nothing"), nullptr);
    H block = get(context, "Saved");
    // Room for five characters and the terminator, so the saved text is cut after its first quote.
    char buffer[6];
    reinterpret_cast<fxArgLoadString_fn>(loaded.lookup_function("fxArgLoadString"))(block, "s", buffer, 6);
    text = buffer;
    reinterpret_cast<fxArgLoadInt_fn>(loaded.lookup_function("fxArgLoadInt"))(block, "i", &number);
    auto load_float = reinterpret_cast<fxArgLoadFloat_fn>(loaded.lookup_function("fxArgLoadFloat"));
    load_float(block, "f", &real);
    // A key that is not in the block leaves the place untouched and is no failure: "missing" stays
    // 99, which lets a plug-in put its default there before it loads.
    load_float(block, "absent", &missing);
    return 0;
  };
  ASSERT_TRUE(loaded.load_scene(path, &error)) << error;
  // One object carries the effect, so there are just two messages: sub-code 1, then 2048 for the
  // load. Making comes before loading, so the record exists when its values arrive.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"effect 11 1", "effect 11 2048"}));
  EXPECT_EQ(text, "say \"");
  EXPECT_EQ(number, -2147483647 - 1);
  EXPECT_EQ(real, 0.1f);
  EXPECT_EQ(missing, 99.0f);

  // Found by name, since handles of the first host mean nothing to the second.
  const Handle again = loaded.find_object("carrier");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(loaded.has_effect(again));
  EXPECT_FALSE(loaded.has_effect(loaded.find_object("plain")));
  const Mesh& back = loaded.mesh(again);
  ASSERT_EQ(back.point_count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Compares bytes, because == takes -0.0 and 0 for equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&back.point(i), &mesh.point(i), sizeof(Point)), 0) << i;
  }
  EXPECT_EQ(polygon_lists(back), polygon_lists(mesh));

  const std::vector<SceneBlock> read = loaded.scene_blocks().at(again);
  ASSERT_EQ(read.size(), saved.size());
  for (size_t b = 0; b < saved.size(); ++b) {
    EXPECT_EQ(read[b].name, saved[b].name);
    // Stops on a difference in length, as the loop reads both lists by the same index.
    ASSERT_EQ(read[b].values.size(), saved[b].values.size());
    for (size_t v = 0; v < saved[b].values.size(); ++v) {
      const SceneValue& x = saved[b].values[v];
      const SceneValue& y = read[b].values[v];
      SCOPED_TRACE(x.key);
      EXPECT_EQ(y.key, x.key);
      EXPECT_EQ(y.type, x.type);
      EXPECT_EQ(y.text, x.text);
      EXPECT_EQ(y.int_value, x.int_value);
      EXPECT_EQ(std::memcmp(&y.float_value, &x.float_value, sizeof(float)), 0);
      EXPECT_EQ(y.flags, x.flags);
    }
  }
  // TearDown looks at the fixture's host only, so the second one has to be checked here.
  expect_no_host_failures(loaded);
}

TEST_F(HostModelTest, LoadingAValueOfAnotherTypeIsAFailure) {
  register_effect({{MSG_STATE, STATE_LOAD | STATE_SAVE}});
  const Handle carrier = host.add_grid_object("carrier", 1, 1, 1.0);
  host.add_effect(carrier);
  fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
    if (subcode == STATE_SAVE) save_blocks(host, context);
    if (subcode == STATE_LOAD) {
      H block = fn<fxFormatGet_fn>("fxFormatGet")(context, "Saved");
      int32_t number = 5;
      // "s" was saved as a text. Asking for it as an int is a mistake of the caller's, unlike a
      // key that is missing: the number keeps its 5 and a failure is recorded.
      fn<fxArgLoadInt_fn>("fxArgLoadInt")(block, "s", &number);
      EXPECT_EQ(number, 5);
    }
    return 0;
  };
  const std::string path = scratch_path("scene.json");
  std::string error;
  ASSERT_TRUE(host.save_scene(path, &error)) << error;
  ASSERT_TRUE(host.load_scene(path, &error)) << error;
  expect_one_failure(FailureKind::WrongValueType);
}

TEST_F(HostModelTest, SceneValueCallsAnswerAndRecordAlikeWhetherWatchedOrNot) {
  // A float a point is saved and loaded a million times: with the call log off, a float that
  // goes on the block's last run and a weight read back in order take a quicker way. Whatever
  // takes which way, the answers, the values, the blocks kept and the calls each failure shows
  // are those of the call log on.
  register_effect({{MSG_STATE, STATE_LOAD | STATE_SAVE}});
  const Handle carrier = host.add_grid_object("carrier", 1, 1, 1.0);
  host.add_effect(carrier);
  constexpr int32_t kFlags = 0x10000000;
  const float inf = std::numeric_limits<float>::infinity();
  const std::string cut(200, 'k');  // keys longer than a record keeps
  const struct {
    std::string key;
    float value;
    int32_t flags;
  } saved[] = {
      {"v1", 0.5f, kFlags},
      {"v2", -0.0f, kFlags},
      {"v3", 1e-45f, kFlags},
      {"v4", -inf, kFlags},
      {"v5", 3.4028235e38f, kFlags},
      {"v7", 0.25f, kFlags},  // a gap: a run of its own
      {"v8", 0.125f, 4},      // other flags
      {"v9", 1, 4},
      {"v10", 2, 4},  // one digit more
      {"v11", 3, 4},
      {"v011", 4, 4},  // a leading zero: a key of its own
      {"v12", 5, 4},
      {"w1", 6, 4},
      {"w2", 7, 4},
      {cut + "1", 8, 0},
      {cut + "2", 9, 0},
      {"n9999999999999999999", 10, 0},  // the greatest number of a run's key
      {"n10000000000000000000", 11, 0},
      {"v13", 12, 4},
  };
  const std::string path = scratch_path("values.scene");
  const auto round = [&] {
    // One list of texts for everything a round can show: answers, loaded bits, the blocks kept and
    // the contexts of the failures. A single comparison of two such lists then covers them all.
    std::vector<std::string> seen;  // each answer with the value loaded
    fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
      if (subcode == STATE_SAVE) {
        const auto save = fn<fxArgSaveFloat_fn>("fxArgSaveFloat");
        H block = fn<fxFormatNew_fn>("fxFormatNew")(context, "B", 0);
        for (const auto& v : saved) seen.push_back(std::to_string(save(block, v.key.c_str(), v.value, v.flags)));
        // Comes between the floats and the next save under the same key, so the float after it
        // must not be added to a run that has ended.
        fn<fxArgSaveInt_fn>("fxArgSaveInt")(block, "i", 5, 0);
        seen.push_back(std::to_string(save(block, "i", 1.5f, kFlags)));  // a float after an int
        seen.push_back(std::to_string(save(block, nullptr, 1, kFlags)));
        seen.push_back(std::to_string(save(context, "v14", 1, kFlags)));  // not a block
      }
      if (subcode == STATE_LOAD) {
        const auto load = fn<fxArgLoadFloat_fn>("fxArgLoadFloat");
        H block = fn<fxFormatGet_fn>("fxFormatGet")(context, "B");
        std::vector<std::string> asked;
        for (const auto& v : saved) asked.push_back(v.key);
        asked.insert(asked.end(), {"v3", "v4", "absent", "v1", "v2", "i"});  // out of order, missing, an int
        for (const std::string& key : asked) {
          // Fails on purpose at the gap, where v6 was never saved: the null place brings up a
          // context in the middle of the loads, which would otherwise have scrolled out of the
          // ring by the end.
          if (key == "v7") seen.push_back(std::to_string(load(block, "v6", nullptr)));  // fails: the loads so far shown
          float value = 7;
          const int32_t answer = load(block, key.c_str(), &value);
          // Loaded values are compared by their bits, which keeps -0 apart from 0 and the smallest
          // float apart from what rounding would make of it. A value that was not loaded shows the
          // bits of 7.
          uint32_t bits = 0;
          std::memcpy(&bits, &value, sizeof bits);
          seen.push_back(key.substr(0, 4) + " " + std::to_string(answer) + " " + std::to_string(bits));
        }
        float value = 7;
        seen.push_back(std::to_string(load(block, "v1", nullptr)) + std::to_string(load(block, nullptr, &value)));
        seen.push_back(std::to_string(load(context, "v1", &value)));
      }
      return 0;
    };
    std::string error;
    EXPECT_TRUE(host.save_scene(path, &error)) << error;
    EXPECT_TRUE(host.load_scene(path, &error)) << error;
    const auto blocks = host.scene_blocks();
    for (const SceneBlock& block : blocks.at(carrier)) {
      // Reads the blocks back as single values, so it does not matter here whether the host keeps
      // them one by one or as runs.
      for (const SceneValue& v : block.values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v.float_value, sizeof bits);
        seen.push_back(v.key + " " + std::to_string(bits) + " " + std::to_string(v.flags));
      }
    }
    fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the last calls are shown
    for (const std::string& failure : host.failures()) {
      // Handles are new in each round, so the lines are renumbered before they are compared.
      for (const std::string& line : numbered_by_appearance(context_lines(failure))) seen.push_back(line);
    }
    // Two bad saves, the null place for v6, the int read as a float, the null place and the null
    // key after the loop, the load from something that is no block, and the rename. The key
    // "absent" adds none.
    EXPECT_EQ(host.failures().size(), 8u);
    host.clear_failures();
    return seen;
  };
  // The round with the log on comes first and is the measure for the second; both write the same
  // scene file and save the same table.
  const std::vector<std::string> full = round();
  host.record_calls(false);
  const std::vector<std::string> quick = round();
  EXPECT_EQ(quick, full);
}

// ---- the call log ---------------------------------------------------------------------------

TEST_F(HostModelTest, CallLogShowsArgumentsAsPassedAndOutParamsAsWritten) {
  // Spacing 0.1 puts point 3 at (0.1, 0.1, 0), a coordinate that must be printed as 0.1 and not
  // with the digits of its nearest double.
  const Handle object = host.add_grid_object("o", 2, 2, 0.1);
  double xyz[3];
  fn<fxMeshPoint_fn>("fxMeshPoint")(object, 3, xyz, 1);
  // Floats are printed as floats: 0.1f reads 0.1 and not 0.10000000149, 2.0f reads 2, and the
  // minus of -0 is kept.
  const float rgb[3] = {2.0f, 0.1f, -0.0f};
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("a\tb", 3145728);
  const H handle = fn<fxHandleCreate_fn>("fxHandleCreate")("h", armature, armature, 0);
  fn<fxHandleColorSet_fn>("fxHandleColorSet")(handle, rgb, 0);
  fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", "Error");
  std::vector<std::string> texts;
  for (const auto& call : host.calls()) texts.push_back(call.text());
  // The point's coordinates show what the host wrote, though the pointer was passed in before they
  // were there. Handles read as kind and number, so the texts are the same in every run.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "fxMeshPoint(object#1, 3, (0.1, 0.1, 0), 1)",
                       "fxArmatureCreate(\"a\\tb\", 3145728)",
                       "fxHandleCreate(\"h\", armature#1, armature#1, 0)",
                       "fxHandleColorSet(handle#1, (2, 0.1, -0), 0)",
                       "fxMessageSend(null, \"T\", 64, \"x\", \"Error\")",
                   }));
  // The message is kept in a list of its own as well, with the same arguments, apart from the log
  // of calls.
  EXPECT_EQ(host.messages().at(0).line(), "message(null, \"T\", 64, \"x\", \"Error\")");
}

}  // namespace
