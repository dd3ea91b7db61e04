// The host's store of actions, kept as runs: whatever the order of the handles, numbers and
// modules the actions are made with, each index gives back the action made there, and each
// handle its first action and their number.
#include "action_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tamrel/call_arguments.h"

namespace {

using tamrel_host::ActionEntry;
using tamrel_host::ActionStore;

bool same(const ActionEntry& x, const ActionEntry& y) {
  return x.handle == y.handle && x.a == y.a && x.b == y.b && x.module == y.module;
}

// The action edit mode makes on the handle of this id, of the module of this id.
ActionEntry drag(uint32_t handle, uint16_t module = 1) { return {handle, DRAG_ACTION_A, DRAG_ACTION_B, module}; }

std::string text(const ActionEntry& e) {
  return "{" + std::to_string(e.handle) + ", " + std::to_string(e.a) + ", " + std::to_string(e.b) + ", " +
         std::to_string(e.module) + "}";
}

TEST(ActionStoreTest, GivesBackEveryActionInOrder) {
  std::vector<ActionEntry> edit_mode;  // two control handles, then a run of point handles
  for (uint32_t h = 1; h <= 50; ++h) edit_mode.push_back(drag(h));
  const struct {
    const char* name;
    std::vector<ActionEntry> made;
  } cases[] = {
      {"one_run", edit_mode},
      {"one_action", {{7, 0, 0, 1}}},
      {"same_handle_again", {drag(3), drag(3), drag(4)}},
      {"handles_skipped", {drag(1), drag(2), drag(5), drag(6)}},
      {"handles_downwards", {drag(9), drag(8), drag(7)}},
      {"numbers_change", {drag(1), {2, 3, 1, 1}, {3, 3, -1, 1}, {4, 3, -1, 1}}},
      {"module_changes", {drag(1), drag(2, 2), drag(3, 2), drag(4)}},
      {"run_after_a_break", {drag(1), drag(2), {10, 0, 0, 3}, drag(3), drag(4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ActionStore store;
    for (const ActionEntry& e : c.made) store.push_back(e);
    EXPECT_EQ(store.size(), c.made.size());
    for (size_t i = 0; i < std::min(store.size(), c.made.size()); ++i) {
      EXPECT_TRUE(same(store[i], c.made[i]))
          << "action " << i << ": " << text(store[i]) << ", made " << text(c.made[i]);
    }
    for (uint32_t handle = 0; handle <= 60; ++handle) {
      size_t first = c.made.size();
      uint32_t count = 0;
      for (size_t i = 0; i < c.made.size(); ++i) {
        if (c.made[i].handle == handle && count++ == 0) first = i;
      }
      EXPECT_EQ(store.of_handle(handle), std::make_pair(first, count)) << "handle " << handle;
    }
  }
}

}  // namespace
