// A scene block's look-up by key: whatever the order of the keys and of the look-ups, and
// however the values are kept, it finds the first value of the key, as a search from the start
// would.
#include "scene_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tamrel/call_arguments.h"

namespace {

using tamrel_host::StoredBlock;

size_t first_of(const std::vector<std::string>& keys, const std::string& key) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return i;
  }
  return StoredBlock::npos;
}

TEST(SceneStoreTest, FindsTheFirstValueOfEachKey) {
  std::vector<std::string> weights;
  for (int i = 1; i <= 40; ++i) weights.push_back("v" + std::to_string(i));
  std::vector<std::string> head_and_weights = {"weight_name", "pcount", "filename", "filetype"};
  head_and_weights.insert(head_and_weights.end(), weights.begin(), weights.end());
  std::vector<std::string> long_head;  // more values before the run than it compares with
  for (int i = 30; i > 0; --i) long_head.push_back("k" + std::to_string(i));
  long_head.insert(long_head.end(), {"k1", "k2", "k3", "k40"});
  const struct {
    const char* name;
    std::vector<std::string> keys;
  } cases[] = {
      {"weights_after_a_head", head_and_weights},
      {"head_key_again_in_the_run", {"v2", "v1", "v2", "v3", "v4"}},
      {"repeated_keys", {"a", "v1", "a", "v2", "v1", "b", "a"}},
      {"long_head", long_head},
      {"one_key", {"v1"}},
      {"two_runs", {"n", "v8", "v9", "v10", "v11", "w1", "w2", "v99", "v100", "v8"}},
  };
  std::mt19937 random(7);
  // As ints every value keeps its key; as floats, keys that go on counting make runs.
  for (const bool floats : {false, true}) {
    for (const auto& c : cases) {
      StoredBlock block("TamrelData");
      for (size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_TRUE(floats ? block.add_float(c.keys[i], static_cast<float>(i), SAVE_FLOAT_FLAGS)
                           : block.add_int(c.keys[i], static_cast<int32_t>(i)))
            << c.name;
        EXPECT_EQ(block.key(i), c.keys[i]) << c.name;
      }
      // In the order written, then at random, with keys that are not there.
      std::vector<std::string> asked = c.keys;
      for (int i = 0; i < 100; ++i) {
        asked.push_back(random() % 5 == 0 ? "missing" : c.keys[random() % c.keys.size()]);
      }
      for (const std::string& key : asked) EXPECT_EQ(block.find(key), first_of(c.keys, key)) << c.name << ": " << key;
      // A value written after the look-ups is found too.
      EXPECT_TRUE(block.add_float("late", 0.5f, SAVE_FLOAT_FLAGS)) << c.name;
      EXPECT_EQ(block.find("late"), c.keys.size()) << c.name;
      EXPECT_EQ(block.float_value(c.keys.size()), 0.5f) << c.name;
      EXPECT_EQ(block.flags(c.keys.size()), SAVE_FLOAT_FLAGS) << c.name;
      if (floats) {
        for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(block.float_value(i), static_cast<float>(i)) << c.name;
      }
    }
  }
}

// The quick ways of a save and a load (add_to_last_run, find_next_weight) keep and find what
// add_float and find do, or leave the value to them.
TEST(SceneStoreTest, TheQuickWaysKeepAndFindAsTheFullOnes) {
  const std::string nines = "n9999999999999999999";  // the greatest number a key's digits hold
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int32_t> flags;  // of each value; 0 when not given
  } cases[] = {
      {"weights", {"pcount", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11"}, {}},
      {"gaps_and_repeats", {"v1", "v2", "v4", "v5", "v5", "v6", "v01", "v7", "w8", "v8"}, {}},
      {"other_flags", {"v1", "v2", "v3", "v4", "v5"}, {0, 0, 4, 4, 0}},
      {"no_prefix", {"1", "2", "3", "4", "5", "x", "6", "7"}, {}},
      {"twenty_digits",
       {"n9999999999999999993", "n9999999999999999994", "n9999999999999999995", "n9999999999999999996",
        "n9999999999999999997", "n9999999999999999998", nines, "n10000000000000000000", "n10000000000000000001"},
       {}},
  };
  for (const auto& c : cases) {
    StoredBlock full("TamrelData"), quick("TamrelData");
    size_t quick_ones = 0;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const float value = static_cast<float>(i) + 0.25f;
      const int32_t flags = i < c.flags.size() ? c.flags[i] : 0;
      EXPECT_TRUE(full.add_float(c.keys[i], value, flags)) << c.name;
      if (quick.add_to_last_run(c.keys[i], value, flags)) {
        ++quick_ones;
      } else {
        EXPECT_TRUE(quick.add_float(c.keys[i], value, flags)) << c.name;
      }
    }
    EXPECT_GT(quick_ones, 0u) << c.name;
    // A run whose prefix ends in a digit ("v1" and 5: the key v15) goes on only as add_float
    // reads a key: v16 is "v" and 16.
    for (StoredBlock* block : {&full, &quick}) EXPECT_TRUE(block->add_numbered_float("v1", 5, 0.5f, 0)) << c.name;
    EXPECT_FALSE(quick.add_to_last_run("v16", 1.5f, 0)) << c.name;
    for (StoredBlock* block : {&full, &quick}) EXPECT_TRUE(block->add_float("v16", 1.5f, 0)) << c.name;
    EXPECT_EQ(quick.size(), full.size()) << c.name;
    for (size_t i = 0; i < std::min(quick.size(), full.size()); ++i) {
      EXPECT_EQ(quick.key(i), full.key(i)) << c.name << " " << i;
      EXPECT_EQ(quick.float_value(i), full.float_value(i)) << c.name << " " << i;
      EXPECT_EQ(quick.flags(i), full.flags(i)) << c.name << " " << i;
      EXPECT_EQ(quick.run_of(i) != nullptr, full.run_of(i) != nullptr) << c.name << " " << i;
    }
    // Read back in order, then again, then with keys that are not there.
    std::vector<std::string> asked;
    for (int round = 0; round < 2; ++round) asked.insert(asked.end(), c.keys.begin(), c.keys.end());
    asked.insert(asked.end(), {"v15", "v16", "missing", c.keys.front()});
    size_t found_quickly = 0;
    for (const std::string& key : asked) {
      size_t at = quick.find_next_weight(key);
      if (at != StoredBlock::npos) {
        ++found_quickly;
      } else {
        at = quick.find(key);
      }
      EXPECT_EQ(at, full.find(key)) << c.name << ": " << key;
    }
    EXPECT_GT(found_quickly, 0u) << c.name;
  }
}

// A run's prefix may end in a digit: "v1" and 5 is the key v15, the same as "v" and 15.
TEST(SceneStoreTest, AKeyIsItsTextHoweverItIsKept) {
  StoredBlock block("TamrelData");
  ASSERT_TRUE(block.add_numbered_float("v1", 5, 1.0f, 0));
  ASSERT_TRUE(block.add_numbered_float("v1", 6, 2.0f, 0));
  ASSERT_TRUE(block.add_float("v15", 3.0f, 0));
  ASSERT_TRUE(block.add_float("v16", 4.0f, 0));
  ASSERT_TRUE(block.add_float("v17", 5.0f, 4));  // other flags: a run of its own
  EXPECT_EQ(block.key(0), "v15");
  EXPECT_EQ(block.key(3), "v16");
  EXPECT_EQ(block.find("v16"), 1u);
  EXPECT_EQ(block.find("v15"), 0u);
  EXPECT_EQ(block.find("v15"), 0u);
  EXPECT_EQ(block.find("v17"), 4u);
  EXPECT_EQ(block.find("v105"), StoredBlock::npos);
  EXPECT_EQ(block.flags(4), 4);
  // A run that grows after its weights were read in order.
  StoredBlock grown("TamrelData");
  for (const char* key : {"v8", "v9", "v10"}) ASSERT_TRUE(grown.add_float(key, 1.0f, 0));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(grown.find(grown.key(i)), i);
  ASSERT_TRUE(grown.add_float("v11", 2.0f, 0));
  EXPECT_EQ(grown.find("v11"), 3u);
  EXPECT_EQ(grown.find("v9"), 1u);
  EXPECT_EQ(grown.find("v10"), 2u);

  const StoredBlock::Run* run = block.run_of(2);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->prefix, "v");
  EXPECT_EQ(run->first, 15u);
  EXPECT_EQ(run->count, 2u);
}

}  // namespace
