// The host's store of actions, kept as runs: whatever the order of the handles, numbers and
// modules the actions are made with, each index gives back the action made there.
#include "action_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using tamrel_host::ActionEntry;
using tamrel_host::ActionStore;

bool same(const ActionEntry& x, const ActionEntry& y) {
  return x.handle == y.handle && x.a == y.a && x.b == y.b && x.module == y.module;
}

std::string text(const ActionEntry& e) {
  return "{" + std::to_string(e.handle) + ", " + std::to_string(e.a) + ", " + std::to_string(e.b) + ", " +
         std::to_string(e.module) + "}";
}

TEST(ActionStoreTest, GivesBackEveryActionInOrder) {
  std::vector<ActionEntry> edit_mode;  // two control handles, then a run of point handles
  for (uint32_t h = 1; h <= 50; ++h) edit_mode.push_back({h, 2, 1, 1});
  const struct {
    const char* name;
    std::vector<ActionEntry> made;
  } cases[] = {
      {"one_run", edit_mode},
      {"one_action", {{7, 0, 0, 1}}},
      {"same_handle_again", {{3, 2, 1, 1}, {3, 2, 1, 1}, {4, 2, 1, 1}}},
      {"handles_skipped", {{1, 2, 1, 1}, {2, 2, 1, 1}, {5, 2, 1, 1}, {6, 2, 1, 1}}},
      {"handles_downwards", {{9, 2, 1, 1}, {8, 2, 1, 1}, {7, 2, 1, 1}}},
      {"numbers_change", {{1, 2, 1, 1}, {2, 3, 1, 1}, {3, 3, -1, 1}, {4, 3, -1, 1}}},
      {"module_changes", {{1, 2, 1, 1}, {2, 2, 1, 2}, {3, 2, 1, 2}, {4, 2, 1, 1}}},
      {"run_after_a_break", {{1, 2, 1, 1}, {2, 2, 1, 1}, {10, 0, 0, 3}, {3, 2, 1, 1}, {4, 2, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActionStore store;
    for (const ActionEntry& e : c.made) store.push_back(e);
    ASSERT_EQ(store.size(), c.made.size());
    for (size_t i = 0; i < c.made.size(); ++i) {
      EXPECT_TRUE(same(store[i], c.made[i]))
          << "action " << i << ": " << text(store[i]) << ", made " << text(c.made[i]);
    }
  }
}

}  // namespace
