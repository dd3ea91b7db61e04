// The action events of the edit handles: picks, radius and falloff drags, painting.
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/edit_fixture.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

// Base for the drag and pick tests. Each test calls start_editing first, because the helpers read
// arrays of the record behind state that edit mode fills.
class DragTest : public EditModeTest {
 protected:
  // Edit mode on a row of `points` points one unit apart: the brush of one pick reaches no other.
  void start_editing(int points = 5) {
    // Points lie at x = 0, 1, 2 and so on, so a brush of the starting radius 0.5 around one point
    // ends before the next, at distance 1.
    Mesh mesh;
    for (int i = 0; i < points; ++i) mesh.add_point(Point{static_cast<double>(i), 0, 0});
    enter_edit_mode("painted", std::move(mesh));
  }

  // Gives the action that send_action needs to deliver an event directly. A handle that is unknown
  // or does not carry exactly one action gives null, so no arbitrary action is picked.
  Handle action_of(Handle handle) const {
    const std::optional<tamrel_host::HandleRecord> record = host.handle(handle);
    if (!record || record->action_count != 1) return nullptr;
    return record->first_action;
  }

  // The placeholder keeps a missing handle distinct from one whose name is empty.
  std::string name_of(Handle handle) const {
    const std::optional<tamrel_host::HandleRecord> record = host.handle(handle);
    return record ? std::string(record->name) : std::string("<no handle>");
  }

  // Copies the table, so a result taken before an event can be compared with the state after it.
  std::vector<float> weights() const {
    std::vector<float> out(state->pcount);
    for (size_t i = 0; i < out.size(); ++i) out[i] = state->w_table[i];
    return out;
  }
  // Valid in edit mode only: vrtx_value is null for a record that is not being edited.
  std::vector<double> influences() const {
    return std::vector<double>(state->vrtx_value, state->vrtx_value + state->pcount);
  }
};

// One drag of a brush control from the starting radius and falloff of 0.5. The expected value is
// the stored one; for the falloff the handle name shows its complement, 1 - falloff.
struct BrushDragCase {
  const char* name;
  bool radius;  // the radius handle, else the falloff handle
  int32_t x;
  double expected;  // radius, or falloff
  const char* handle_name;
};

class BrushDragTest : public DragTest, public ::testing::WithParamInterface<BrushDragCase> {};

TEST_P(BrushDragTest, ChangesTheBrushAndNamesTheHandle) {
  start_editing();
  const BrushDragCase& c = GetParam();
  Handle dragged = c.radius ? state->radius_handle : state->falloff_handle;
  // The vertical movement of 7 must have no effect: the expected values follow from x alone, and
  // the cases with x = 0 stay at 0.5.
  EXPECT_EQ(host.drag(dragged, c.x, 7), 0);
  EXPECT_NEAR(c.radius ? state->radius : state->falloff, c.expected, 1e-12);
  // The control that was not dragged must keep its starting value exactly.
  EXPECT_DOUBLE_EQ(c.radius ? state->falloff : state->radius, 0.5);
  EXPECT_EQ(name_of(dragged), c.handle_name);
  // The brush is recomputed around point 0 (nothing picked yet), the drag refresh requested.
  EXPECT_EQ(state->vrtx_value[0], 1.0);
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_DRAG});
}

// A unit of x is worth 0.0001. Radius: 0.5 + 10 * 0.0001 = 0.501, and -10000 would give -0.5, held
// at 0. Falloff runs the other way: 100 gives 0.5 - 0.01 = 0.49, shown as 0.51, and -6000 would
// give 1.1, held at 1 and shown as 0.
INSTANTIATE_TEST_SUITE_P(Drags, BrushDragTest,
                         ::testing::Values(BrushDragCase{"RadiusUp", true, 10, 0.501, "Radius: 0.501000"},
                                           BrushDragCase{"RadiusClampedAtZero", true, -10000, 0.0, "Radius: 0.000000"},
                                           BrushDragCase{"RadiusStill", true, 0, 0.5, "Radius: 0.500000"},
                                           BrushDragCase{"FalloffShown", false, 100, 0.49, "Falloff: 0.510000"},
                                           BrushDragCase{"FalloffClampedAtOne", false, -6000, 1.0, "Falloff: 0.000000"},
                                           BrushDragCase{"FalloffExactlyZero", false, 5000, 0.0, "Falloff: 1.000000"},
                                           BrushDragCase{"FalloffStill", false, 0, 0.5, "Falloff: 0.500000"}),
                         [](const ::testing::TestParamInfo<BrushDragCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(DragTest, RadiusDragRecomputesAroundThePickedHandle) {
  start_editing();
  host.pick(state->e_handle[2]);
  // Drops the calls of entering edit mode and of the pick, so the log compared below starts with
  // the drag.
  host.clear_calls();
  host.drag(state->radius_handle, 10000, 0);  // radius 1.5, inner 0.75: the neighbours come in
  // The inner radius is 1.5 * 0.5 = 0.75. A neighbour at distance 1 gets (1.5 - 1) / (1.5 - 0.75)
  // = 2/3, and the end points at distance 2 lie outside and get 0.
  const std::vector<double> expected_influence = {0, 2.0 / 3, 1, 2.0 / 3, 0};
  for (uint32_t i = 0; i < state->pcount; ++i) EXPECT_NEAR(state->vrtx_value[i], expected_influence[i], 1e-12);
  EXPECT_EQ(state->active_handle, state->e_handle[2]);

  // Lookup, offset, rename, the brush (the mesh's count, the picked point, then every point), its
  // colour, the refresh.
  std::vector<std::string> expected = {"fxActionHandle",      "fxHandleArmature",    "fxDataGet",
                                       "fxObjectGetTypeData", "fxHandleMouseOffset", "fxHandleRename",
                                       "fxMeshNumPoints"};
  // The bound is inclusive for the one extra read of the picked point: with 5 points, 6 calls.
  for (uint32_t i = 0; i <= state->pcount; ++i) expected.push_back("fxMeshPoint");
  expected.push_back("fxHandleColorSet");
  expected.push_back("fxInterfaceUpdate");
  std::vector<std::string> got = functions(host.calls());
  // Only the opening calls are compared, so later ones may follow. A log that is too short stays
  // short and fails the comparison.
  got.resize(std::min(got.size(), expected.size()));
  EXPECT_EQ(got, expected);
}

// One paint stroke. The three vectors must have the same length, since the length of before sets
// the number of points and the others are indexed up to it.
struct PaintCase {
  const char* name;
  int32_t x;
  std::vector<float> before;
  std::vector<double> influence;
  std::vector<float> after;
};

class PaintTest : public DragTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTest, MovesEachWeightByItsInfluence) {
  start_editing(static_cast<int>(GetParam().before.size()));
  // Writing the influences directly separates painting from the brush computation: a stroke uses
  // the stored influences and does not recompute them.
  for (uint32_t i = 0; i < state->pcount; ++i) {
    state->w_table[i] = GetParam().before[i];
    state->vrtx_value[i] = GetParam().influence[i];
  }
  // Any point handle paints, the picked one or not.
  EXPECT_EQ(host.drag(state->e_handle[state->pcount - 1], GetParam().x, 0), 0);
  const std::vector<float> got = weights();
  // Compared with float tolerance, because the weights are floats and the sums round.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], GetParam().after[i]) << "point " << i;
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_DRAG});
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, PaintTest,
    ::testing::Values(PaintCase{"Up", 20, {0.3f, 0.3f, 0.3f, 0.95f}, {1, 0.5, 0, 1}, {0.4f, 0.35f, 0.3f, 1.0f}},
                      PaintCase{"Down", -20, {0.05f, 0.3f, 0.5f}, {1, 1, 0.5}, {0.0f, 0.2f, 0.45f}}),
    [](const ::testing::TestParamInfo<PaintCase>& param_info) { return std::string(param_info.param.name); });

// What holds the stroke back is the influences, not the missing pick: PaintTest picks nothing
// either, yet its weights move once influences are set.
TEST_F(DragTest, NoPaintBeforeAPick) {
  start_editing();
  for (uint32_t i = 0; i < state->pcount; ++i) state->w_table[i] = 0.5f;
  host.drag(state->e_handle[1], 100, 0);
  EXPECT_EQ(weights(), std::vector<float>(state->pcount, 0.5f));
}

// At radius 0.5 only the picked point gets influence. A pick asks for the interface refresh, where
// a drag asks for the drag refresh.
TEST_F(DragTest, PickCentresTheBrushAndRefreshesTheInterface) {
  start_editing();
  EXPECT_EQ(host.pick(state->e_handle[3]), 0);
  EXPECT_EQ(state->active_handle, state->e_handle[3]);
  EXPECT_EQ(influences(), (std::vector<double>{0, 0, 0, 1, 0}));
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
}

TEST_F(DragTest, PickReachesTheActionOfAHandleMadeLate) {
  // More handles and actions than the host keeps in one block of records.
  start_editing(5000);
  // Index 4999 is the last of the 5000 points.
  EXPECT_EQ(host.pick(state->e_handle[4999]), 0);
  EXPECT_EQ(state->active_handle, state->e_handle[4999]);
  EXPECT_EQ(state->vrtx_value[4999], 1.0);
  EXPECT_EQ(host.failures(), std::vector<std::string>{});
}

// The control handles pass through the same lookups as a point handle, but a pick on them must
// neither become the active handle nor move the brush.
TEST_F(DragTest, PickOfRadiusOrFalloffChangesNothing) {
  start_editing();
  host.pick(state->e_handle[1]);
  const std::vector<double> before = influences();
  for (Handle control : {state->radius_handle, state->falloff_handle}) {
    host.clear_calls();
    EXPECT_EQ(host.pick(control), 0);
    EXPECT_EQ(state->active_handle, state->e_handle[1]);
    EXPECT_EQ(influences(), before);
    // The exact list also shows that no refresh is requested and no mesh point is read.
    EXPECT_EQ(functions(host.calls()),
              (std::vector<std::string>{"fxActionHandle", "fxHandleArmature", "fxDataGet", "fxObjectGetTypeData"}));
  }
}

// An event of another kind is answered with 0, as ignored, unlike the 1 that refuses an event on a
// foreign handle.
TEST_F(DragTest, OtherEventsAreIgnoredWithoutAHostCall) {
  start_editing();
  host.pick(state->e_handle[1]);
  const float before = state->w_table[1];
  const double radius = state->radius;
  for (Handle handle : {state->e_handle[1], state->radius_handle}) {
    // The last two codes are 256 and 4096 with bit 32 set as well. A comparison narrowed to 32
    // bits would take them for plain 256 and 4096, so the code has to be compared at full width.
    for (int64_t code : {int64_t{1}, int64_t{128}, int64_t{512}, int64_t{1024}, int64_t{2048}, int64_t{8192},
                         int64_t{16384}, int64_t{256} | (int64_t{1} << 32), int64_t{4096} | (int64_t{1} << 32)}) {
      host.clear_calls();
      EXPECT_EQ(host.send_action(nullptr, action_of(handle), MSG_ACTION, code), std::optional<int32_t>(0))
          << "sub-code " << code;
      // An empty log means the code is judged before the handle is even looked up.
      EXPECT_TRUE(host.calls().empty()) << "sub-code " << code;
    }
  }
  EXPECT_EQ(state->w_table[1], before);
  EXPECT_EQ(state->radius, radius);
  // The handle still has the name it was created with, since only a drag renames it.
  EXPECT_EQ(name_of(state->radius_handle), "TM_edit_radius");
}

// LC_NUMERIC sets the decimal separator that the printf family writes, so a host running in a
// comma locale could otherwise turn the name into "Radius: 0,501000".
TEST_F(DragTest, HandleNamesUseAPointInAnyLocale) {
  start_editing();
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* german = nullptr;
  // Locale names differ between systems; the first one accepted is used. A rejected name returns
  // null and leaves the locale as it was, so the skip below has nothing to restore.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
    german = std::setlocale(LC_NUMERIC, name);
    if (german != nullptr) break;
  }
  if (german == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this system";
  host.drag(state->radius_handle, 10, 0);
  host.drag(state->falloff_handle, 100, 0);
  // Restored before the checks, so the process-wide setting does not reach other tests.
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(name_of(state->radius_handle), "Radius: 0.501000");
  EXPECT_EQ(name_of(state->falloff_handle), "Falloff: 0.510000");
}

// Handles on armatures the plug-in did not make: without a "dataID" block, with one that holds an
// object carrying no record, one whose record is not in edit mode, or even the object in edit mode
// (whose own armature is another), an event is refused with 1 and nothing else is asked of the host.
TEST_F(DragTest, EventsOnForeignArmaturesAreRefused) {
  start_editing();
  const std::vector<float> before = weights();
  const Handle bare = host.add_object("Bare", Mesh{});
  const Handle idle = host.add_grid_object("Idle", 2, 2, 1.0);
  ASSERT_EQ(host.add_effect(idle), 0);
  host.choose_object("Obj", idle);
  host.press("Create weightmap");
  WeightState* idle_state = weight_record(host, idle);
  // These two conditions make the case meaningful: the record has a weight table but no influence
  // array, so only the lack of edit mode can be the ground for refusal.
  ASSERT_NE(idle_state->w_table, nullptr);
  ASSERT_EQ(idle_state->vrtx_value, nullptr);
  struct Case {
    const char* what;
    // No value means the handle gets no "dataID" block at all.
    std::optional<Handle> data_object;
  };
  for (const Case& c : {Case{"no dataID block", std::nullopt}, Case{"an object without a record", bare},
                        Case{"a record not in edit mode", idle}, Case{"the record in edit mode", object}}) {
    SCOPED_TRACE(c.what);
    const Handle foreign = host.add_user_handle(std::string("User ") + c.what, "dataID", c.data_object);
    for (int64_t event : {ACTION_SELECT, ACTION_DRAG}) {
      host.clear_calls();
      EXPECT_EQ(host.send_action(nullptr, action_of(foreign), MSG_ACTION, event), std::optional<int32_t>(1));
      std::vector<std::string> expected = {"fxActionHandle", "fxHandleArmature", "fxDataGet"};
      // The type data can be asked for only when the block names an object. The record in edit
      // mode is refused after the same four calls, so its armature check needs no further host
      // call.
      if (c.data_object) expected.push_back("fxObjectGetTypeData");
      EXPECT_EQ(functions(host.calls()), expected);
    }
  }
  EXPECT_EQ(weights(), before);
  EXPECT_EQ(state->active_handle, nullptr);
  // The created map starts at zero, and a refused drag must leave it there.
  EXPECT_EQ(idle_state->w_table[0], 0.0f);
  EXPECT_EQ(idle_state->active_handle, nullptr);
}

// A host that cannot tell the handle of the action, or the armature of the handle, answers none:
// the event is refused with 1 before that none would be handed back.
TEST_F(DragTest, LookupsAnsweredWithNoneRefuseTheEvent) {
  start_editing();
  // Picked first so that point 2 has influence: a drag that slipped through would change its
  // weight and be noticed below.
  host.pick(state->e_handle[2]);
  const std::vector<float> before = weights();
  const Handle point = state->e_handle[2];
  for (const char* function : {"fxActionHandle", "fxHandleArmature"}) {
    for (int64_t event : {ACTION_SELECT, ACTION_DRAG}) {
      SCOPED_TRACE(std::string(function) + (event == ACTION_SELECT ? " in a pick" : " in a drag"));
      host.clear_calls();
      // Makes the named host call answer none until the failures are cleared, which happens before
      // the next event.
      host.fail_call(function);
      EXPECT_EQ(host.send_action(nullptr, action_of(point), MSG_ACTION, event), std::optional<int32_t>(1));
      host.clear_call_failures();
      const std::vector<std::string> called = functions(host.calls());
      // The failing lookup must be the last call made, so its empty answer is not passed on to
      // another host function.
      EXPECT_EQ(called.back(), function);
    }
  }
  EXPECT_EQ(weights(), before);
  EXPECT_EQ(state->active_handle, point);
}

}  // namespace
