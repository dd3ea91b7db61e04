// export-wt: the weights the weight tool receives from the effect, written as a table that the
// plug-in reads back bit for bit, and a point the effect gives no weight written as 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "strict_weight_table.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "user_action.h"

namespace {

namespace act = tamrel_host::act;
using tamrel_host::ActionOutcome;
using tamrel_host::Handle;

// Puts known weights into the plug-in's table, delivers the export action and reads the written
// file back with the strict reader. Values are compared by bit pattern, because == takes -0.0 and
// 0.0 for equal. The other tests cover a mesh with more points than the map and an object without
// a map.
uint32_t bits(float value) {
  uint32_t b = 0;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

class ExportWeightsTest : public PluginTest {
 protected:
  ActionOutcome export_weights(const std::string& object, const std::string& path) {
    const tamrel_host::ActionTarget target{host, nullptr, "", nullptr};
    return tamrel_host::deliver(act::ExportWeights{object, path}, target);
  }
};

TEST_F(ExportWeightsTest, TheHandedWeightsAreWrittenBitForBit) {
  const Handle grid = add_grid_with_created_map("Grid", 3, 2);
  // These values show up a loss in the text form: a negative zero, the smallest denormal, and
  // fractions that need all their digits to come back the same.
  const std::vector<float> painted = {0.1f, -0.0f, 1e-7f, 0.33333334f, std::numeric_limits<float>::denorm_min(), 1};
  WeightState* state = weight_record(host, grid);
  // The copy below writes straight into the plug-in's table, so the table must hold exactly these
  // 6 weights.
  ASSERT_EQ(state->pcount, painted.size());
  std::memcpy(state->w_table, painted.data(), painted.size() * sizeof(float));

  const std::string path = scratch_path("export.wt");
  const ActionOutcome outcome = export_weights("Grid", path);
  ASSERT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.exported);
  EXPECT_EQ(outcome.exported->weights, 6u);
  EXPECT_EQ(outcome.exported->not_handed, 0u);
  const tamrel_host::StrictWeightTable table = tamrel_host::read_strict_weight_table(path);
  EXPECT_EQ(table.name, "Grid");
  ASSERT_EQ(table.weights.size(), painted.size());
  for (size_t i = 0; i < painted.size(); ++i) EXPECT_EQ(bits(table.weights[i]), bits(painted[i])) << i;
}

TEST_F(ExportWeightsTest, PointsTheEffectGivesNoWeightAreZero) {
  const Handle grid = add_grid_with_created_map("Grid", 2, 2);
  std::fill(weight_record(host, grid)->w_table, weight_record(host, grid)->w_table + 4, 0.5f);
  tamrel_host::Mesh grown;
  for (int i = 0; i < 6; ++i) grown.add_point({});
  // The map still has 4 weights while the mesh now has 6 points, so 6 - 4 = 2 points get no
  // weight. They are written as 0 and counted in not_handed.
  host.set_mesh(grid, grown);
  const std::string path = scratch_path("export.wt");
  const ActionOutcome outcome = export_weights("Grid", path);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.exported->weights, 6u);
  EXPECT_EQ(outcome.exported->not_handed, 2u);
  EXPECT_EQ(tamrel_host::read_strict_weight_table(path).weights, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0, 0}));
  host.clear_messages();
}

TEST_F(ExportWeightsTest, NothingIsWrittenWithoutAMap) {
  host.add_grid_object("Bare", 2, 2, 1.0);
  // A name of its own, and none left there by an earlier process of the same number.
  const std::string path = scratch_path("not-exported.wt");
  // A file left at this path would make the last check fail even if the export wrote nothing.
  std::filesystem::remove(path);
  const ActionOutcome outcome = export_weights("Bare", path);
  EXPECT_EQ(outcome.error, "\"Bare\" has no weight map to export");
  EXPECT_FALSE(outcome.exported);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
