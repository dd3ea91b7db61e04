// The host's columns of values kept as runs, and the handles' names kept as counted runs:
// whatever the order and the values they are given, each id gives back what it was given last.
#include "run_column.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "handle_names.h"

namespace {

using tamrel_host::HandleNames;
using tamrel_host::RunColumn;

// A value that counts up along a run when `step` is set, as a handle's first action does.
struct Counter {
  // With `step` set this is the number at one place of a run, not one that all the run shares.
  uint32_t value = 0;
  bool step = false;
  // With `step` unset, every value of a run is the same, so advancing changes nothing. With it
  // set, {4, true} advanced by 3 is {7, true}; the flag is kept so that the result can be advanced
  // again.
  Counter advanced(uint32_t n) const { return step ? Counter{value + n, true} : *this; }
  bool operator==(const Counter& o) const { return value == o.value && step == o.step; }
};

// One step of a case's script, replayed on the column and on a plain vector alike. A push leaves
// `id` at 0, as the new id is the column's next; a set names an id already made, counted from 1.
struct Op {
  bool push;  // a new id, or a set of `id`
  uint32_t id;
  Counter value;
  // Looked at before `push`, and `value` is then ignored. It needs a value made earlier, since the
  // test takes the vector's back().
  bool go_on = false;  // with `push`: a new id whose value goes on from the last one's
};

// The k-th value is `first` advanced by k: pushes(3, {9, true}) gives 9, 10 and 11, pushes(3, {1,
// false}) gives 1 three times.
std::vector<Op> pushes(uint32_t n, Counter first) {
  std::vector<Op> ops;
  for (uint32_t k = 0; k < n; ++k) ops.push_back({true, 0, first.advanced(k)});
  return ops;
}
std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RunColumnTest, EveryIdGivesBackItsLastValue) {
  std::vector<Op> scattered = pushes(5000, Counter{0, false});
  std::mt19937 random(7);           // NOLINT(cert-msc32-c,cert-msc51-cpp): the same sets every run
  for (int k = 0; k < 4000; ++k) {  // enough runs for a value an id
    // 1 plus a remainder of 5000 stays within the ids 1 to 5000 made above. A braced list is
    // evaluated from left to right, so the three draws keep their order and the seed fixes the
    // whole script.
    scattered.push_back({false, 1 + static_cast<uint32_t>(random() % 5000),
                         Counter{static_cast<uint32_t>(random() % 3), random() % 2 == 0}});
  }
  std::vector<Op> made_then_set = pushes(20, Counter{});  // edit mode: all handles, then each action
  // Ids 3 to 20 get 103 to 120, each going on from the id before it inside what was one run of
  // zeros; ids 1 and 2 stay 0.
  for (uint32_t id = 3; id <= 20; ++id) made_then_set.push_back({false, id, Counter{100 + id, true}});
  const struct {
    const char* name;
    std::vector<Op> ops;
  } cases[] = {
      {"one_constant_run", pushes(10, Counter{4, false})},
      {"one_counted_run", pushes(10, Counter{4, true})},
      {"runs_one_after_another", pushes(3, Counter{1, false}) + pushes(4, Counter{9, true}) + pushes(2, Counter{})},
      {"each_set_as_made", pushes(1, Counter{}) + std::vector<Op>{{false, 1, {5, false}}} + pushes(1, Counter{}) +
                               std::vector<Op>{{false, 2, {5, false}}}},
      {"set_first_middle_last",
       pushes(9, Counter{0, true}) +
           std::vector<Op>{{false, 1, {7, false}}, {false, 5, {7, false}}, {false, 9, {7, false}}}},
      {"set_back_to_what_it_was",
       pushes(9, Counter{0, true}) + std::vector<Op>{{false, 5, {7, false}}, {false, 5, {4, true}}}},
      {"values_set_after_all_were_made", made_then_set},
      {"gone_on_then_set_before_the_last", pushes(2, Counter{3, true}) + std::vector<Op>{{true, 0, {}, true},
                                                                                         {true, 0, {}, true},
                                                                                         {false, 3, {9, false}},
                                                                                         {true, 0, {}, true},
                                                                                         {false, 1, {9, false}}}},
      {"scattered_sets", scattered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunColumn<Counter> column;
    std::vector<Counter> expected;
    for (const Op& op : c.ops) {
      // Tested first because these ops have `push` set as well and would otherwise push their
      // empty value.
      if (op.go_on) {
        column.push_continued();
        // The last value counts, whatever was set before it: in gone_on_then_set_before_the_last,
        // id 3 is set to 9 while id 4 holds 6, so the next id gets 7.
        expected.push_back(expected.back().advanced(1));
      } else if (op.push) {
        column.push_back(op.value);
        expected.push_back(op.value);
      } else {
        column.set(op.id, op.value);
        expected[op.id - 1] = op.value;
      }
    }
    // A wrong size ends the test here, before the loop could index past the vector.
    ASSERT_EQ(column.size(), expected.size());
    for (uint32_t id = 1; id <= column.size(); ++id) {
      ASSERT_EQ(column.at(id), expected[id - 1]) << "id " << id;
    }
  }
}

TEST(HandleNamesTest, EveryHandleGivesBackItsName) {
  const struct {
    const char* name;
    std::vector<std::string> names;
  } cases[] = {
      {"counted", {"MT_edit_handle_0", "MT_edit_handle_1", "MT_edit_handle_2"}},
      {"past_a_power_of_ten", {"p8", "p9", "p10", "p11", "p99", "p100"}},
      {"controls_then_points", {"TM_edit_radius", "TM_edit_falloff", "MT_edit_handle_0", "MT_edit_handle_1"}},
      {"leading_zeros_kept_whole", {"a08", "a09", "a010", "a0", "a1"}},
      {"counting_down_and_skipping", {"b3", "b2", "b4", "b6"}},
      {"same_name_again", {"x", "x", "", "", "7", "8"}},
      {"too_many_digits",
       {"n9999999999999999999", "n10000000000000000000", "n999999999999999998", "n999999999999999999",
        "n1000000000000000000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandleNames names;
    for (const std::string& n : c.names) EXPECT_TRUE(names.push(n));
    ASSERT_EQ(names.size(), c.names.size());
    for (uint32_t id = 1; id <= names.size(); ++id) {
      EXPECT_EQ(names.at(id), c.names[id - 1]) << "id " << id;
      EXPECT_TRUE(names.is(id, c.names[id - 1])) << "id " << id;
      // One more digit must not match, even where it makes another handle's name: in
      // past_a_power_of_ten, id 3 is p10 and id 6 is p100.
      EXPECT_FALSE(names.is(id, c.names[id - 1] + "0")) << "id " << id;
    }
  }
}

TEST(HandleNamesTest, ARenameSplitsTheRunItIsIn) {
  HandleNames names;
  for (int k = 0; k < 10; ++k) names.push("h" + std::to_string(k));
  // Ids count from 1 and the names from h0, so id 5 is h4, inside the run, and id 10 is h9, its
  // end.
  EXPECT_TRUE(names.rename(5, "dragged"));
  EXPECT_TRUE(names.rename(10, "h100"));
  names.push("h101");  // counts on from the renamed last one
  const std::vector<std::string> expected = {"h0", "h1", "h2", "h3", "dragged", "h5", "h6", "h7", "h8", "h100", "h101"};
  ASSERT_EQ(names.size(), expected.size());
  for (uint32_t id = 1; id <= names.size(); ++id) EXPECT_EQ(names.at(id), expected[id - 1]) << "id " << id;
}

}  // namespace
