// The stand-in host's scene: bad handles caught and answered harmlessly on every path, the
// armatures' handles and names, the meshes as the host functions give them, and the scene file
// with every value type the plug-in saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_plugin.h"
#include "support/mesh_lists.h"
#include "support/plugin_fixture.h"

using tamrel_host::FailureKind;
using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::Mesh;
using tamrel_host::Point;
using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

namespace {

class SceneModelTest : public FakePluginTest {};

// ---- handle checks ----------------------------------------------------------------------------

struct HandleCase {
  const char* name;
  // Makes one bad call through the fixture it is given. Where the call has an answer or an output,
  // the lambda itself checks that it came back null or untouched.
  std::function<void(SceneModelTest&)> call;
  // The one failure the call must leave, no more and no other.
  FailureKind failure;
};

TEST_F(SceneModelTest, BadHandlesAreCaughtAndAnsweredHarmlessly) {
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  const H handle = fn<fxHandleCreate_fn>("fxHandleCreate")("h", armature, armature, 0);
  // The action hangs on the handle and the handle on the armature, so deleting the armature below
  // turns the ids kept here into dead ones.
  const H action = fn<fxActionCreate_fn>("fxActionCreate")(handle, DRAG_ACTION_A, DRAG_ACTION_B, "none", 0);
  host.clear_failures();  // no module of that name: not what this test is about
  fn<fxDataCreate_fn>("fxDataCreate")(armature, "dataID", 0, 4);
  // From here on armature, handle and action are used as stale ids on purpose, and so is the data
  // made under "dataID".
  fn<fxArmatureDelete_fn>("fxArmatureDelete")(armature, 0);
  int local = 0;
  // A real address in this process, but none that the host gave out. It must be answered as
  // unknown without being read as one of the host's records.
  const H stranger = &local;
  const H never = reinterpret_cast<H>(uintptr_t{0x3000FFFF});  // a handle id never given out

  const HandleCase cases[] = {
      {"deleted handle", [&](SceneModelTest& t) { t.fn<fxHandleRename_fn>("fxHandleRename")(handle, "x", 0); },
       FailureKind::DeadHandle},
      {"action of a deleted handle",
       [&](SceneModelTest& t) { EXPECT_EQ(t.fn<fxActionHandle_fn>("fxActionHandle")(action, 0), nullptr); },
       FailureKind::DeadHandle},
      {"data of a deleted armature",
       [&](SceneModelTest& t) { EXPECT_EQ(t.fn<fxDataGet_fn>("fxDataGet")(armature, "dataID", 0), nullptr); },
       FailureKind::DeadHandle},
      {"object where a handle belongs",
       [&](SceneModelTest& t) { EXPECT_EQ(t.fn<fxHandleArmature_fn>("fxHandleArmature")(object, 0), nullptr); },
       FailureKind::WrongKind},
      {"handle where an object belongs",
       [&](SceneModelTest& t) {
         // 77 is a mark: the refused call must leave the caller's count as it was, not set it to
         // 0.
         uint32_t count = 77;
         t.fn<fxMeshNumPoints_fn>("fxMeshNumPoints")(handle, &count, 0);
         EXPECT_EQ(count, 77u);
       },
       FailureKind::WrongKind},
      {"an id never given out",
       [&](SceneModelTest& t) { t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(never, 1, 0); },
       FailureKind::UnknownHandle},
      {"an address of the plug-in's",
       [&](SceneModelTest& t) { EXPECT_EQ(t.fn<fxObjectGetTypeData_fn>("fxObjectGetTypeData")(stranger, 0), nullptr); },
       FailureKind::UnknownHandle},
      {"null object",
       [&](SceneModelTest& t) {
         // The same for an array: a null object must not lead to a point of zeros.
         double xyz[3] = {7, 7, 7};
         t.fn<fxMeshPoint_fn>("fxMeshPoint")(nullptr, 0, xyz, 1);
         EXPECT_EQ(xyz[0], 7);
       },
       FailureKind::NullHandle},
  };
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty call log, so that calls()[0] below is the case's own call and
    // not one of the set-up or of an earlier case.
    host.clear_calls();
    c.call(*this);
    EXPECT_EQ(host.failure_kinds(), std::vector<FailureKind>{c.failure});
    // Guards the two indexes when the expectation above has already failed with an empty list.
    if (!host.failure_records().empty() && !host.calls().empty()) {
      EXPECT_EQ(host.failure_records()[0].function, host.calls()[0].function);
    }
    // The failure shows the call that made it among the last host calls.
    if (host.failures().size() == 1 && host.calls().size() == 1) {
      const std::string& failure = host.failures()[0];
      EXPECT_NE(failure.find("last host calls:"), std::string::npos) << failure;
      EXPECT_NE(failure.find(host.calls()[0].text()), std::string::npos) << failure;
    } else {
      // Says how many calls and failures there were instead of indexing lists that do not hold
      // exactly one entry each.
      ADD_FAILURE() << host.calls().size() << " calls, " << host.failures().size() << " failures";
    }
    // Failures add up in the host, so without this the next case would see two.
    host.clear_failures();
  }
  // None of the cases may have brought anything back: the only armature made was deleted, and its
  // handle stays dead after all the calls made on it.
  EXPECT_EQ(host.armatures(), std::vector<Handle>{});
  EXPECT_FALSE(host.handle(handle));
}

TEST_F(SceneModelTest, QuickCallsAreCheckedAlikeWhetherWatchedOrNot) {
  // The calls of edit mode on and of a display update take a quicker way when nothing watches
  // them; what is out of the common case still meets every check, and answers as it does with
  // the call log on. Each case that makes something makes its own armature first, so that the
  // quick way would have room to answer it.
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "drag", fake_effect, 0);
  // A grid of 2 by 2 points, numbered 0 to 3, so the point 4 asked for in the table is the first
  // one past the end.
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  const H live = fn<fxHandleCreate_fn>("fxHandleCreate")("live", armature, armature, 0);
  fn<fxHandleIconSet_fn>("fxHandleIconSet")(live, 0, "dot", 0);  // an icon and a module the host keeps
  fn<fxActionCreate_fn>("fxActionCreate")(live, DRAG_ACTION_A, DRAG_ACTION_B, "drag", 0);
  // A second armature is deleted so that dead has the id of a killed handle, while arm and live
  // stay usable for the other cases.
  const H doomed_armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("doomed", 0);
  const H dead = fn<fxHandleCreate_fn>("fxHandleCreate")("dead", doomed_armature, doomed_armature, 0);
  fn<fxArmatureDelete_fn>("fxArmatureDelete")(doomed_armature, 0);
  const H never = reinterpret_cast<H>(uintptr_t{0x3000FFFF});  // a handle id never given out
  const double xyz[3] = {1, 2, 3};
  const float rgb[3] = {0.5f, 0.25f, 1};
  // A fresh armature with one handle, the last one made: the next handle would join its run.
  const auto fresh = [](SceneModelTest& t, H* handle) {
    // Gives back the armature and, through the pointer, its first handle. Calling it inside a case
    // gives that case an armature no other case has touched, in both rounds.
    const H made = t.fn<fxArmatureCreate_fn>("fxArmatureCreate")("fresh", 0);
    *handle = t.fn<fxHandleCreate_fn>("fxHandleCreate")("first", made, made, 0);
    return made;
  };
  // Turns the handle made into 1 and null into 0, so that calls giving ids and calls giving a
  // status share one answer column.
  const auto create = [](SceneModelTest& t, const char* name, H on, H parent) {
    return t.fn<fxHandleCreate_fn>("fxHandleCreate")(name, on, parent, 0) != nullptr ? 1 : 0;
  };
  // The action counterpart of create: 1 when an action came back, whatever module name was passed.
  const auto act = [](SceneModelTest& t, H handle, const char* module) {
    return t.fn<fxActionCreate_fn>("fxActionCreate")(handle, DRAG_ACTION_A, DRAG_ACTION_B, module, 0) != nullptr ? 1
                                                                                                                 : 0;
  };
  struct Case {
    const char* name;
    std::function<int32_t(SceneModelTest&)> call;
    // Without a value the call must leave no failure at all, as when a point number is out of
    // range or a handle has no name.
    std::optional<FailureKind> failure;  // none: the call only answers
    // Kept apart from the failure, because a call can be reported and still succeed: a parent of
    // another armature is a failure, yet the handle is made and the answer is 1.
    int32_t answer;                      // 1 for a handle made
  };
  const Case cases[] = {
      {"position of a dead handle",
       [&](SceneModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(dead, xyz, 0); },
       FailureKind::DeadHandle, 0},
      {"colour of a dead handle",
       [&](SceneModelTest& t) { return t.fn<fxHandleColorSet_fn>("fxHandleColorSet")(dead, rgb, 0); },
       FailureKind::DeadHandle, 0},
      {"position of an object",
       [&](SceneModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(object, xyz, 0); },
       FailureKind::WrongKind, 0},
      {"no position", [&](SceneModelTest& t) { return t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(live, nullptr, 0); },
       FailureKind::MissingArgument, 0},
      {"no colour", [&](SceneModelTest& t) { return t.fn<fxHandleColorSet_fn>("fxHandleColorSet")(live, nullptr, 0); },
       FailureKind::MissingArgument, 0},
      {"point of a handle", [&](SceneModelTest& t) { return t.read_point(live, 0); }, FailureKind::WrongKind, 0},
      {"point beyond the mesh", [&](SceneModelTest& t) { return t.read_point(object, 4); }, std::nullopt, 0},
      {"negative point", [&](SceneModelTest& t) { return t.read_point(object, -1); }, std::nullopt, 0},
      {"handle on a deleted armature",
       [&](SceneModelTest& t) {
         H first = nullptr;
         const H made = fresh(t, &first);
         // The armature goes after its first handle was made, so whatever the host remembers about
         // the last run of handles now belongs to something dead.
         t.fn<fxArmatureDelete_fn>("fxArmatureDelete")(made, 0);
         return create(t, "h", made, made);
       },
       FailureKind::DeadHandle, 0},
      {"handle on an object", [&](SceneModelTest& t) { return create(t, "h", object, object); }, FailureKind::WrongKind,
       0},
      {"handle on no armature", [&](SceneModelTest& t) { return create(t, "h", nullptr, nullptr); },
       FailureKind::NullHandle, 0},
      {"handle under a dead parent",
       [&](SceneModelTest& t) {
         H first = nullptr;
         // The armature is good and only the parent is dead, so a check of the armature alone
         // would let this through.
         return create(t, "h", fresh(t, &first), dead);
       },
       FailureKind::DeadHandle, 0},
      {"handle under another armature's handle",
       [&](SceneModelTest& t) {
         H first = nullptr;
         // live is alive but belongs to arm, not to the fresh armature. This is reported as
         // ForeignParent, and the handle is made all the same.
         return create(t, "h", fresh(t, &first), live);
       },
       FailureKind::ForeignParent, 1},
      {"handle without a name",
       [&](SceneModelTest& t) {
         H first = nullptr;
         const H made = fresh(t, &first);
         // A null name is allowed here: a handle is made and no failure is left.
         return create(t, nullptr, made, made);
       },
       std::nullopt, 1},
      {"icon of a dead handle",
       [&](SceneModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(dead, 0, "dot", 0); },
       FailureKind::DeadHandle, 0},
      {"active icon of a dead handle",
       [&](SceneModelTest& t) { return t.fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(dead, 0, "dot", 0); },
       FailureKind::DeadHandle, 0},
      {"icon of an object",
       [&](SceneModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(object, 0, "dot", 0); },
       FailureKind::WrongKind, 0},
      {"no icon", [&](SceneModelTest& t) { return t.fn<fxHandleIconSet_fn>("fxHandleIconSet")(live, 0, nullptr, 0); },
       FailureKind::MissingArgument, 1},
      {"no active icon",
       [&](SceneModelTest& t) { return t.fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(live, 0, nullptr, 0); },
       FailureKind::MissingArgument, 1},
      {"options of a dead handle",
       [&](SceneModelTest& t) { return t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(dead, 1, 0); },
       FailureKind::DeadHandle, 0},
      {"options of an id never given out",
       [&](SceneModelTest& t) { return t.fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(never, 1, 0); },
       FailureKind::UnknownHandle, 0},
      {"action on a dead handle", [&](SceneModelTest& t) { return act(t, dead, "drag"); }, FailureKind::DeadHandle, 0},
      {"action on an armature", [&](SceneModelTest& t) { return act(t, armature, "drag"); }, FailureKind::WrongKind, 0},
      // Made, as a host makes actions of any name; the name is kept after the first round.
      {"action of a module nobody registered", [&](SceneModelTest& t) { return act(t, live, "nobody"); },
       FailureKind::UnregisteredModule, 1},
      {"action of no module", [&](SceneModelTest& t) { return act(t, live, nullptr); }, FailureKind::UnregisteredModule,
       1},
  };
  // The same table runs twice on the same live handle, first with the log on. Both rounds are held
  // to the same answers and failures, which is how the two ways are shown to agree.
  for (const bool watched : {true, false}) {
    host.record_calls(watched);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", call log on" : ", call log off"));
      EXPECT_EQ(c.call(*this), c.answer);
      // Either a list of the one failure or an empty list, so that a failure too many is caught as
      // well as a missing one.
      const std::vector<FailureKind> expected =
          c.failure ? std::vector<FailureKind>{*c.failure} : std::vector<FailureKind>{};
      EXPECT_EQ(host.failure_kinds(), expected);
      // The next case must not see this one's failure in its list.
      host.clear_failures();
    }
  }
  // The refused calls on live, those with a null position or colour, must not have marked it as
  // set. Its options were never set either, only those of a dead handle and of an unknown id.
  EXPECT_FALSE(host.handle(live)->position_set);
  EXPECT_FALSE(host.handle(live)->color_set);
  EXPECT_EQ(host.handle(live)->options, 0);
}

TEST_F(SceneModelTest, TrackedLooksListEachChangedHandleOnceWithItsColourNow) {
  // What a window redraws after a display update: the handles whose colour or place the plug-in
  // changed, bit for bit, each once; anything that makes or kills handles says that the list is
  // not all. Alike on the quick way and with the call log on.
  struct Case {
    const char* name;
    std::function<void(SceneModelTest&, H, H, H)> calls;  // the armature and two of its handles
    // What take_handle_look_changes must return after the calls: true when its lists hold all that
    // changed, false when the window has to look at everything again.
    bool complete;
    // Two lists, because colour and place are tracked apart: a handle that only moved is not
    // listed as recoloured.
    std::vector<int> recoloured, moved;  // which of the two handles, 0 or 1
    float colour;                        // the first channel listed for a recoloured handle
  };
  // Only red varies between calls; green and blue stay fixed, so the first channel is enough to
  // tell which colour was listed.
  const auto colour = [](SceneModelTest& t, H handle, float red) {
    const float rgb[3] = {red, 0, 1};
    t.fn<fxHandleColorSet_fn>("fxHandleColorSet")(handle, rgb, 0);
  };
  const auto place = [](SceneModelTest& t, H handle, double x) {
    const double xyz[3] = {x, 0, 0};
    t.fn<fxHandlePosSet_fn>("fxHandlePosSet")(handle, xyz, 0);
  };
  const Case cases[] = {
      {"the same look again",
       [&](SceneModelTest& t, H, H a, H b) {
         // These are the values the loop below gives the two handles before the case runs: red 0.5
         // at x 1 for the first, red 0.5 at x 2 for the second. Setting them again changes no bit,
         // so nothing is listed.
         colour(t, a, 0.5f);
         place(t, a, 1);
         colour(t, b, 0.5f);
         place(t, b, 2);
       },
       true,
       {},
       {},
       0},
      {"a colour changed twice",
       [&](SceneModelTest& t, H, H a, H) {
         // Two changes of one handle, 0.5 to 0.25 to 0.75, give one entry, and it holds 0.75: the
         // colour at the time of taking, not at the first change.
         colour(t, a, 0.25f);
         colour(t, a, 0.75f);
       },
       true,
       {0},
       {},
       0.75f},
      {"minus zero for zero", [&](SceneModelTest& t, H, H, H b) { place(t, b, -0.0); }, true, {}, {1}, 0},
      {"a colour and a place",
       [&](SceneModelTest& t, H, H a, H b) {
         // One handle moves and the other changes colour, so each list names a different one,
         // which would show if the lists were swapped or merged.
         place(t, a, 3);
         colour(t, b, 0);
       },
       true,
       {1},
       {0},
       0},
      {"a handle made",
       [&](SceneModelTest& t, H armature, H a, H) {
         // Making a handle comes first and a plain colour change after it. The later change must
         // not make the list look complete again.
         t.fn<fxHandleCreate_fn>("fxHandleCreate")("new", armature, armature, 0);
         colour(t, a, 0.25f);
       },
       false,
       {},  // nothing is listed once the list is not all
       {},
       0.25f},
      {"a kind of place set",
       [&](SceneModelTest& t, H, H a, H) { t.fn<fxHandlePosTypeSet_fn>("fxHandlePosTypeSet")(a, 1, 0); },
       false,
       {},
       {},
       0},
      {"the armature deleted",
       [&](SceneModelTest& t, H armature, H a, H) {
         // The reverse order: a change is already noted when the armature goes. The list must not
         // then name a handle that is dead.
         colour(t, a, 0.25f);
         t.fn<fxArmatureDelete_fn>("fxArmatureDelete")(armature, 0);
       },
       false,
       {},
       {},
       0},
  };
  for (const bool watched : {false, true}) {
    host.record_calls(watched);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (watched ? ", watched" : ", quick"));
      // A new armature with two handles for each round, since one case deletes its armature and
      // another adds a handle to it.
      const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
      const H handles[2] = {fn<fxHandleCreate_fn>("fxHandleCreate")("a", armature, armature, 0),
                            fn<fxHandleCreate_fn>("fxHandleCreate")("b", armature, armature, 0)};
      host.track_handle_looks(true);
      // The starting look of both handles, set while tracking is on but before the first take, so
      // that it is gone from the lists by the time the case runs.
      colour(*this, handles[0], 0.5f);
      place(*this, handles[0], 1);
      colour(*this, handles[1], 0.5f);
      place(*this, handles[1], 2);
      tamrel_host::HandleLookChanges changes;
      // The first take after tracking starts cannot know what came before, so it answers false.
      // The second has a known starting point and nothing new, so it answers true.
      EXPECT_FALSE(host.take_handle_look_changes(&changes));  // tracking began
      EXPECT_TRUE(host.take_handle_look_changes(&changes));
      c.calls(*this, armature, handles[0], handles[1]);
      EXPECT_EQ(host.take_handle_look_changes(&changes), c.complete);
      std::vector<int> recoloured, moved;
      for (const tamrel_host::HandleColor& change : changes.recoloured) {
        // Changes name a handle by its number, not by its id, so the number is matched against
        // that of the first handle; any other counts as the second.
        recoloured.push_back(change.number == Host::handle_number(handles[0]) ? 0 : 1);
        // Runs once for each listed handle, so it asks nothing of the cases that list none.
        EXPECT_EQ(change.color[0], c.colour);
      }
      for (const uint32_t number : changes.moved) moved.push_back(number == Host::handle_number(handles[0]) ? 0 : 1);
      EXPECT_EQ(recoloured, c.recoloured);
      EXPECT_EQ(moved, c.moved);
      // Taking starts a new span: the next take is complete and empty, even where the last one
      // said that its list was not all.
      EXPECT_TRUE(host.take_handle_look_changes(&changes));
      EXPECT_TRUE(changes.recoloured.empty() && changes.moved.empty());
      host.track_handle_looks(false);
    }
  }
  // Deleting the armature while its handles are tracked is ordinary use and leaves no failure.
  EXPECT_TRUE(host.failures().empty());
}

TEST_F(SceneModelTest, HandleNamesStayPutAsAMillionPointArmatureGrows) {
  // Names live in blocks of the host's that never move: a view of one taken early stays valid
  // as more handles come, and a name longer than a block is not lost.
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
  // Looked up once and kept, since the loop below calls it about nine thousand times.
  auto create = fn<fxHandleCreate_fn>("fxHandleCreate");
  // With the call log off the handles go through the quicker way, and the log does not grow with
  // each of them.
  host.record_calls(false);
  const H unnamed = create("", armature, armature, 0);
  const H first = create("MT_edit_handle_0", armature, armature, 0);
  // Taken before the others are made and read again after them. If the storage of names moved as
  // it grew, the name in this record would point at freed memory.
  const std::optional<tamrel_host::HandleRecord> first_record = host.handle(first);
  ASSERT_TRUE(first_record);
  const std::string long_name(70000, 'x');
  std::vector<H> made;
  for (int i = 1; i < 9000; ++i) {
    // One name of 70000 characters in the middle of the run: the names on both sides of it must
    // come out whole too.
    const std::string name = i == 4500 ? long_name : "MT_edit_handle_" + std::to_string(i);
    made.push_back(create(name.c_str(), armature, armature, 0));
  }
  EXPECT_EQ(host.handle(unnamed)->name, "");
  EXPECT_EQ(first_record->name, "MT_edit_handle_0");
  // made starts with i = 1, so made[k] has the number k + 1: index 4498 is name 4499, 4499 is the
  // long name and 4500 is name 4501.
  EXPECT_EQ(host.handle(made[4498])->name, "MT_edit_handle_4499");
  EXPECT_EQ(host.handle(made[4499])->name, long_name);
  EXPECT_EQ(host.handle(made[4500])->name, "MT_edit_handle_4501");
  EXPECT_EQ(host.handle(made.back())->name, "MT_edit_handle_8999");
  // The search by name has to work across the long name as well: number 8000 comes after it and
  // sits at index 7999.
  EXPECT_EQ(host.handle_named(armature, "MT_edit_handle_8000"), made[7999]);
}

TEST_F(SceneModelTest, HandlesOfTwoArmaturesMadeInTurnStayApart) {
  // Each armature lists its own handles in creation order, however the two interleave, and
  // deleting one kills its handles only.
  const H a = fn<fxArmatureCreate_fn>("fxArmatureCreate")("a", 0);
  const H b = fn<fxArmatureCreate_fn>("fxArmatureCreate")("b", 0);
  auto create = fn<fxHandleCreate_fn>("fxHandleCreate");
  std::vector<H> of_a, of_b;
  for (int i = 0; i < 3; ++i) of_a.push_back(create(("a" + std::to_string(i)).c_str(), a, a, 0));
  // b0 to b4 are made, with a3 after b0, a4 after b2 and a5 after b4 (3 + i / 2 for i = 0, 2, 4).
  // The handles of a are thus split into several runs by those of b.
  for (int i = 0; i < 5; ++i) {
    of_b.push_back(create(("b" + std::to_string(i)).c_str(), b, b, 0));
    if (i % 2 == 0) of_a.push_back(create(("a" + std::to_string(3 + i / 2)).c_str(), a, a, 0));
  }
  ASSERT_NE(host.armature(a), nullptr);
  EXPECT_EQ(host.armature(a)->handles, of_a);
  EXPECT_EQ(host.armature(b)->handles, of_b);
  // One more after b's last handle: it must be added at the end of a's list, though the handle
  // made just before it, a5, was also a's.
  of_a.push_back(create("late", a, a, 0));
  EXPECT_EQ(host.armature(a)->handles, of_a);
  EXPECT_EQ(host.handle_named(a, "a4"), of_a[4]);
  // b1 exists, but in the other armature; a search must stay within the one it was asked for.
  EXPECT_EQ(host.handle_named(a, "b1"), nullptr);

  ASSERT_EQ(fn<fxArmatureDelete_fn>("fxArmatureDelete")(a, 0), 1);
  // Checks a's handles one by one, with the late one among them, so that a delete which kills only
  // the first run would show.
  for (H h : of_a) EXPECT_FALSE(host.handle(h)) << "a handle of the deleted armature is alive";
  for (H h : of_b) EXPECT_TRUE(host.handle(h)) << "a handle of the other armature died";
}

// The handle a name finds: the first of that name in the armature's order, as a look at every
// handle's name finds it.
Handle first_by_name(const Host& host, Handle armature, const std::string& name) {
  // The plain search that handle_named is held against. It reads the armature's record without a
  // check, so the armature must be alive.
  for (Handle h : host.armature(armature)->handles) {
    if (host.handle(h)->name == name) return h;
  }
  // Null for no match, the same answer handle_named gives, so the two can be compared directly.
  return nullptr;
}

struct NamedCase {
  std::string name;
  // An index into made rather than an id, since ids are known only once the test runs.
  int found;  // the index among the handles made, -1 for none
};

TEST_F(SceneModelTest, AHandleIsFoundByNameAsTheFirstOfThatName) {
  // Counted runs of names, names made twice, a renamed handle in the middle of a run, a number
  // written otherwise than a counter writes it, and another armature's handles between.
  const H a = fn<fxArmatureCreate_fn>("fxArmatureCreate")("a", 0);
  const H b = fn<fxArmatureCreate_fn>("fxArmatureCreate")("b", 0);
  auto create = fn<fxHandleCreate_fn>("fxHandleCreate");
  auto rename = fn<fxHandleRename_fn>("fxHandleRename");
  std::vector<H> made;
  // Adds to made in creation order, so an index in made is also the handle's place in the
  // armature's order.
  const auto make = [&](const std::string& name) { made.push_back(create(name.c_str(), a, a, 0)); };
  make("TM_edit_radius");
  make("TM_edit_falloff");
  // After the two TM handles the counted name with number i sits at index i + 2: number 5 at 7,
  // number 99 at 101.
  for (int i = 0; i < 100; ++i) {
    make("MT_edit_handle_" + std::to_string(i));
    // A handle of the same name in the other armature, made in the middle of a's run.
    // MT_edit_handle_3 must still find index 5 of a, and the count must go on unbroken after it.
    if (i == 60) create("MT_edit_handle_3", b, b, 0);
  }
  // These take the indexes 102 to 106. The second MT_edit_handle_5 at 102 must never be found,
  // because the one at 7 comes first.
  for (const char* name : {"MT_edit_handle_5", "dup", "dup", "a01", "a1"}) make(name);
  // Index 50 was MT_edit_handle_48. Now that name finds nothing, while dup finds 50 and not the
  // dup at 103, because order counts by place and not by when the name was given.
  ASSERT_EQ(rename(made[50], "dup", 0), 1);
  ASSERT_EQ(rename(made[0], "Radius: 0.5", 0), 1);

  const NamedCase cases[] = {
      {"MT_edit_handle_0", 2},
      {"MT_edit_handle_5", 7},
      {"MT_edit_handle_99", 101},
      {"MT_edit_handle_100", -1},
      {"MT_edit_handle_05", -1},
      {"MT_edit_handle_+5", -1},
      {"MT_edit_handle_", -1},
      {"MT_edit_handle_48", -1},
      {"MT_edit_handle_49", 51},
      {"MT_edit_handle_3", 5},
      {"dup", 50},
      {"a01", 105},
      {"a1", 106},
      {"a", -1},
      {"TM_edit_radius", -1},
      {"Radius: 0.5", 0},
      {"TM_edit_falloff", 1},
      {"", -1},
  };
  for (const NamedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked against the index worked out by hand and, on the next line, against the plain
    // search, so that a slip in the table and one in the host can be told apart.
    EXPECT_EQ(host.handle_named(a, c.name), c.found < 0 ? nullptr : made[static_cast<size_t>(c.found)]);
    EXPECT_EQ(host.handle_named(a, c.name), first_by_name(host, a, c.name));
  }

  // Renamed out of order often enough, the names are kept one a handle: found the same.
  for (size_t i = 2; i < 102; i += 2) ASSERT_EQ(rename(made[i], ("r" + std::to_string(i % 7)).c_str(), 0), 1);
  // n0 to n2999 take the indexes 107 to 3106, a second long counted run after the renames.
  for (int i = 0; i < 3000; ++i) make("n" + std::to_string(i));
  // Index 106, which was a1, and every second one after it become m. That hits the odd numbers: n1
  // at 108 and n2999 at 3106 are gone, n2 at 109 stays, and m must find 106.
  for (size_t i = 106; i < made.size(); i += 2) ASSERT_EQ(rename(made[i], "m", 0), 1);
  for (const std::string name : {"r3", "m", "n1", "n2", "n2999", "MT_edit_handle_1", "MT_edit_handle_2", "dup"}) {
    SCOPED_TRACE(name);
    // With so many renames the plain search gives the expected answer. Names that no longer exist,
    // such as MT_edit_handle_2, must give null on both sides.
    EXPECT_EQ(host.handle_named(a, name), first_by_name(host, a, name));
  }
}

// ---- meshes -----------------------------------------------------------------------------------

struct CapacityCase {
  int32_t capacity;
  // The entries expected at the front of the buffer; what follows them must still hold the mark.
  std::vector<int32_t> written;
};

TEST_F(SceneModelTest, PointPolysAndPolyWriteAtMostTheirCapacityAndGiveTheTrueCount) {
  const Handle grid = host.add_grid_object("g", 3, 3, 1.0);  // point 4 is in all four quads
  auto point_polys = fn<fxMeshPointPolys_fn>("fxMeshPointPolys");
  auto poly = fn<fxMeshPoly_fn>("fxMeshPoly");
  // Around the true count of 4: exactly enough room, more than enough, too little and none.
  const CapacityCase cases[] = {{4, {0, 1, 2, 3}}, {6, {0, 1, 2, 3}}, {2, {0, 1}}, {0, {}}};
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Eight places, more than the largest capacity told to the host, so that a write past the
    // capacity lands in the vector and is seen.
    std::vector<int32_t> out(8, -9);
    int32_t count = -9;
    point_polys(grid, 4, out.data(), c.capacity, &count, 0);
    // The count is that of the mesh even when fewer were written, so a caller can tell that its
    // buffer was too small: capacity 2 writes two and still reports 4.
    EXPECT_EQ(count, 4);
    std::vector<int32_t> expected = c.written;
    // For capacity 2 this gives 0, 1 and then six times -9, so one comparison checks both what was
    // written and what was left alone.
    expected.resize(8, -9);
    EXPECT_EQ(out, expected);
  }
  std::vector<int32_t> points(8, -9);
  int32_t count = -9;
  poly(grid, 3, points.data(), 3, &count, 0, 0);
  EXPECT_EQ(count, 4);
  // The quad has four points and room was given for three: three are written in the polygon's own
  // order, and the fourth place keeps its mark.
  EXPECT_EQ(points, (std::vector<int32_t>{4, 5, 8, -9, -9, -9, -9, -9}));
  // The log shows the three numbers written, then the capacity 3 and the true count 4. It must not
  // read the buffer up to the count, which would go past what the host wrote.
  EXPECT_EQ(host.calls().back().text(), "fxMeshPoly(object#1, 3, (4, 5, 8), 3, 4, 0, 0)");
}

TEST_F(SceneModelTest, OutOfRangeMeshRequestsLeaveTheCallersMemoryAlone) {
  const Handle grid = host.add_grid_object("g", 2, 2, 1.0);
  int32_t out[4] = {-9, -9, -9, -9};
  int32_t count = -9;
  double xyz[3] = {-9, -9, -9};
  // The grid has points 0 to 3 and the one polygon 0, so point 4 and polygon 1 are each the first
  // past the end; the point -1 is tried from the other side.
  fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(grid, 4, out, 4, &count, 0);
  fn<fxMeshPoly_fn>("fxMeshPoly")(grid, 1, out, 4, &count, 0, 0);
  fn<fxMeshPoint_fn>("fxMeshPoint")(grid, -1, xyz, 1);
  EXPECT_EQ(out[0], -9);
  EXPECT_EQ(count, -9);
  EXPECT_EQ(xyz[0], -9);
  // One note for each of the three calls: a request out of range is written down even though the
  // caller gets no value.
  EXPECT_EQ(host.notes().size(), 3u);
  // Outputs the host did not write are logged as untouched rather than with the caller's leftover
  // numbers.
  EXPECT_EQ(host.calls()[0].text(), "fxMeshPointPolys(object#1, 4, untouched, 4, untouched, 0)");
}

struct NameCase {
  // The whole room, with the closing zero counted in.
  int32_t size;
  const char* written;
};

TEST_F(SceneModelTest, ObjectNameIsWrittenWithinTheSizeAndTerminated) {
  const Handle object = host.add_grid_object("LongObjectName", 1, 1, 1.0);
  // The name has 14 characters and needs 15 with its zero. A size of 14 therefore loses the last
  // letter, and a size of 1 leaves room for the zero alone.
  const NameCase cases[] = {
      {21, "LongObjectName"}, {15, "LongObjectName"}, {14, "LongObjectNam"}, {5, "Long"}, {1, ""}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[32];
    // Marks the whole buffer, which is longer than any size passed, so that writes past the end of
    // the text can be seen.
    std::memset(buffer, '#', sizeof buffer);
    fn<fxObjectGetName_fn>("fxObjectGetName")(object, buffer, c.size, 0);
    EXPECT_STREQ(buffer, c.written);
    // Starts right after the closing zero. With size 21 this also forbids filling up the rest of
    // the allowed room, as strncpy would do.
    for (size_t i = std::strlen(c.written) + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
}

TEST_F(SceneModelTest, ObjFileKeepsItsVertexAndFaceOrder) {
  // The faces use the three ways of writing a corner: a plain number, point/texture and
  // point//normal. Only the point number matters for the mesh.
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
  EXPECT_EQ(mesh.point(2).y, 1.0);
  EXPECT_EQ(mesh.point(2).z, 0.5);
  EXPECT_EQ(mesh.point(4).x, 2.0);
  // The file counts points from 1 and the mesh from 0, so f 3 1 2 becomes 2, 0, 1. The corners are
  // not turned to start at the lowest point.
  EXPECT_EQ(polygon_lists(mesh), (IndexLists{{2, 0, 1}, {3, 2, 1, 0}, {1, 4, 2}}));
  // The same faces seen from the points: point 0 is in the first two, point 3 only in the second
  // and point 4 only in the third.
  EXPECT_EQ(point_polygon_lists(mesh), (IndexLists{{0, 1}, {0, 1, 2}, {0, 1, 2}, {1}, {2}}));
  // A file that is not there gives null and a reason, not an object with an empty mesh.
  EXPECT_EQ(host.add_obj_object("missing", path + ".none", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// ---- scene files ------------------------------------------------------------------------------

// The blocks the test's plug-in saves: every value type, in an order that is not by type.
void save_blocks(Host& host, H scene) {
  // A free function without the fixture, so it looks its functions up in the host it is given.
  auto format_new = reinterpret_cast<fxFormatNew_fn>(host.lookup_function("fxFormatNew"));
  auto save_string = reinterpret_cast<fxArgSaveString_fn>(host.lookup_function("fxArgSaveString"));
  auto save_int = reinterpret_cast<fxArgSaveInt_fn>(host.lookup_function("fxArgSaveInt"));
  auto save_float = reinterpret_cast<fxArgSaveFloat_fn>(host.lookup_function("fxArgSaveFloat"));
  // The block hangs on the context of the save message, so this may be called only while the
  // effect is answering that message.
  H block = format_new(scene, "Saved", 0);
  // 0.1f has no exact decimal form, and the flag word is not zero, so both show a loss on the way
  // through the file.
  save_float(block, "f", 0.1f, 0x10000000);
  save_string(block, "s", "say \"hi\"\n", 0);
  // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
  // written directly as one.
  save_int(block, "i", -2147483647 - 1, 0);
  // An empty text must come back as a value that exists, not drop out of the block.
  save_string(block, "empty", "", 0);
  save_float(block, "tiny", 1e-45f, 0);
  save_int(block, "j", 7, 0);
  H other = format_new(scene, "Other", 0);
  // The key f again, in another block and with other flags: keys belong to their block and must
  // not be mixed up.
  save_float(other, "f", 3.4e38f, 5);
  save_float(other, "inf", -std::numeric_limits<float>::infinity(), 0);
}

TEST_F(SceneModelTest, SceneFileRoundTripsEveryValueTypeInOrder) {
  register_effect({{MSG_STATE, STATE_CREATE | STATE_LOAD | STATE_SAVE}});
  // Fractions without an exact decimal form, a very large number and a minus zero, with a polygon
  // that does not start at its lowest point.
  const Mesh mesh = mesh_of({{0.1, 0.2, 0.3}, {1e300, -0.0, 5}, {1, 1, 1}}, {{2, 0, 1}});
  const Handle carrier = host.add_object("carrier", mesh);
  // An object without points, polygons or effect: it must be written and read back, and must not
  // gain an effect on the way.
  host.add_object("plain", Mesh{});
  host.add_effect(carrier);
  // Runs inside save_scene below. The lambda belongs to the first host and is replaced before the
  // second one loads.
  fake.on_effect = [&](H context, H, int32_t kind, int64_t subcode) {
    if (kind == MSG_STATE && subcode == STATE_SAVE) save_blocks(host, context);
    return 0;
  };
  const std::string path = scratch_path("scene.json");
  std::string error;
  ASSERT_TRUE(host.save_scene(path, &error)) << error;
  // Copied out as the yardstick for the blocks the second host reads from the file.
  const std::vector<SceneBlock> saved = host.scene_blocks().at(carrier);
  ASSERT_EQ(saved.size(), 2u);

  Host loaded;  // a second host in the same process, as after a restart
  // The first host's messages are dropped, so the list checked after the load holds those of the
  // second alone.
  fake.events.clear();
  loaded.use_linked(fake_api, fake_entry, fake_exit);
  ASSERT_EQ(loaded.initialise(), 0);
  auto reg = reinterpret_cast<fxModuleRegister_fn>(loaded.lookup_function("fxModuleRegister"));
  reinterpret_cast<fxModuleAccess_fn>(loaded.lookup_function("fxModuleAccess"))(MSG_STATE, 0x1805, 0);
  reg(MODULE_TYPE_EFFECT, "fake", fake_effect, 0);
  // Starting values that no correct load gives, so an output left alone can be told from one that
  // was written.
  std::string text = "unchanged", name;
  int32_t number = 99;
  float real = 99, missing = 99;
  fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
    if (subcode != STATE_LOAD) return 0;
    auto get = reinterpret_cast<fxFormatGet_fn>(loaded.lookup_function("fxFormatGet"));
    // A block that was not saved is answered with null, and the check at the end shows that asking
    // for it is no failure.
    EXPECT_EQ(get(context, "Nothing"), nullptr);
    H block = get(context, "Saved");
    // Six bytes for a longer text: five characters and the closing zero, which is why the expected
    // text stops right after the first quote.
    char buffer[6];
    reinterpret_cast<fxArgLoadString_fn>(loaded.lookup_function("fxArgLoadString"))(block, "s", buffer, 6);
    text = buffer;
    reinterpret_cast<fxArgLoadInt_fn>(loaded.lookup_function("fxArgLoadInt"))(block, "i", &number);
    auto load_float = reinterpret_cast<fxArgLoadFloat_fn>(loaded.lookup_function("fxArgLoadFloat"));
    load_float(block, "f", &real);
    // The block has no such key; missing must keep its 99 and not become 0.
    load_float(block, "absent", &missing);
    return 0;
  };
  ASSERT_TRUE(loaded.load_scene(path, &error)) << error;
  // Two messages arrive during the load, in this order. Both subcodes are bits of the 0x1805 asked
  // for above: 1, and 2048, which is 0x800.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"effect 11 1", "effect 11 2048"}));
  EXPECT_EQ(text, "say \"");
  EXPECT_EQ(number, -2147483647 - 1);
  EXPECT_EQ(real, 0.1f);
  EXPECT_EQ(missing, 99.0f);

  const Handle again = loaded.find_object("carrier");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(loaded.has_effect(again));
  EXPECT_FALSE(loaded.has_effect(loaded.find_object("plain")));
  const Mesh& back = loaded.mesh(again);
  ASSERT_EQ(back.point_count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Compares bytes, since == on the coordinates would not see the minus zero turn into a plain
    // one.
    EXPECT_EQ(std::memcmp(&back.point(i), &mesh.point(i), sizeof(Point)), 0) << i;
  }
  EXPECT_EQ(polygon_lists(back), polygon_lists(mesh));

  const std::vector<SceneBlock> read = loaded.scene_blocks().at(again);
  ASSERT_EQ(read.size(), saved.size());
  // Blocks and values are compared by position, not looked up by name, so a file that sorted or
  // grouped them by type would fail.
  for (size_t b = 0; b < saved.size(); ++b) {
    EXPECT_EQ(read[b].name, saved[b].name);
    ASSERT_EQ(read[b].values.size(), saved[b].values.size());
    for (size_t v = 0; v < saved[b].values.size(); ++v) {
      const SceneValue& x = saved[b].values[v];
      const SceneValue& y = read[b].values[v];
      SCOPED_TRACE(x.key);
      EXPECT_EQ(y.key, x.key);
      // The type is checked along with text, int and float, so that a float such as 0.1 cannot
      // come back as a string of the same digits.
      EXPECT_EQ(y.type, x.type);
      EXPECT_EQ(y.text, x.text);
      EXPECT_EQ(y.int_value, x.int_value);
      // By bits again, so that a float rounded on its way through text is noticed even in the last
      // place.
      EXPECT_EQ(std::memcmp(&y.float_value, &x.float_value, sizeof(float)), 0);
      EXPECT_EQ(y.flags, x.flags);
    }
  }
  // Looks at the second host, which has a failure list of its own.
  expect_no_host_failures(loaded);
}

TEST_F(SceneModelTest, LoadingAValueOfAnotherTypeIsAFailure) {
  register_effect({{MSG_STATE, STATE_LOAD | STATE_SAVE}});
  const Handle carrier = host.add_grid_object("carrier", 1, 1, 1.0);
  host.add_effect(carrier);
  // One effect plays both parts: it saves the blocks during save_scene and asks for the wrong type
  // during load_scene.
  fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
    if (subcode == STATE_SAVE) save_blocks(host, context);
    if (subcode == STATE_LOAD) {
      H block = fn<fxFormatGet_fn>("fxFormatGet")(context, "Saved");
      int32_t number = 5;
      // s was saved as a string. Reading it as an int must not convert it, and number must keep
      // its 5.
      fn<fxArgLoadInt_fn>("fxArgLoadInt")(block, "s", &number);
      EXPECT_EQ(number, 5);
    }
    return 0;
  };
  const std::string path = scratch_path("scene.json");
  std::string error;
  ASSERT_TRUE(host.save_scene(path, &error)) << error;
  ASSERT_TRUE(host.load_scene(path, &error)) << error;
  // Just the one failure: neither the save nor the rest of the load may add another.
  expect_one_failure(FailureKind::WrongValueType);
}

}  // namespace
