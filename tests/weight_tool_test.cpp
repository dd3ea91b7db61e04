// Handing the weights to the host's weight tool, point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/call_log.h"
#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::WeightToolResult;

namespace {

// `n` points one unit apart on the x axis, without faces: the tests here compare only how many
// there are.
Mesh points_mesh(size_t n) {
  Mesh mesh;
  for (size_t i = 0; i < n; ++i) mesh.add_point({static_cast<double>(i), 0.0, 0.0});
  return mesh;
}

class WeightToolTest : public PluginTest {
 protected:
  // The plug-in's own record on the object, not a copy: the tests read it and also write into it
  // to set up a state.
  WeightState* state(Handle object) { return weight_record(host, object); }

  // A carrier whose record holds `n` weights 0.125 * (i + 1), read from a weight table.
  Handle carrier_with_weights(uint32_t n) {
    // The running number keeps the names apart when one test makes several carriers.
    const Handle carrier = host.add_object("Carrier" + std::to_string(++objects_made), points_mesh(n));
    EXPECT_EQ(host.add_effect(carrier), 0);
    const std::string path = scratch_path("weights.wt");
    {
      // The inner block closes the stream, so the whole table is on disk before the plug-in reads
      // it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << "Map\n" << n << "\n";
      // Multiples of 1/8 are exact in binary and short in decimal, 0.625 for i = 4, so the tests
      // can compare them with == after the trip through text.
      for (uint32_t i = 0; i < n; ++i) out << 0.125 * (i + 1) << "\n";
    }
    WeightState* s = state(carrier);
    // The record is filled in directly, name and type first, because the button press below reads
    // the table they point to.
    std::snprintf(s->filename, sizeof s->filename, "%s", path.c_str());
    s->filetype = FILETYPE_ASCII;
    host.press("Refresh weight", /*force=*/true);
    EXPECT_EQ(s->pcount, n);
    EXPECT_NE(s->w_table, nullptr);
    // What the set-up called and said is dropped, so a test finds only the traffic of its own
    // request.
    host.clear_calls();
    host.clear_messages();
    return carrier;
  }

  int objects_made = 0;
};

struct TransferCase {
  uint32_t weights;
  uint32_t target_points;
};

// Equal counts, too few weights, too many, and single weights. {5, 8} leaves points 5 to 7 without
// a weight; {8, 5} has weights 5 to 7 without a point.
const TransferCase kTransfers[] = {{5, 5}, {5, 8}, {8, 5}, {1, 1}, {1, 40}};

}  // namespace

TEST_F(WeightToolTest, EveryWeightIsHandedOverByIndex) {
  for (const TransferCase& c : kTransfers) {
    SCOPED_TRACE(testing::Message() << c.weights << " weights, target of " << c.target_points);
    // A lambda, so that an ASSERT ends this case and not the table.
    [&] {
      const Handle carrier = carrier_with_weights(c.weights);
      // The address difference is the case's index, giving Target0 to Target4. It works only
      // because `c` is a reference into the array; with a copy the subtraction would mean nothing.
      const Handle target = host.add_object("Target" + std::to_string(&c - kTransfers), points_mesh(c.target_points));
      host.clear_calls();

      const WeightToolResult result = host.weight_tool(carrier, target);

      EXPECT_EQ(result.answer, 0);
      // An ASSERT, since the loop below indexes `values` up to c.weights.
      ASSERT_EQ(result.values.size(), c.weights);
      for (uint32_t i = 0; i < c.weights; ++i) {
        EXPECT_EQ(result.values[i].first, static_cast<int32_t>(i));
        EXPECT_EQ(result.values[i].second, static_cast<float>(0.125 * (i + 1)));
      }
      // The indices past the target's last point: {5, 6, 7} for 8 weights on 5 points, none when
      // the target has enough points. They are still handed over, and the tool is what ignores
      // them.
      std::vector<int32_t> beyond;
      for (uint32_t i = c.target_points; i < c.weights; ++i) beyond.push_back(static_cast<int32_t>(i));
      EXPECT_EQ(result.ignored, beyond);

      const bool differ = c.weights != c.target_points;
      // The whole order of calls: record, tool, point count, the warning if the counts differ,
      // then one call a weight. For {8, 5} that makes 3 + 1 + 8 = 12 calls.
      std::vector<std::string> expected = {"fxObjectGetTypeData", "fxWeightToolData", "fxMeshNumPoints"};
      if (differ) expected.push_back("fxMessageSend");
      expected.insert(expected.end(), c.weights, "fxWeightToolValueSet");
      EXPECT_EQ(functions(host.calls()), expected);
      const std::vector<HostCall>& calls = host.calls();
      ASSERT_GE(calls.size(), 3u);
      ASSERT_EQ(calls[1].args.size(), 3u);
      EXPECT_EQ(calls[1].args[1], "0");
      EXPECT_EQ(calls[1].args[2], "0");
      ASSERT_EQ(calls[2].args.size(), 3u);
      EXPECT_EQ(calls[2].args[2], "0");
      // The value calls are the last c.weights in the log, so counting back from the end skips the
      // warning where there is one: they start at call 4 for {8, 5} and at call 3 for {5, 5}.
      for (size_t k = calls.size() - c.weights, i = 0; k < calls.size(); ++k, ++i) {
        ASSERT_EQ(calls[k].args.size(), 3u);
        EXPECT_EQ(calls[k].args[0], std::to_string(i));
        EXPECT_EQ(calls[k].args[2], "0");
      }

      // Differing counts only bring a warning; the values checked above show that the transfer
      // goes on regardless.
      if (differ) {
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].line(),
                  message_line(carrier, "Error", 256, "Warning, point count difference!!!", "Error"));
      } else {
        EXPECT_TRUE(host.messages().empty());
      }
      EXPECT_EQ(state(carrier)->pcount, c.weights) << "the record is only read";
      ASSERT_EQ(host.remove_effect(carrier), 0);
      host.clear_messages();
    }();
  }
}

TEST_F(WeightToolTest, OtherSubCodesOnlyFetchTheRecord) {
  const Handle carrier = carrier_with_weights(3);
  const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
  ASSERT_NE(effect, nullptr);
  // Sub-code 1 is the one that hands weights over. The fourth value has 1 in its low 32 bits and
  // another bit above them, so it would pass for 1 if the plug-in cut the sub-code to 32 bits.
  for (int64_t subcode : {int64_t{0}, int64_t{2}, int64_t{0x200000}, int64_t{1} | (int64_t{1} << 32), int64_t{-1}}) {
    SCOPED_TRACE(subcode);
    host.clear_calls();
    // The callback is called directly, as host.weight_tool takes no sub-code to choose.
    EXPECT_EQ(effect->callback(nullptr, carrier, MSG_WEIGHT_TOOL, subcode), 0);
    EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
  }
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(WeightToolTest, NothingToGiveAnswersOneWithoutTouchingTheTool) {
  const Handle target = host.add_object("Target", points_mesh(4));
  const Handle empty = host.add_object("Empty", points_mesh(4));
  ASSERT_EQ(host.add_effect(empty), 0);
  const Handle counted = host.add_object("Counted", points_mesh(4));
  ASSERT_EQ(host.add_effect(counted), 0);
  state(counted)->pcount = 4;  // a count without a table, as after a failed allocation
  const Handle bare = host.add_object("Bare", points_mesh(4));
  host.clear_messages();

  // An effect that has read no table and one with a count but no table must both stop after
  // fetching the record, before the tool or the target is asked for.
  for (Handle object : {empty, counted}) {
    host.clear_calls();
    const WeightToolResult result = host.weight_tool(object, target);
    EXPECT_EQ(result.answer, 1);
    EXPECT_TRUE(result.values.empty());
    EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
  }
  host.clear_calls();
  const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
  ASSERT_NE(effect, nullptr);
  // The third case, an object that never got the effect. It also answers 1, not the 0 that the
  // other sub-codes get.
  EXPECT_EQ(effect->callback(nullptr, bare, MSG_WEIGHT_TOOL, 1), 1);
  EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
  EXPECT_TRUE(host.messages().empty());
  // Takes back the made-up count, so the record agrees with its missing table again before the
  // fixture is torn down.
  state(counted)->pcount = 0;
}

// A host that cannot tell the weight tool's target leaves it none: nothing is asked about it and
// nothing is handed over.
TEST_F(WeightToolTest, NoTargetFromTheHostHandsNothingOver) {
  const Handle carrier = carrier_with_weights(4);
  const Handle target = host.add_object("Target", points_mesh(4));
  // Makes this one host call fail until clear_call_failures. The log below then ends with it: no
  // fxMeshNumPoints and no value follows.
  host.fail_call("fxWeightToolData");
  const WeightToolResult result = host.weight_tool(carrier, target);
  host.clear_call_failures();
  EXPECT_EQ(result.answer, 1);
  EXPECT_TRUE(result.values.empty());
  EXPECT_EQ(functions(host.calls()), (std::vector<std::string>{"fxObjectGetTypeData", "fxWeightToolData"}));
  EXPECT_TRUE(host.messages().empty());
  // The same pair works once the failure is lifted, so the empty result came from the failed call
  // and nothing of it stays behind.
  EXPECT_EQ(host.weight_tool(carrier, target).values.size(), 4u);
}

TEST_F(WeightToolTest, KeptValuesListOnlyThePointsWhoseWeightChanged) {
  // What a window that shades by the weights asks for after every stroke: the same values as
  // the listed request, one a point of the target (NaN where none came), and the points whose
  // value changed since the request before. Alike on the quick way and with the call log on.
  for (const bool watched : {false, true}) {
    for (const TransferCase& c : kTransfers) {
      SCOPED_TRACE(testing::Message() << c.weights << " weights, target of " << c.target_points
                                      << (watched ? ", watched" : ", quick"));
      const Handle carrier = carrier_with_weights(c.weights);
      // Shares the counter with the carriers, Carrier1, Kept2, Carrier3 and so on, so names stay
      // unique over both passes.
      const Handle target = host.add_object("Kept" + std::to_string(++objects_made), points_mesh(c.target_points));
      host.record_calls(watched);
      // Lives through the three requests of a case, as each is compared with the one before, and
      // is new for the next case, so that its first request has nothing to compare with.
      tamrel_host::KeptWeights kept;
      std::vector<int32_t> every(c.target_points);
      for (uint32_t i = 0; i < c.target_points; ++i) every[i] = static_cast<int32_t>(i);

      EXPECT_EQ(host.weight_tool_kept(carrier, target, &kept), 0);
      EXPECT_EQ(kept.changed(), every);  // the first request: every point
      ASSERT_EQ(kept.values().size(), c.target_points);
      // For {5, 8} points 0 to 4 carry weights and 5 to 7 are NaN; for {8, 5} there are just five
      // values, and the last three weights have no place in the list.
      for (uint32_t i = 0; i < c.target_points; ++i) {
        if (i < c.weights) {
          EXPECT_EQ(kept.values()[i], static_cast<float>(0.125 * (i + 1))) << i;
        } else {
          EXPECT_TRUE(std::isnan(kept.values()[i])) << i;
        }
      }
      // NaN is unequal to itself, so a plain != would list points 5 to 7 of {5, 8} as changed at
      // every request.
      EXPECT_EQ(host.weight_tool_kept(carrier, target, &kept), 0);
      EXPECT_EQ(kept.changed(), std::vector<int32_t>{});  // nothing changed, NaN included

      // Written straight into the plug-in's table, without a refresh. Point 0 exists in every case
      // and held 0.125, so exactly one value changes.
      state(carrier)->w_table[0] = 0.75f;
      EXPECT_EQ(host.weight_tool_kept(carrier, target, &kept), 0);
      EXPECT_EQ(kept.changed(), std::vector<int32_t>{0});
      EXPECT_EQ(kept.values()[0], 0.75f);
      // The quick pass had switched the log off; it is on again for the removal and for the next
      // case's set-up.
      host.record_calls(true);
      ASSERT_EQ(host.remove_effect(carrier), 0);
      host.clear_messages();
    }
  }
  EXPECT_TRUE(host.failures().empty());
}
