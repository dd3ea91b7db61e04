// The weight map in the scene: the block "TamrelData" written on save and read back on load.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "tamrel/call_arguments.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

namespace {

// Flags word that the first save test expects on each weight value. The string and integer values
// are not checked for flags.
constexpr int32_t kFloatFlags = SAVE_FLOAT_FLAGS;

// Lays n points in a row without polygons: n = 3 gives (0,1,0), (1,1,0) and (2,1,0). An n of 0
// gives an empty mesh.
Mesh points_mesh(size_t n) {
  Mesh mesh;
  for (size_t i = 0; i < n; ++i) mesh.add_point({static_cast<double>(i), 1.0, 0.0});
  return mesh;
}

// Reads `content` into the object's record as its weight table, through "Refresh weight".
void read_table(Host& host, Handle object, const std::string& path, const std::string& content) {
  // An ASSERT returns only from this helper, which is why it is void. The calling test runs on
  // after a failure here.
  ASSERT_TRUE(write_file(path, content)) << path;
  WeightState* s = weight_record(host, object);
  ASSERT_NE(s, nullptr);
  // The path goes straight into the record, so no file dialog is involved. snprintf cuts a path
  // that does not fit and still ends it with a zero.
  std::snprintf(s->filename, sizeof s->filename, "%s", path.c_str());
  s->filetype = FILETYPE_ASCII;
  // The press names a label and no object, so it reaches the open panel. Each caller has `object`
  // as the only carrier of the effect in its host, which keeps the button and the record `s`
  // together.
  ASSERT_EQ(host.press("Refresh weight", /*force=*/true), 0);
  ASSERT_NE(s->w_table, nullptr);
}

// Builds the text that "Refresh weight" reads: the name, the count, then one weight per line.
// "Map" with {0.25, 1} becomes "Map\n2\n0.25\n1\n".
std::string table_text(const std::string& name, const std::vector<float>& weights) {
  std::string text = name + "\n" + std::to_string(weights.size()) + "\n";
  char number[32];
  for (float w : weights) {
    // Nine significant digits are enough to bring a 32-bit float back bit for bit, so the tests
    // can compare weights with plain equality instead of a tolerance.
    std::snprintf(number, sizeof number, "%.9g\n", static_cast<double>(w));
    text += number;
  }
  return text;
}

// The one block saved or loaded for `object`.
const SceneBlock* block_of(const std::map<Handle, std::vector<SceneBlock>>& blocks, Handle object) {
  auto it = blocks.find(object);
  // Two blocks for one object also give null, so a save that wrote its block twice fails the
  // caller's null check just as a missing block does.
  if (it == blocks.end() || it->second.size() != 1) return nullptr;
  return &it->second[0];
}

// The pointer returned above points into the map. Without this deleted overload a temporary map
// would bind to the const reference and die at the end of the statement, leaving the pointer
// dangling. Callers therefore keep the map in a local.
const SceneBlock* block_of(std::map<Handle, std::vector<SceneBlock>>&& blocks, Handle object) = delete;

// Keeps the stored order and any duplicates, so comparing the result with expected_keys checks
// order and count as well as the names.
std::vector<std::string> keys_of(const SceneBlock& block) {
  std::vector<std::string> keys;
  for (const SceneValue& value : block.values) keys.push_back(value.key);
  return keys;
}

// Weight keys count from 1 while the table counts from 0: w_table[0] is saved as "v1". For 2
// weights the list is the four leading keys, then "v1" and "v2"; for 0 it is the four alone.
std::vector<std::string> expected_keys(uint32_t weights) {
  std::vector<std::string> keys = {"weight_name", "pcount", "filename", "filetype"};
  for (uint32_t i = 1; i <= weights; ++i) keys.push_back("v" + std::to_string(i));
  return keys;
}

class ScenePersistenceTest : public PluginTest {
 protected:
  Handle carrier(const std::string& name, size_t points) {
    const Handle object = host.add_object(name, points_mesh(points));
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(host.add_effect(object), 0);
    return object;
  }
  WeightState* state(Handle object) { return weight_record(host, object); }
  // Adds the host's error text to the test output and also returns the result, so that a caller
  // can stop with ASSERT_TRUE when there is no scene to inspect.
  bool save(const std::string& file) {
    std::string error;
    const bool ok = host.save_scene(scratch_path(file), &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
};

}  // namespace

TEST_F(ScenePersistenceTest, SaveWritesNameCountPathKindThenEveryWeight) {
  const Handle object = carrier("Arm", 3);
  const std::string path = scratch_path("arm.wt");
  read_table(host, object, path, "Arm\n3\n0.1\n0.5\n1\n");
  host.clear_calls();

  ASSERT_TRUE(save("scene.json"));

  const auto blocks = host.scene_blocks();
  const SceneBlock* block = block_of(blocks, object);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name, "TamrelData");
  ASSERT_EQ(keys_of(*block), expected_keys(3));
  const std::vector<SceneValue>& v = block->values;
  EXPECT_EQ(v[0].type, SceneValue::Type::String);
  // The name keeps the line end it had in the table file, so the line "Arm" is held and saved as
  // "Arm\n".
  EXPECT_EQ(v[0].text, "Arm\n");
  EXPECT_EQ(v[1].type, SceneValue::Type::Int);
  EXPECT_EQ(v[1].int_value, 3);
  EXPECT_EQ(v[2].type, SceneValue::Type::String);
  EXPECT_EQ(v[2].text, path);
  EXPECT_EQ(v[3].type, SceneValue::Type::Int);
  EXPECT_EQ(v[3].int_value, FILETYPE_ASCII);
  const float weights[] = {0.1f, 0.5f, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    // The four leading keys take indexes 0 to 3, so weight i sits at 4 + i.
    EXPECT_EQ(v[4 + i].type, SceneValue::Type::Float);
    EXPECT_EQ(v[4 + i].float_value, weights[i]);
    EXPECT_EQ(v[4 + i].flags, kFloatFlags);
  }

  // In the call log: the record, the end of edit mode, then the block and its keys in order.
  std::vector<std::string> saved;
  for (const HostCall& call : host.calls()) {
    // rfind with position 0 matches only at the start of the name, so this is a prefix test. It
    // would also let a block lookup such as fxFormatGet into the list, and the comparison below
    // would then fail.
    if (call.function.rfind("fxFormat", 0) == 0 || call.function.rfind("fxArgSave", 0) == 0) {
      saved.push_back(call.function);
    }
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"fxFormatNew", "fxArgSaveString", "fxArgSaveInt", "fxArgSaveString",
                                             "fxArgSaveInt", "fxArgSaveFloat", "fxArgSaveFloat", "fxArgSaveFloat"}));
  const int format_new = index_of(host.calls(), "fxFormatNew");
  ASSERT_GE(format_new, 0);
  const HostCall& made = host.calls()[static_cast<size_t>(format_new)];
  ASSERT_EQ(made.args.size(), 3u);
  // The log holds arguments as text, with a string in its quotes, hence the escaped quotes here.
  EXPECT_EQ(made.args[1], "\"TamrelData\"");
  EXPECT_EQ(made.args[2], "0");
  const int refresh = index_of(host.calls(), "fxInterfaceUpdate");
  ASSERT_GE(refresh, 0);
  EXPECT_LT(refresh, format_new);
  EXPECT_EQ(count_calls(host.calls(), "fxCC_Block"), 0) << "only the state handler acts on a save";
}

TEST_F(ScenePersistenceTest, SaveWithoutATableWritesOnlyTheFourLeadingKeys) {
  const Handle empty = carrier("Empty", 4);
  const Handle counted = carrier("Counted", 4);
  state(counted)->pcount = 600000000;  // a count without a table, as after a failed allocation

  ASSERT_TRUE(save("scene.json"));

  const auto blocks = host.scene_blocks();
  const SceneBlock* e = block_of(blocks, empty);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(keys_of(*e), expected_keys(0));
  EXPECT_EQ(e->values[0].text, "");
  EXPECT_EQ(e->values[1].int_value, 0);
  EXPECT_EQ(e->values[2].text, "");
  EXPECT_EQ(e->values[3].int_value, 0);
  const SceneBlock* c = block_of(blocks, counted);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(keys_of(*c), expected_keys(0));
  // The count is saved as it stands even though no weight key follows it, so a reader of the scene
  // cannot take pcount as proof that the weights are there.
  EXPECT_EQ(c->values[1].int_value, 600000000);
  // Put back so that the record does not claim weights without a table when the fixture tears
  // down.
  state(counted)->pcount = 0;
}

TEST_F(ScenePersistenceTest, SaveInEditModeEndsEditModeBeforeWriting) {
  const Handle object = carrier("Carrier", 9);
  const Handle mesh = host.add_grid_object("Mesh", 3, 3, 1.0);
  host.choose_object("Obj", mesh);
  host.press("Create weightmap");
  host.set_toggle("Edit weightmap", true);
  // Shows that edit mode was really on. Otherwise the checks after the save would hold without the
  // save having ended anything.
  ASSERT_EQ(state(object)->editing, 1);
  ASSERT_EQ(host.armatures().size(), 1u);
  host.clear_calls();

  ASSERT_TRUE(save("scene.json"));

  const int deleted = index_of(host.calls(), "fxArmatureDelete");
  const int format_new = index_of(host.calls(), "fxFormatNew");
  ASSERT_GE(deleted, 0);
  ASSERT_GE(format_new, 0);
  EXPECT_LT(deleted, format_new);
  EXPECT_EQ(count_calls(host.calls(), "fxArmatureDelete"), 1);
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(state(object)->editing, 0);
  EXPECT_EQ(state(object)->e_armature, nullptr);
  EXPECT_EQ(state(object)->e_handle, nullptr);
  EXPECT_EQ(state(object)->vrtx_value, nullptr);
  const tamrel_host::ControlRecord* toggle = host.control("Edit weightmap");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->int_value, 0);
  const auto blocks = host.scene_blocks();
  const SceneBlock* block = block_of(blocks, object);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(keys_of(*block), expected_keys(9));
}

TEST_F(ScenePersistenceTest, WeightKeysAreDecimalWithoutLeadingZeros) {
  // Large enough to cross from one to two, three and four digits (v9 to v10, v99 to v100, v999 to
  // v1000).
  const uint32_t n = 1005;
  const Handle object = carrier("Many", n);
  std::vector<float> weights;
  // The values climb from 0 to 1 over 97 points and start again: i = 96 gives 1 and i = 97 gives
  // 0. Neighbours always differ, so weights shifted by one key would be noticed.
  for (uint32_t i = 0; i < n; ++i) weights.push_back(static_cast<float>(i % 97) / 96.0f);
  read_table(host, object, scratch_path("many.wt"), table_text("Many", weights));

  ASSERT_TRUE(save("scene.json"));

  const auto blocks = host.scene_blocks();
  const SceneBlock* block = block_of(blocks, object);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(keys_of(*block), expected_keys(n));
  for (uint32_t i = 0; i < n; ++i) {
    const SceneValue* value = block->find("v" + std::to_string(i + 1));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->float_value, weights[i]) << i;
  }
}

// ---- save in one host, load in another ----------------------------------------------------------

namespace {

// `scene` loaded into a host of its own with the plug-in loaded and initialised, as after a
// restart; its call log and message boxes start after the initialisation.
::testing::AssertionResult reload(Host& host, const std::string& scene) {
  ::testing::AssertionResult loaded = load_plugin(host);
  if (!loaded) return loaded;
  host.clear_calls();
  host.clear_messages();
  std::string error;
  if (!host.load_scene(scene, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SceneRoundTrip, ASavedMapComesBackInAnotherHost) {
  const std::string scene = scratch_path("scene.json");
  const std::string table = scratch_path("map.wt");
  // -0.5 and 2 lie outside 0 to 1 and must come back unclamped; 0.3333333 needs many digits to
  // survive the text table.
  const std::vector<float> weights = {0.0f, 0.25f, 1.0f, 0.3333333f, -0.5f, 2.0f};
  {
    // This host is gone before the second one is made, so what the second shows can come only from
    // the files.
    Host host;
    ASSERT_TRUE(load_plugin(host));
    const Handle object = host.add_object("Carrier", points_mesh(weights.size()));
    const Handle mesh = host.add_object("Mesh", points_mesh(weights.size()));
    ASSERT_EQ(host.add_effect(object), 0);
    read_table(host, object, table, table_text("Map name", weights));
    host.choose_object("Obj", mesh);
    WeightState* s = weight_record(host, object);
    // Both values differ from the 0.5 expected after the load, which shows that the scene does not
    // carry them and the new record starts with its own.
    s->radius = 0.9;
    s->falloff = 0.1;
    std::string error;
    ASSERT_TRUE(host.save_scene(scene, &error)) << error;
    expect_no_host_failures(host);
  }
  {
    Host host;
    ASSERT_TRUE(reload(host, scene));
    const Handle object = host.find_object("Carrier");
    ASSERT_NE(object, nullptr);
    const WeightState* s = weight_record(host, object);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->weight_name), "Map name\n");
    EXPECT_EQ(std::string(s->filename), table);
    EXPECT_EQ(s->filetype, FILETYPE_ASCII);
    ASSERT_EQ(s->pcount, weights.size());
    ASSERT_NE(s->w_table, nullptr);
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(s->w_table[i], weights[i]) << i;
    // The chosen mesh is not among the saved keys, so it has to be chosen again after a load.
    EXPECT_EQ(s->mesh_object, nullptr);
    EXPECT_EQ(s->radius, 0.5);
    EXPECT_EQ(s->falloff, 0.5);
    EXPECT_EQ(s->editing, 0);
    EXPECT_EQ(s->e_armature, nullptr);
    EXPECT_EQ(s->brush_mode, 0);
    EXPECT_EQ(s->loop_index, 0);

    // A record out of edit mode is loaded without an extra refresh.
    EXPECT_EQ(count_calls(host.calls(), "fxArmatureDelete"), 0);
    EXPECT_TRUE(host.refresh_requests().empty());
    EXPECT_EQ(count_calls(host.calls(), "fxArgLoadFloat"), static_cast<int>(weights.size()));

    // "Refresh weight" reads the restored file again.
    host.open_panel(object);
    host.clear_messages();
    EXPECT_EQ(host.press("Refresh weight"), 0);
    ASSERT_EQ(host.messages().size(), 1u);
    // Compared letter for letter, spelling included. The 6 is the number of entries in `weights`.
    EXPECT_EQ(host.messages()[0].text, "6 values loaded succesfully.");
    expect_no_host_failures(host);
  }
}

TEST(SceneRoundTrip, CountsTooLargeForATableAreReportedOnLoad) {
  struct Case {
    uint32_t pcount;
    bool reported;
  };
  // At four bytes a weight the first three counts ask for 2.4, 4 and about 17.2 billion bytes,
  // each above the signed 32-bit limit of 2147483647. A count of 0 needs no table, so its absence
  // is not reported.
  const Case cases[] = {{600000000u, true}, {1000000000u, true}, {0xFFFFFFFFu, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcount);
    // A lambda, so that an ASSERT ends this case and not the table.
    [&] {
      const std::string scene = scratch_path("scene.json");
      {
        Host host;
        ASSERT_TRUE(load_plugin(host));
        const Handle object = host.add_object("Carrier", points_mesh(3));
        ASSERT_EQ(host.add_effect(object), 0);
        weight_record(host, object)->pcount = c.pcount;  // a count without a table
        std::string error;
        ASSERT_TRUE(host.save_scene(scene, &error)) << error;
        weight_record(host, object)->pcount = 0;
        expect_no_host_failures(host);
      }
      Host host;
      ASSERT_TRUE(reload(host, scene));
      const Handle object = host.find_object("Carrier");
      ASSERT_NE(object, nullptr);
      const WeightState* s = weight_record(host, object);
      ASSERT_NE(s, nullptr);
      // The count survives a failed allocation while the table stays null, so code that reads
      // weights must test w_table and not pcount.
      EXPECT_EQ(s->pcount, c.pcount);
      EXPECT_EQ(s->w_table, nullptr);
      EXPECT_EQ(count_calls(host.calls(), "fxArgLoadFloat"), 0);
      std::vector<std::string> reports;
      for (const tamrel_host::MessageBox& box : host.messages()) {
        // The initialisation box can appear again when the load makes the carrier, so it is left
        // out of the reports.
        if (box.text != "Tamrel initialized") reports.push_back(box.text);
      }
      if (c.reported) {
        // ASSERT, because the loop below reads reports[0].
        ASSERT_EQ(reports, std::vector<std::string>{"DEBUG: couldn't allocate w_table"});
        for (const tamrel_host::MessageBox& box : host.messages()) {
          if (box.text != reports[0]) continue;
          EXPECT_EQ(box.handle, nullptr);
          EXPECT_EQ(box.title, "Error");
          EXPECT_EQ(box.flags, 1088);
          EXPECT_EQ(box.fifth, "Error");
        }
      } else {
        EXPECT_TRUE(reports.empty());
      }
      weight_record(host, object)->pcount = 0;
      expect_no_host_failures(host);
    }();
  }
}

// ---- loading onto a record that is already there ------------------------------------------------

TEST_F(ScenePersistenceTest, LoadOfASceneWithoutTheBlockDropsOnlyTheTable) {
  const Handle object = carrier("Carrier", 3);
  const Handle mesh = host.add_object("Mesh", points_mesh(3));
  read_table(host, object, scratch_path("arm.wt"), "Arm\n3\n0.1\n0.5\n1\n");
  host.choose_object("Obj", mesh);
  state(object)->radius = 0.9;
  const std::string scene = scratch_path("other.scene");
  // The object has the name of the live one, so the load lands on the existing record. The block
  // has another name but a familiar key: had it been taken for the plug-in's own, pcount would be
  // 5 instead of 0.
  ASSERT_TRUE(write_file(scene,
                         "tamrel-host scene 2\nobject \"Carrier\" effect\npoints 3\n0 0 0\n1 0 0\n2 0 0\npolygons 0\n"
                         "block \"OtherData\" 1\nint \"pcount\" 5\nend\n"));
  host.clear_calls();
  host.clear_messages();
  // The request list is not cleared, so its length before the load is the baseline.
  const size_t refreshes = host.refresh_requests().size();

  std::string error;
  ASSERT_TRUE(host.load_scene(scene, &error)) << error;

  const WeightState* s = state(object);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w_table, nullptr);
  EXPECT_EQ(s->pcount, 0u);
  EXPECT_EQ(std::string(s->weight_name), "Arm\n");
  EXPECT_EQ(s->filetype, FILETYPE_ASCII);
  // Without a block the chosen mesh stays. When a block is found the load clears it, as the next
  // test shows.
  EXPECT_EQ(s->mesh_object, mesh);
  EXPECT_EQ(s->radius, 0.9);
  EXPECT_TRUE(host.messages().empty());
  EXPECT_EQ(host.refresh_requests().size(), refreshes);
  EXPECT_EQ(count_calls(host.calls(), "fxFormatGet"), 1);
  EXPECT_EQ(count_calls(host.calls(), "fxArgLoadString") + count_calls(host.calls(), "fxArgLoadInt"), 0);
  EXPECT_EQ(count_calls(host.calls(), "fxCC_Block"), 0) << "only the state handler acts on a load";
}

TEST_F(ScenePersistenceTest, LoadOntoARecordInEditModeEndsEditModeFirst) {
  const Handle object = carrier("Carrier", 9);
  const Handle mesh = host.add_grid_object("Mesh", 3, 3, 1.0);
  host.choose_object("Obj", mesh);
  host.press("Create weightmap");
  ASSERT_NE(state(object)->w_table, nullptr);
  const uint32_t points = state(object)->pcount;
  state(object)->w_table[1] = 0.75f;
  ASSERT_TRUE(save("scene.json"));
  // Switched on only after the save, since saving ends edit mode.
  host.set_toggle("Edit weightmap", true);
  ASSERT_EQ(state(object)->editing, 1);
  ASSERT_EQ(host.armatures().size(), 1u);
  // The live weight now differs from the saved 0.75, so finding 0.75 after the load proves that it
  // came from the scene.
  state(object)->w_table[1] = 0.0f;
  host.clear_calls();

  std::string error;
  ASSERT_TRUE(host.load_scene(scratch_path("scene.json"), &error)) << error;

  EXPECT_EQ(count_calls(host.calls(), "fxArmatureDelete"), 1);
  const int deleted = index_of(host.calls(), "fxArmatureDelete");
  const int found = index_of(host.calls(), "fxFormatGet");
  ASSERT_GE(found, 0);
  EXPECT_LT(deleted, found);
  EXPECT_TRUE(host.armatures().empty());
  const WeightState* s = state(object);
  EXPECT_EQ(s->editing, 0);
  EXPECT_EQ(s->e_armature, nullptr);
  EXPECT_EQ(s->e_handle, nullptr);
  EXPECT_EQ(s->vrtx_value, nullptr);
  EXPECT_EQ(s->mesh_object, nullptr);
  ASSERT_EQ(s->pcount, points);
  ASSERT_NE(s->w_table, nullptr);
  EXPECT_EQ(s->w_table[1], 0.75f);
  EXPECT_EQ(s->filetype, FILETYPE_CREATED);
  const tamrel_host::ControlRecord* toggle = host.control("Edit weightmap");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->int_value, 0);
}

// A host that makes no block for the save answers none: nothing is written to none, the weights
// stay with the record, and the next save writes them.
TEST_F(ScenePersistenceTest, SaveWithoutABlockFromTheHostWritesNothing) {
  const Handle object = carrier("Arm", 3);
  read_table(host, object, scratch_path("arm.wt"), "Arm\n3\n0.1\n0.5\n1\n");
  host.clear_calls();
  // The failure stays in force until clear_call_failures, so it covers the whole save. The host
  // still reports that save as successful.
  host.fail_call("fxFormatNew");
  ASSERT_TRUE(save("scene.json"));
  host.clear_call_failures();
  for (const char* function : {"fxArgSaveString", "fxArgSaveInt", "fxArgSaveFloat"}) {
    EXPECT_EQ(count_calls(host.calls(), function), 0) << function;
  }
  {
    // A named local even for this single check, because block_of refuses a temporary map.
    const auto none = host.scene_blocks();
    EXPECT_EQ(block_of(none, object), nullptr);
  }
  ASSERT_NE(state(object)->w_table, nullptr);
  EXPECT_EQ(state(object)->w_table[1], 0.5f);

  ASSERT_TRUE(save("scene.json"));
  const auto blocks = host.scene_blocks();
  const SceneBlock* block = block_of(blocks, object);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(keys_of(*block), expected_keys(3));
}
