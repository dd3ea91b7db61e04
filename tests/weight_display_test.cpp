// The display update: every point handle coloured by influence or weight and put on its point.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/edit_fixture.h"
#include "support/plugin_fixture.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

// Puts an object with a small mesh into edit mode on a simulated host, sends the effect its
// display-update message, and reads back what the handles received. Each test enters edit mode
// first, since the handle table is filled there, then changes weights, influences, points or the
// edit toggle and sends the message. Results are judged from the host's handle records and from
// its call log, which shows order and also work that should not have happened.
class DisplayTest : public EditModeTest {
 protected:
  // Point i lies at (i, 2i, -1), so point 2 is at (2, 4, -1). No two points coincide, and a handle
  // put on the wrong point shows.
  void start_editing(int points) {
    Mesh mesh;
    for (int i = 0; i < points; ++i) mesh.add_point(Point{static_cast<double>(i), 2.0 * i, -1.0});
    enter_edit_mode("shown", std::move(mesh));
  }

  // An influence as a brush leaves it.
  void set_influence(uint32_t i, double influence) {
    // The flag goes up even for an influence of 0, so the grey cases prove that a brushed state
    // still falls back to the weight where the influence is zero.
    state->vrtx_value[i] = influence;
    state->brushed = 1;
  }

  std::optional<int32_t> update(int64_t subcode = 0x200000) {
    return host.send_effect(nullptr, object, MSG_UPDATE, subcode);
  }

  // A display-update message with any sub-code, straight to the effect module's callback, as a
  // host that does not filter by the declared mask would deliver it.
  int32_t update_unfiltered(int64_t subcode) {
    const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
    if (effect == nullptr || effect->callback == nullptr) {
      // ASSERT_ macros return void and cannot be used in a function with a result, hence
      // ADD_FAILURE and a -1 that also fails the caller's comparison with 0.
      ADD_FAILURE() << "effect module not registered";
      return -1;
    }
    return effect->callback(nullptr, object, MSG_UPDATE, subcode);
  }

  // Gives a copy, so a record kept from before an update can be compared with a later one. Needs a
  // filled e_handle and an i below its length.
  tamrel_host::HandleRecord record(uint32_t i) const { return host.handle(state->e_handle[i]).value(); }
};

// The expected colour is (w, w, w) for weight w when the influence is exactly 0, else (2v, 0, 1 -
// v) for influence v: 0.5 gives (1, 0, 0.5).
struct ColourCase {
  const char* name;
  float weight;
  double influence;
  std::array<float, 3> colour;
};

class ColourTest : public DisplayTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTest, ColourFollowsInfluenceElseWeight) {
  start_editing(3);
  state->w_table[1] = GetParam().weight;
  set_influence(1, GetParam().influence);
  EXPECT_EQ(update(), std::optional<int32_t>(0));
  ASSERT_TRUE(record(1).color_set);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(record(1).color[c], GetParam().colour[c]) << "channel " << c;
}

// 1e-300 is nonzero as a double but becomes 0 as a float, so narrowing the influence before the
// zero test would wrongly give grey 0.8 instead of blue.
INSTANTIATE_TEST_SUITE_P(Colours, ColourTest,
                         ::testing::Values(ColourCase{"GreyWeight", 0.25f, 0.0, {0.25f, 0.25f, 0.25f}},
                                           ColourCase{"FullInfluenceWhateverTheWeight", 0.7f, 1.0, {2.0f, 0.0f, 0.0f}},
                                           ColourCase{"HalfInfluence", 0.1f, 0.5, {1.0f, 0.0f, 0.5f}},
                                           ColourCase{"TinyInfluenceSelectsTheRamp", 0.8f, 1e-300, {0.0f, 0.0f, 1.0f}},
                                           ColourCase{"WeightAboveOneUnclamped", 1.5f, 0.0, {1.5f, 1.5f, 1.5f}},
                                           ColourCase{"WeightBelowZeroUnclamped", -0.5f, 0.0, {-0.5f, -0.5f, -0.5f}}),
                         [](const ::testing::TestParamInfo<ColourCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Per point, in ascending order: colour, then the point's position, then the handle's move.
TEST_F(DisplayTest, ColoursThenPlacesEachHandleInOrder) {
  start_editing(3);
  state->w_table[1] = 0.5f;
  set_influence(2, 0.5);
  update();
  const std::string shown = handle_text(object);
  const std::string h0 = handle_text(state->e_handle[0]);
  const std::string h1 = handle_text(state->e_handle[1]);
  const std::string h2 = handle_text(state->e_handle[2]);
  // The whole log is compared, so an extra, missing or reordered call fails the test.
  EXPECT_EQ(texts(host.calls()), (std::vector<std::string>{
                                     "fxObjectGetTypeData(" + shown + ", 0)",
                                     "fxMeshNumPoints(" + shown + ", 3, 0)",
                                     "fxHandleColorSet(" + h0 + ", (0, 0, 0), 0)",
                                     "fxMeshPoint(" + shown + ", 0, (0, 0, -1), 1)",
                                     "fxHandlePosSet(" + h0 + ", (0, 0, -1), 0)",
                                     "fxHandleColorSet(" + h1 + ", (0.5, 0.5, 0.5), 0)",
                                     "fxMeshPoint(" + shown + ", 1, (1, 2, -1), 1)",
                                     "fxHandlePosSet(" + h1 + ", (1, 2, -1), 0)",
                                     "fxHandleColorSet(" + h2 + ", (1, 0, 0.5), 0)",
                                     "fxMeshPoint(" + shown + ", 2, (2, 4, -1), 1)",
                                     "fxHandlePosSet(" + h2 + ", (2, 4, -1), 0)",
                                 }));
  for (uint32_t i = 0; i < 3; ++i) {
    const Point& at = host.mesh(object).point(i);
    EXPECT_TRUE(record(i).position_set);
    EXPECT_EQ(record(i).position.x, at.x);
    EXPECT_EQ(record(i).position.y, at.y);
    EXPECT_EQ(record(i).position.z, at.z);
  }
}

// The first update of edit mode shows the weights; once a point is picked its brush shows, and
// when edit mode starts again the weights show once more.
TEST_F(DisplayTest, APickedBrushShowsUntilEditModeStartsAgain) {
  start_editing(3);
  state->w_table[0] = 0.25f;
  update();
  EXPECT_EQ(record(0).color, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
  // The pick gives point 0 full influence, which shows as (2, 0, 0) in place of its grey 0.25.
  ASSERT_EQ(host.pick(state->e_handle[0]), 0);
  update();
  EXPECT_EQ(record(0).color, (std::array<float, 3>{2.0f, 0.0f, 0.0f}));
  host.set_toggle("Edit weightmap", false);
  host.set_toggle("Edit weightmap", true);
  update();
  EXPECT_EQ(record(0).color, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
}

TEST_F(DisplayTest, MovedPointTakesItsHandleAlong) {
  start_editing(3);
  update();
  // Moved after a first update, so the second must read the position again instead of reusing the
  // old one.
  host.move_point(object, 2, Point{5, 6, 7});
  update();
  EXPECT_EQ(record(2).position.x, 5);
  EXPECT_EQ(record(2).position.y, 6);
  EXPECT_EQ(record(2).position.z, 7);
}

TEST_F(DisplayTest, MeshWithFewerPointsUpdatesOnlyItsPoints) {
  start_editing(4);
  state->w_table[3] = 0.5f;
  update();
  const tamrel_host::HandleRecord before = record(3);
  host.resize_mesh(object, 2);
  state->w_table[1] = 0.75f;
  // Handle 3 has no point any more. Its weight changes from 0.5 to 1 so that a stray recolouring
  // would show against the saved record.
  state->w_table[3] = 1.0f;
  host.clear_calls();
  update();
  EXPECT_EQ(functions(host.calls()),
            (std::vector<std::string>{"fxObjectGetTypeData", "fxMeshNumPoints", "fxHandleColorSet", "fxMeshPoint",
                                      "fxHandlePosSet", "fxHandleColorSet", "fxMeshPoint", "fxHandlePosSet"}));
  EXPECT_FLOAT_EQ(record(1).color[0], 0.75f);
  EXPECT_EQ(record(3).color, before.color);
  EXPECT_EQ(record(3).position.x, before.position.x);
}

TEST_F(DisplayTest, MeshWithMorePointsUpdatesEveryHandleOnly) {
  start_editing(2);
  host.resize_mesh(object, 5);
  update();
  // The smaller of the two counts sets the limit: 2 handles and 5 points give two rounds of three
  // calls.
  std::vector<std::string> expected = {"fxObjectGetTypeData", "fxMeshNumPoints"};
  for (int i = 0; i < 2; ++i) {
    for (const char* f : {"fxHandleColorSet", "fxMeshPoint", "fxHandlePosSet"}) expected.push_back(f);
  }
  EXPECT_EQ(functions(host.calls()), expected);
}

TEST_F(DisplayTest, OtherSubCodesChangeNothing) {
  start_editing(2);
  host.move_point(object, 0, Point{9, 9, 9});
  state->w_table[0] = 0.5f;
  const tamrel_host::HandleRecord before = record(0);
  // The last two codes contain the accepted 0x200000: one adds a low bit, which a mask test would
  // let through, the other a bit above the low 32, which a cut to 32 bits would lose.
  for (int64_t code :
       {int64_t{0}, int64_t{0x100000}, int64_t{0x400000}, int64_t{0x200001}, int64_t{0x200000} | (int64_t{1} << 32)}) {
    host.clear_calls();
    EXPECT_EQ(update_unfiltered(code), 0) << "sub-code " << code;
    EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"}) << "sub-code " << code;
  }
  EXPECT_EQ(record(0).color, before.color);
  EXPECT_EQ(record(0).position.x, before.position.x);
}

TEST_F(DisplayTest, NothingOutsideEditMode) {
  start_editing(2);
  host.set_toggle("Edit weightmap", false);
  host.clear_calls();
  update();
  EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
}

TEST_F(DisplayTest, NothingAfterAFailedEditStart) {
  start_editing(2);
  host.set_toggle("Edit weightmap", false);
  host.resize_mesh(object, 3);  // the table keeps 2 weights: edit mode refuses
  host.set_toggle("Edit weightmap", true);
  // The editing flag stays 1 after the refusal while no handles exist, so the flag alone cannot
  // tell an update that there is something to draw.
  ASSERT_EQ(state->editing, 1);
  ASSERT_EQ(state->e_handle, nullptr);
  host.clear_calls();
  update();
  EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
}

}  // namespace
