// Shrinking a failing session's steps: the result still fails, no single step of it can be
// taken out with the failure kept, no candidate is tried twice, and the result is the same
// however many candidates are tried at once.
#include "session_shrinker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using tamrel_validate::shrink_steps;
using tamrel_validate::Steps;

namespace {

// Numbers from 0, so numbered(3) gives "step 0", "step 1", "step 2", and the last step of a case
// with 23 steps is "step 22".
Steps numbered(int count) {
  Steps steps;
  for (int i = 0; i < count; ++i) steps.push_back("step " + std::to_string(i));
  return steps;
}

// Compares whole texts, so asking for 3 does not find "step 31".
bool has(const Steps& steps, int i) {
  return std::find(steps.begin(), steps.end(), "step " + std::to_string(i)) != steps.end();
}

// Where a step stands in the list, or -1.
long place(const Steps& steps, int i) {
  const auto at = std::find(steps.begin(), steps.end(), "step " + std::to_string(i));
  return at == steps.end() ? -1 : at - steps.begin();
}

// `fails` must depend on nothing but the list it is given: the test asks it inside the shrinking
// and again afterwards. `expected` is one list for every batch size.
struct ShrinkCase {
  const char* name;
  int steps;
  std::function<bool(const Steps&)> fails;
  Steps expected;
};

std::vector<ShrinkCase> shrink_cases() {
  return {
      {"two_steps_far_apart", 40, [](const Steps& s) { return has(s, 3) && has(s, 31); }, {"step 3", "step 31"}},
      {"the_last_step_alone", 23, [](const Steps& s) { return has(s, 22); }, {"step 22"}},
      {"three_in_their_order",
       30,
       [](const Steps& s) { return has(s, 2) && has(s, 9) && has(s, 17) && place(s, 2) < place(s, 17); },
       {"step 2", "step 9", "step 17"}},
      // Taking out 6 keeps the failure: 6 goes, 5 stays.
      {"one_step_without_another", 12, [](const Steps& s) { return has(s, 5) && !has(s, 6); }, {"step 5"}},
      {"fails_with_no_step", 9, [](const Steps&) { return true; }, {}},
      {"needs_every_step", 7, [](const Steps& s) { return s.size() == 7; }, numbered(7)},
      {"one_step_of_one", 1, [](const Steps& s) { return has(s, 0); }, {"step 0"}},
  };
}

class ShrinkTest : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkTest, KeepsTheFailureWithNoStepToSpare) {
  const ShrinkCase& c = GetParam();
  for (const size_t at_once : {size_t{1}, size_t{3}, size_t{8}}) {
    // Keyed by the whole list of steps, so two candidates are the same when they hold the same
    // steps in the same order.
    std::set<Steps> tried;
    size_t calls_over = 0;
    const tamrel_validate::Shrunk shrunk =
        shrink_steps(numbered(c.steps), at_once, [&](const std::vector<Steps>& candidates) {
          // Counted here and checked after the shrinking, so a case reports the number of
          // oversized batches once.
          if (candidates.size() > at_once) ++calls_over;
          // One answer for each candidate, at the candidate's own index.
          std::vector<bool> fails;
          for (const Steps& candidate : candidates) {
            EXPECT_TRUE(tried.insert(candidate).second) << "tried twice, " << at_once << " at once";
            fails.push_back(c.fails(candidate));
          }
          return fails;
        });
    EXPECT_EQ(shrunk.steps, c.expected) << at_once << " at once";
    // With every insert above a new one, the set's size is the number of candidates handed over,
    // which the reported count must match.
    EXPECT_EQ(shrunk.tried, tried.size());
    EXPECT_EQ(calls_over, 0U);
    // For the result "step 3", "step 31" this asks about "step 31" alone, then "step 3" alone, and
    // neither may fail. An empty result has nothing to take out.
    for (size_t i = 0; i < shrunk.steps.size(); ++i) {
      Steps fewer = shrunk.steps;
      fewer.erase(fewer.begin() + static_cast<long>(i));
      EXPECT_FALSE(c.fails(fewer)) << "still fails without " << shrunk.steps[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shrinker, ShrinkTest, testing::ValuesIn(shrink_cases()),
                         [](const testing::TestParamInfo<ShrinkCase>& param) { return param.param.name; });

}  // namespace
