// An interactive host answers the open-file dialog itself: with nothing queued, the host asks
// its dialog hook, hands it what the plug-in asked for, and gives the plug-in the hook's answer.
// A queued answer comes first and leaves the hook alone.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "support/windows_skip.h"
#include "weights/weight_state.h"

namespace {

struct HookCase {
  const char* name;
  bool answer_file;    // the hook gives the table, else it cancels
  bool queued_cancel;  // a cancel is queued before the press
  uint32_t points_after;
  int hook_calls;
};

class DialogHookTest : public PluginTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(DialogHookTest, TheHookAnswersWhatNothingQueuedDoes) {
  TAMREL_SKIP_ON_WINDOWS_DIALOG();
  const HookCase& c = GetParam();
  const tamrel_host::Handle grid = add_grid_with_created_map("Grid", 4, 3);
  const std::string thirty = scratch_path("thirty.wt");
  ASSERT_TRUE(write_file(thirty, halves_table_text("Thirty", 30))) << thirty;

  int calls = 0;
  std::vector<std::string> filter;
  host.on_dialog([&](const tamrel_host::DialogRecord& request) -> std::optional<std::string> {
    ++calls;
    filter = request.filter;
    if (c.answer_file) return thirty;
    return std::nullopt;
  });
  if (c.queued_cancel) host.queue_dialog_cancel();
  host.press("Load from ASCII");

  EXPECT_EQ(calls, c.hook_calls);
  if (c.hook_calls > 0) {
    EXPECT_FALSE(filter.empty()) << "the hook is handed the plug-in's file filters";
  }
  const WeightState* state = weight_record(host, grid);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->pcount, c.points_after);
  EXPECT_EQ(shown(host.messages(), "30 values loaded succesfully."), c.points_after == 30);
  ASSERT_EQ(host.dialogs().size(), 1u);
  EXPECT_EQ(host.dialogs()[0].answered.has_value(), c.points_after == 30);
  EXPECT_TRUE(host.failures().empty());
  std::remove(thirty.c_str());
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogHookTest,
                         ::testing::Values(HookCase{"File", true, false, 30, 1},
                                           HookCase{"Cancel", false, false, 12, 1},
                                           HookCase{"QueuedFirst", true, true, 12, 0}),
                         [](const ::testing::TestParamInfo<HookCase>& param) { return std::string(param.param.name); });

}  // namespace
