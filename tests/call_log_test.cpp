// The stand-in host's call log: the calls shown with a failure as the full log writes them,
// whether kept or not, the quick calls' records alike with the full path's, and the arguments as
// passed with the out-parameters as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_plugin.h"
#include "support/scratch_path.h"

using tamrel_host::Handle;
using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

namespace {

class CallLogTest : public FakePluginTest {};

// ---- the call log ------------------------------------------------------------------------------

// The last calls shown with a failure, one per line after "last host calls:".
std::vector<std::string> context_lines(const std::string& failure) {
  std::vector<std::string> lines;
  const size_t at = failure.find("last host calls:");
  if (at == std::string::npos) return lines;
  std::istringstream rest(failure.substr(at));
  std::string line;
  std::getline(rest, line);
  while (std::getline(rest, line)) lines.push_back(line.substr(line.find_first_not_of(' ')));
  return lines;
}

TEST_F(CallLogTest, FailureContextShowsTheCallsAsTheFullLogWritesThemWhetherKeptOrNot) {
  const Handle object = host.add_grid_object("o", 3, 3, 1.0);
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
  EXPECT_EQ(context_lines(host.failures()[1]), kept);
  host.clear_failures();

  host.record_calls(false);
  host.clear_calls();
  calls();
  EXPECT_TRUE(host.calls().empty());
  ASSERT_EQ(host.failures().size(), 2u);
  // Handles and pointers get the same names in the second round: the ring shows the same texts.
  std::vector<std::string> shown = context_lines(host.failures()[1]);
  ASSERT_EQ(shown.size(), 20u);  // the ring keeps the last 20
  std::vector<std::string> last(shown.end() - static_cast<std::ptrdiff_t>(kept.size()), shown.end());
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
  std::vector<std::string> seen;
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string renamed;
    size_t from = 0;
    for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
      size_t begin = hash;
      while (begin > from && std::isalpha(static_cast<unsigned char>(line[begin - 1]))) --begin;
      size_t end = hash + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      const std::string token = line.substr(begin, end - begin);
      size_t index = std::find(seen.begin(), seen.end(), token) - seen.begin();
      if (index == seen.size()) seen.push_back(token);
      renamed += line.substr(from, begin - from) + "h" + std::to_string(index);
      from = end;
      hash = end - 1;
    }
    out.push_back(renamed + line.substr(from));
  }
  return out;
}

TEST_F(CallLogTest, QuickCallsLeaveTheRecordsAndAnswersOfTheFullPath) {
  // The calls edit mode on and a display update make a million times, as the ring shows them
  // with a failure: with the call log on, each takes the full path; with it off, the second
  // round takes the quick ones (the icons and the module are kept by then).
  fn<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_ACTION, "drag", fake_effect, 0);
  const Handle object = host.add_grid_object("o", 3, 3, 1.0);
  const std::string long_name(300, 'n');  // cut in the record
  const auto round = [&] {
    std::vector<int64_t> answers;
    const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("arm", 0);
    const H first = fn<fxHandleCreate_fn>("fxHandleCreate")("MT_edit_handle_0", armature, armature, 0);
    const H second = fn<fxHandleCreate_fn>("fxHandleCreate")("MT_edit_handle_1", armature, armature, 0);
    const H third = fn<fxHandleCreate_fn>("fxHandleCreate")(long_name.c_str(), armature, armature, 0);
    answers.push_back(first != nullptr && second != nullptr && third != nullptr);
    answers.push_back(fn<fxHandleIconSet_fn>("fxHandleIconSet")(second, 0, "", 0));
    answers.push_back(fn<fxHandleIconActiveSet_fn>("fxHandleIconActiveSet")(second, 0, "ring", 7));
    answers.push_back(fn<fxHandleOptionsSet_fn>("fxHandleOptionsSet")(second, -3, 0));
    answers.push_back(fn<fxActionCreate_fn>("fxActionCreate")(first, DRAG_ACTION_A, DRAG_ACTION_B, "drag", 0) !=
                      nullptr);
    answers.push_back(fn<fxActionCreate_fn>("fxActionCreate")(second, -2, 9, "drag", 4) != nullptr);
    double xyz[3];
    answers.push_back(fn<fxMeshPoint_fn>("fxMeshPoint")(object, 4, xyz, 1));
    answers.push_back(fn<fxHandlePosSet_fn>("fxHandlePosSet")(second, xyz, 0));
    const float rgb[3] = {0.1f, 1e-05f, 1};
    answers.push_back(fn<fxHandleColorSet_fn>("fxHandleColorSet")(second, rgb, 0));
    fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the ring is shown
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
    EXPECT_EQ(host.handle(third)->name, long_name);
    EXPECT_EQ(host.failures().size(), 1u);
    std::vector<std::string> shown =
        host.failures().empty() ? std::vector<std::string>{} : context_lines(host.failures()[0]);
    host.clear_failures();
    const size_t calls = 13;  // the round's own, the last shown
    EXPECT_GE(shown.size(), calls);
    if (shown.size() > calls) shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(calls));
    return std::make_pair(answers, numbered_by_appearance(shown));
  };
  const auto full = round();
  host.record_calls(false);
  const auto quick = round();
  EXPECT_EQ(quick.first, full.first);
  EXPECT_EQ(quick.second, full.second);
}

TEST_F(CallLogTest, LongArgumentsAreCutInTheFailureContextButKeptWholeInTheFullLog) {
  const std::string long_name(500, 'n');
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")(long_name.c_str(), 0);
  fn<fxHandleRename_fn>("fxHandleRename")(nullptr, long_name.c_str(), 0);
  ASSERT_EQ(host.failures().size(), 1u);
  const std::vector<std::string> shown = context_lines(host.failures()[0]);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("fxArmatureCreate(\"nnn", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("nnn\"..., 0)"), std::string::npos) << shown[0];
  EXPECT_LT(shown[0].size(), 200u);
  EXPECT_NE(shown[1].find("fxHandleRename(null, \"nn"), std::string::npos) << shown[1];
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[0].text(), "fxArmatureCreate(\"" + long_name + "\", 0)");
  EXPECT_EQ(host.armature(armature)->name, long_name);
  host.clear_failures();
}

TEST_F(CallLogTest, ACallMadeToFailShowsEveryArgumentItsOutPointersUntouched) {
  // A call that answers as a failing host does writes none of its out pointers: the log and
  // the ring show each argument in its place, inputs after an out pointer included.
  const Handle object = host.add_grid_object("o", 2, 2, 1.0);
  host.fail_call("fxMeshNumPoints", 1);
  host.fail_call("fxMeshPointPolys", 1);
  uint32_t count = 7;
  int32_t polys[4] = {};
  int32_t found = 0;
  EXPECT_EQ(fn<fxMeshNumPoints_fn>("fxMeshNumPoints")(object, &count, 0), 0);
  EXPECT_EQ(fn<fxMeshPointPolys_fn>("fxMeshPointPolys")(object, 1, polys, 4, &found, 0), 0);
  fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the ring is shown
  EXPECT_EQ(count, 7u);
  const std::vector<std::string> expected = {"fxMeshNumPoints(object#1, untouched, 0)",
                                             "fxMeshPointPolys(object#1, 1, untouched, 4, untouched, 0)"};
  ASSERT_EQ(host.calls().size(), 3u);
  EXPECT_EQ(host.calls()[0].text(), expected[0]);
  EXPECT_EQ(host.calls()[1].text(), expected[1]);
  ASSERT_EQ(host.failures().size(), 1u);
  const std::vector<std::string> shown = context_lines(host.failures()[0]);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), expected);
  host.clear_failures();
}

TEST_F(CallLogTest, AnOutputCutInTheFailureContextLeavesTheArgumentsAfterItInPlace) {
  // A polygon of 30 points fills the record: its list is cut, the count after it does not fit,
  // and the numbers passed in after them still show; the full log keeps everything.
  tamrel_host::Mesh mesh;
  std::vector<int32_t> ring;
  for (int32_t k = 0; k < 30; ++k) {
    mesh.add_point({static_cast<double>(k), 0, 0});
    ring.push_back(k);
  }
  mesh.add_polygon(ring);
  const Handle object = host.add_object("ring", std::move(mesh));
  int32_t points[30] = {};
  int32_t count = 0;
  EXPECT_EQ(fn<fxMeshPoly_fn>("fxMeshPoly")(object, 0, points, 30, &count, 0, 0), 1);
  fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the ring is shown
  ASSERT_EQ(host.failures().size(), 1u);
  const std::vector<std::string> shown = context_lines(host.failures()[0]);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "fxMeshPoly(object#1, 0, (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, ...), 30, ..., 0, 0)");
  ASSERT_EQ(host.calls().size(), 2u);
  std::string all;
  for (int32_t k : ring) all += (k == 0 ? "(" : ", ") + std::to_string(k);
  EXPECT_EQ(host.calls()[0].text(), "fxMeshPoly(object#1, 0, " + all + "), 30, 30, 0, 0)");
  host.clear_failures();
}

// ---- the call log ---------------------------------------------------------------------------

TEST_F(CallLogTest, CallLogShowsArgumentsAsPassedAndOutParamsAsWritten) {
  const Handle object = host.add_grid_object("o", 2, 2, 0.1);
  double xyz[3];
  fn<fxMeshPoint_fn>("fxMeshPoint")(object, 3, xyz, 1);
  const float rgb[3] = {2.0f, 0.1f, -0.0f};
  const H armature = fn<fxArmatureCreate_fn>("fxArmatureCreate")("a\tb", 3145728);
  const H handle = fn<fxHandleCreate_fn>("fxHandleCreate")("h", armature, armature, 0);
  fn<fxHandleColorSet_fn>("fxHandleColorSet")(handle, rgb, 0);
  fn<fxMessageSend_fn>("fxMessageSend")(nullptr, "T", 64, "x", "Error");
  std::vector<std::string> texts;
  for (const auto& call : host.calls()) texts.push_back(call.text());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "fxMeshPoint(object#1, 3, (0.1, 0.1, 0), 1)",
                       "fxArmatureCreate(\"a\\tb\", 3145728)",
                       "fxHandleCreate(\"h\", armature#1, armature#1, 0)",
                       "fxHandleColorSet(handle#1, (2, 0.1, -0), 0)",
                       "fxMessageSend(null, \"T\", 64, \"x\", \"Error\")",
                   }));
  EXPECT_EQ(host.messages().at(0).line(), "message(null, \"T\", 64, \"x\", \"Error\")");
}

TEST_F(CallLogTest, SceneValueCallsAnswerAndRecordAlikeWhetherWatchedOrNot) {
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
    std::vector<std::string> seen;  // each answer with the value loaded
    fake.on_effect = [&](H context, H, int32_t, int64_t subcode) {
      if (subcode == STATE_SAVE) {
        const auto save = fn<fxArgSaveFloat_fn>("fxArgSaveFloat");
        H block = fn<fxFormatNew_fn>("fxFormatNew")(context, "B", 0);
        for (const auto& v : saved) seen.push_back(std::to_string(save(block, v.key.c_str(), v.value, v.flags)));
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
          if (key == "v7") seen.push_back(std::to_string(load(block, "v6", nullptr)));  // fails: the loads so far shown
          float value = 7;
          const int32_t answer = load(block, key.c_str(), &value);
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
      for (const SceneValue& v : block.values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v.float_value, sizeof bits);
        seen.push_back(v.key + " " + std::to_string(bits) + " " + std::to_string(v.flags));
      }
    }
    fn<fxHandleRename_fn>("fxHandleRename")(nullptr, "x", 0);  // fails: the last calls are shown
    for (const std::string& failure : host.failures()) {
      for (const std::string& line : numbered_by_appearance(context_lines(failure))) seen.push_back(line);
    }
    EXPECT_EQ(host.failures().size(), 8u);
    host.clear_failures();
    return seen;
  };
  const std::vector<std::string> full = round();
  host.record_calls(false);
  const std::vector<std::string> quick = round();
  EXPECT_EQ(quick, full);
}

}  // namespace
