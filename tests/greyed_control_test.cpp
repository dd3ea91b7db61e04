// Change actions operated while their look says they are greyed: a host may deliver the change
// anyway, or the look may be out of date (a scene load asks for no refresh). Such a change keeps
// the record as it is, opens no dialog, asks for a refresh so the look catches up, and gives 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;

namespace {

class GreyedControlTest : public PluginTest {
 protected:
  // A 4 x 3 grid that carries the effect and is its own chosen mesh, with a created map whose
  // weights are worth keeping.
  void SetUp() override {
    PluginTest::SetUp();
    grid = add_grid_with_created_map("Grid", 4, 3);
    state = weight_record(host, grid);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->pcount, 12u);
    for (uint32_t i = 0; i < 12; ++i) state->w_table[i] = 0.125f * static_cast<float>(i % 8);
  }

  void edit() {
    host.set_toggle("Edit weightmap", true);
    ASSERT_EQ(state->editing, 1);
    ASSERT_NE(state->e_handle, nullptr);
  }

  std::vector<float> weights(const WeightState* of) const {
    if (of->w_table == nullptr) return {};
    return std::vector<float>(of->w_table, of->w_table + of->pcount);
  }

  // A pick and a stroke on the last point: every write stays inside the edit arrays.
  void pick_and_paint() {
    ASSERT_NE(state->e_handle, nullptr);
    const Handle last = state->e_handle[11];
    EXPECT_EQ(host.pick(last), 0);
    EXPECT_EQ(host.drag(last, 40, 0), 0);
    EXPECT_EQ(state->w_table[11], static_cast<float>(0.375 + 0.2));
  }

  Handle grid = nullptr;
  WeightState* state = nullptr;
};

class GreyedCaseTest;

struct GreyedCase {
  const char* name;
  const char* label;
  // Brings the record into a state in which the control is greyed; gives the object to operate.
  Handle (*setup)(GreyedCaseTest& test);
};

class GreyedCaseTest : public GreyedControlTest, public ::testing::WithParamInterface<GreyedCase> {
 public:
  Handle in_edit_mode() {
    edit();
    return grid;
  }
  Handle with_filetype(int32_t type) {
    state->filetype = type;
    return grid;
  }
  Handle with_a_table() { return grid; }
  // A second carrier that has neither a map nor a chosen object.
  Handle bare_carrier() {
    const Handle bare = host.add_grid_object("Bare", 2, 2, 1.0);
    EXPECT_EQ(host.add_effect(bare), 0);
    return bare;
  }
};

TEST_P(GreyedCaseTest, ChangesNothingAndBringsTheLookUpToDate) {
  const Handle object = GetParam().setup(*this);
  WeightState* record = weight_record(host, object);
  ASSERT_NE(record, nullptr);
  const tamrel_host::ControlRecord* control = host.control(GetParam().label);
  ASSERT_NE(control, nullptr);
  const Handle control_handle = control->handle;
  WeightState before;
  std::memcpy(&before, record, sizeof before);
  const std::vector<float> kept = weights(record);
  const std::vector<Handle> armatures = host.armatures();
  host.clear_calls();

  EXPECT_EQ(host.call_control(control_handle, CON_EVENT_CHANGED, object), 1);
  const std::vector<std::string> own = texts(host.calls());
  ASSERT_GE(own.size(), 2u);
  EXPECT_EQ(own[0], "fxObjectGetTypeData(" + handle_text(object) + ", 0)");
  EXPECT_EQ(own[1], refresh_call(REFRESH_INTERFACE));
  EXPECT_TRUE(host.dialogs().empty());
  EXPECT_EQ(std::memcmp(&before, record, sizeof before), 0);
  EXPECT_EQ(weights(record), kept);
  EXPECT_EQ(host.armatures(), armatures);
  EXPECT_FALSE(host.control(GetParam().label)->enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, GreyedCaseTest,
    ::testing::Values(
        GreyedCase{"LoadFromAsciiInEditMode", "Load from ASCII",
                   [](GreyedCaseTest& test) { return test.in_edit_mode(); }},
        GreyedCase{"RefreshWeightInEditMode", "Refresh weight",
                   [](GreyedCaseTest& test) {
                     test.with_filetype(FILETYPE_ASCII);
                     return test.in_edit_mode();
                   }},
        GreyedCase{"RefreshWeightWithoutAFile", "Refresh weight",
                   [](GreyedCaseTest& test) { return test.with_filetype(FILETYPE_NONE); }},
        GreyedCase{"CreateOverATable", "Create weightmap", [](GreyedCaseTest& test) { return test.with_a_table(); }},
        GreyedCase{"CreateInEditMode", "Create weightmap", [](GreyedCaseTest& test) { return test.in_edit_mode(); }},
        GreyedCase{"CreateWithNoObjectChosen", "Create weightmap",
                   [](GreyedCaseTest& test) { return test.bare_carrier(); }}),
    [](const ::testing::TestParamInfo<GreyedCase>& param_info) { return std::string(param_info.param.name); });

// A 30-value table offered to a 12-point edit session, by the dialog or by reading the file
// again: the edit arrays keep their 12 entries and so does the table, and the next pick and
// stroke stay inside them.
TEST_F(GreyedControlTest, LargerTableDuringEditModeIsRefused) {
  const std::string thirty = write_scratch("thirty.wt", halves_table_text("Thirty", 30));
  edit();
  const std::vector<float> kept = weights(state);
  for (const char* label : {"Load from ASCII", "Refresh weight"}) {
    state->filetype = FILETYPE_ASCII;
    std::snprintf(state->filename, sizeof state->filename, "%s", thirty.c_str());
    EXPECT_EQ(host.press(label, /*force=*/true), 1) << label;
    EXPECT_TRUE(host.dialogs().empty()) << label;
    EXPECT_EQ(state->pcount, 12u) << label;
    EXPECT_EQ(weights(state), kept) << label;
    EXPECT_STREQ(state->weight_name, "Grid") << label;
    EXPECT_EQ(state->editing, 1) << label;
  }
  pick_and_paint();
  std::remove(thirty.c_str());
}

// The mesh gained points in edit mode: Create would make a 16-weight table under 12-entry edit
// arrays and leave the armature behind. It keeps everything instead.
TEST_F(GreyedControlTest, CreateAfterTheMeshGrewKeepsEditMode) {
  edit();
  const Handle armature = state->e_armature;
  const std::vector<float> kept = weights(state);
  host.resize_mesh(grid, 16);
  EXPECT_EQ(host.press("Create weightmap", /*force=*/true), 1);
  EXPECT_EQ(state->pcount, 12u);
  EXPECT_EQ(weights(state), kept);
  EXPECT_EQ(state->editing, 1);
  EXPECT_EQ(state->e_armature, armature);
  EXPECT_EQ(host.armatures(), std::vector<Handle>{armature});
  pick_and_paint();
}

// After a scene load the panel shows the look it was built with: "Create weightmap" enabled,
// though the record holds the 20 loaded weights and no chosen object. Pressing it keeps the
// weights and asks the host about no object; the look then catches up.
TEST_F(GreyedControlTest, CreateWithAStaleLookAfterASceneLoadKeepsTheLoadedWeights) {
  const Handle twenty = host.add_grid_object("Twenty", 5, 4, 1.0);
  ASSERT_EQ(host.add_effect(twenty), 0);
  host.choose_object("Obj", twenty);
  host.press("Create weightmap");
  WeightState* saved = weight_record(host, twenty);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->pcount, 20u);
  for (uint32_t i = 0; i < 20; ++i) saved->w_table[i] = 0.05f * static_cast<float>(i);
  const std::vector<float> painted = weights(saved);
  const std::string scene = scratch_path("stale.scene");
  std::string error;
  ASSERT_TRUE(host.save_scene(scene, &error)) << error;
  host.remove_effect(twenty);
  ASSERT_TRUE(host.load_scene(scene, &error)) << error;

  WeightState* loaded = weight_record(host, twenty);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(weights(loaded), painted);
  ASSERT_EQ(loaded->mesh_object, nullptr);
  ASSERT_TRUE(host.control("Create weightmap")->enabled);
  host.clear_calls();
  EXPECT_EQ(host.press("Create weightmap"), 1);
  for (const std::string& name : functions(host.calls())) EXPECT_NE(name, "fxMeshNumPoints");
  EXPECT_EQ(weights(loaded), painted);
  EXPECT_EQ(loaded->filetype, FILETYPE_CREATED);
  EXPECT_FALSE(host.control("Create weightmap")->enabled);
  std::remove(scene.c_str());
}

}  // namespace
