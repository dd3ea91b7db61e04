// The open-file dialog has no owner window, so the host stays live while it is up: the user may
// remove the effect or switch edit mode on before answering it. The answer then reaches no
// record but the same one, still out of edit mode.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"
#include "support/weight_record.h"
#include "support/windows_skip.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;

namespace {

class DialogMeanwhileTest : public PluginTest {
 protected:
  // A 4 x 3 grid carrying the effect, chosen as its own mesh, with a created map; and a 30-value
  // table for the dialog to give.
  void SetUp() override {
    PluginTest::SetUp();
    grid = add_grid_with_created_map("Grid", 4, 3);
    state = weight_record(host, grid);
    ASSERT_NE(state, nullptr);
    for (uint32_t i = 0; i < state->pcount; ++i) state->w_table[i] = 0.25f;
    thirty = scratch_path("thirty.wt");
    ASSERT_TRUE(write_file(thirty, halves_table_text("Thirty", 30))) << thirty;
    host.clear_messages();
  }
  void TearDown() override {
    std::remove(thirty.c_str());
    PluginTest::TearDown();
  }

  void queue(bool cancel, std::function<void()> meanwhile) {
    if (cancel) {
      host.queue_dialog_cancel(std::move(meanwhile));
    } else {
      host.queue_dialog_file(thirty, std::move(meanwhile));
    }
  }

  bool shown(const std::string& text) const { return ::shown(host.messages(), text); }

  Handle grid = nullptr;
  WeightState* state = nullptr;
  std::string thirty;
};

// The record is freed while the dialog is up; whatever the answer, nothing is written to it.
TEST_F(DialogMeanwhileTest, EffectRemovedWhileTheDialogIsOpen) {
  TAMREL_SKIP_ON_WINDOWS_DIALOG();
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "file chosen");
    if (!host.has_effect(grid)) {
      ASSERT_EQ(host.add_effect(grid), 0);
    }
    host.clear_messages();
    queue(cancel, [&] { host.remove_effect(grid); });
    EXPECT_EQ(host.press("Load from ASCII"), 1);
    EXPECT_EQ(host.type_data(grid), nullptr);
    EXPECT_TRUE(shown("Tamrel state data cleared"));
    EXPECT_EQ(shown("File not found!!!"), cancel);
  }
}

// Edit mode is switched on while the dialog is up: the 12-entry edit arrays keep a 12-weight
// table, the record is as it was before the press, and painting stays inside the arrays.
TEST_F(DialogMeanwhileTest, EditModeSwitchedOnWhileTheDialogIsOpen) {
  TAMREL_SKIP_ON_WINDOWS_DIALOG();
  std::snprintf(state->filename, sizeof state->filename, "%s", "/earlier.wt");
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "file chosen");
    queue(cancel, [&] { host.set_toggle("Edit weightmap", true); });
    EXPECT_EQ(host.press("Load from ASCII"), 1);
    EXPECT_EQ(state->editing, 1);
    ASSERT_EQ(state->pcount, 12u);
    EXPECT_EQ(std::vector<float>(state->w_table, state->w_table + 12), std::vector<float>(12, 0.25f));
    EXPECT_STREQ(state->weight_name, "Grid");
    EXPECT_STREQ(state->filename, "/earlier.wt");
    EXPECT_EQ(state->filetype, FILETYPE_CREATED);
    EXPECT_EQ(host.summary_line(), "WEIGHT: Grid POINTS: 12 FILE: NONE");
    ASSERT_NE(state->e_handle, nullptr);
    const Handle last = state->e_handle[11];
    EXPECT_EQ(host.pick(last), 0);
    EXPECT_EQ(host.drag(last, 40, 0), 0);
    EXPECT_EQ(state->w_table[11], static_cast<float>(0.25 + 0.2));
    host.set_toggle("Edit weightmap", false);
    state->w_table[11] = 0.25f;
  }
}

// What the user does meanwhile leaves the record as it was: the answer is taken as usual.
TEST_F(DialogMeanwhileTest, OtherActionsWhileTheDialogIsOpenLeaveTheLoad) {
  TAMREL_SKIP_ON_WINDOWS_DIALOG();
  const Handle other = host.add_grid_object("Other", 2, 2, 1.0);
  host.queue_dialog_file(thirty, [&] { host.move_point(other, 0, tamrel_host::Point{1, 2, 3}); });
  EXPECT_EQ(host.press("Load from ASCII"), 0);
  EXPECT_EQ(state->pcount, 30u);
  EXPECT_STREQ(state->filename, thirty.c_str());
  EXPECT_EQ(state->filetype, FILETYPE_ASCII);
  EXPECT_TRUE(shown("30 values loaded succesfully."));
}

}  // namespace
