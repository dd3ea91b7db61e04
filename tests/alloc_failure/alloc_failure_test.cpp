// Every allocation the plug-in makes, made to fail once. The plug-in is linked in with the
// C runtime blocks below its allocator's guard replaced: they count calls and fail the one asked
// for. Each failure must be shown to
// the user, leave nothing allocated once the effect is removed, give the host no misuse to record,
// and leave the plug-in working normally.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/plugin_entry.h"
#include "support/host_checks.h"
#include "support/linked_plugin.h"
#include "support/message_boxes.h"
#include "support/scratch_file.h"
#include "support/scratch_path.h"
#include "support/weight_record.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"
#include "weights/zero_alloc.h"

namespace {
int allocations = 0;  // requests that passed zero_alloc's guard so far
int fail_at = 0;      // the request that fails, counted from 1; 0 for none
int live_blocks = 0;  // blocks handed out and not freed yet
}  // namespace

void* raw_alloc(size_t count, size_t size) {
  ++allocations;
  if (allocations == fail_at) return nullptr;
  void* block = calloc(count, size);
  if (block != nullptr) ++live_blocks;
  return block;
}

void raw_free(void* block) {
  if (block == nullptr) return;
  --live_blocks;
  free(block);
}

namespace {

using tamrel_host::Handle;
using tamrel_host::Host;

const char kTable[] = "Arm\n9\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n0.7\n0.8\n0.9\n";

// A host with the linked plug-in, and the 3 x 3 grid that the cases put the effect on.
struct World : LinkedPlugin {
  Handle grid = nullptr;

  World() { EXPECT_EQ(host.initialise(), 0); }
  void add_grid() { grid = host.add_grid_object("Grid", 3, 3, 1.0); }
  std::string shown_texts() const { return ::shown_texts(host.messages()); }
  // Removes the effect from every object that still has it: afterwards nothing may be left.
  void remove_all() {
    for (Handle object : host.objects()) {
      if (host.has_effect(object)) host.remove_effect(object);
    }
  }
};

struct Case {
  const char* name;
  std::function<void(World&)> prepare;
  std::function<void(World&)> act;  // the step whose allocations fail, one at a time
  // The report expected when the act's allocation N (from 1) fails, one per allocation.
  std::vector<std::vector<std::string>> reports;
  std::function<void(World&)> after_failure;  // what must hold right after the failure
  std::function<void(World&)> retry;          // the same work done again, without a failure
  std::string success;                        // what the retry shows
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void with_effect(World& w) {
  w.add_grid();
  ASSERT_EQ(w.host.add_effect(w.grid), 0);
  w.host.open_panel(w.grid);
  w.host.choose_object("Obj", w.grid);
}

void with_table(World& w) {
  with_effect(w);
  w.host.press("Create weightmap");
  ASSERT_NE(w.state(w.grid)->w_table, nullptr);
}

void no_edit_mode_left(World& w) {
  WeightState* s = w.state(w.grid);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(w.host.armatures().empty());
  EXPECT_EQ(s->e_armature, nullptr);
  EXPECT_EQ(s->e_handle, nullptr);
  EXPECT_EQ(s->vrtx_value, nullptr);
  EXPECT_EQ(s->editing, 1);  // the toggle stays on until the user switches it off
}

void edit_again(World& w) {
  w.host.set_toggle("Edit weightmap", false);
  w.host.set_toggle("Edit weightmap", true);
  EXPECT_EQ(w.host.armatures().size(), 1u);
  WeightState* s = w.state(w.grid);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->e_handle, nullptr);
  EXPECT_NE(s->vrtx_value, nullptr);
}

std::string scene_file() { return scratch_path("alloc_failure_scene.tms"); }
std::string table_file() { return scratch_path("alloc_failure_table.wt"); }

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"Record",
       [](World& w) { w.add_grid(); },
       [](World& w) { w.host.add_effect(w.grid); },
       {{"Tamrel - Allocation Failure"}},
       [](World& w) {
         EXPECT_EQ(w.state(w.grid), nullptr);
         w.host.remove_effect(w.grid);
         EXPECT_TRUE(w.shown("Tamrel state data not found!!!"));
       },
       [](World& w) { EXPECT_EQ(w.host.add_effect(w.grid), 0); },
       "Tamrel initialized"},
      {"TableOnCreate",
       with_effect,
       [](World& w) { w.host.press("Create weightmap"); },
       {{"DEBUG: couldn't allocate w_table"}},
       [](World& w) {
         EXPECT_EQ(w.state(w.grid)->w_table, nullptr);
         EXPECT_EQ(w.state(w.grid)->pcount, 9u);
       },
       [](World& w) {
         w.host.press("Create weightmap");
         EXPECT_NE(w.state(w.grid)->w_table, nullptr);
       },
       ""},
      {"TableOnImport",
       with_effect,
       [](World& w) {
         w.host.queue_dialog_file(table_file());
         w.host.press("Load from ASCII");
       },
       {{"DEBUG: couldn't allocate w_table", "WARNING! 9 values declared in file, found  0 values"}},
       [](World& w) {
         EXPECT_EQ(w.state(w.grid)->w_table, nullptr);
         EXPECT_EQ(w.state(w.grid)->pcount, 9u);
       },
       [](World& w) { w.host.press("Refresh weight"); },
       "9 values loaded succesfully."},
      {"SceneLoad",
       [](World&) {},
       [](World& w) {
         std::string error;
         EXPECT_TRUE(w.host.load_scene(scene_file(), &error)) << error;
         w.grid = w.host.find_object("Grid");
       },
       {{"Tamrel - Allocation Failure"}, {"DEBUG: couldn't allocate w_table"}},
       [](World&) {},
       [](World& w) {
         // A scene that lost its table on load gets it back from the weight file.
         if (w.state(w.grid) == nullptr) {
           w.host.remove_effect(w.grid);
           ASSERT_EQ(w.host.add_effect(w.grid), 0);
           w.state(w.grid)->filetype = FILETYPE_ASCII;
           snprintf(w.state(w.grid)->filename, FILENAME_SIZE, "%s", table_file().c_str());
         }
         w.host.open_panel(w.grid);
         w.host.press("Refresh weight");
       },
       "9 values loaded succesfully."},
      {"EditMode",
       with_table,
       [](World& w) { w.host.set_toggle("Edit weightmap", true); },
       {{"Tamrel.mp couldn't allocate state->vrtx_value"}, {"Tamrel.mp couldn't allocate state->e_handle"}},
       no_edit_mode_left,
       edit_again,
       ""},
  };
  return all;
}

class AllocationFailure : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(write_file(table_file(), kTable)) << table_file();
    // The scene: the grid with the table imported from the file.
    World w;
    with_effect(w);
    w.host.queue_dialog_file(table_file());
    w.host.press("Load from ASCII");
    std::string error;
    ASSERT_TRUE(w.host.save_scene(scene_file(), &error)) << error;
    w.remove_all();
  }

  void SetUp() override {
    fail_at = 0;
    allocations = 0;
    live_blocks = 0;
  }
  void TearDown() override { fail_at = 0; }
};

TEST_P(AllocationFailure, IsReportedUndoneAndRecoveredFrom) {
  const Case& c = GetParam();
#if defined(_WIN32)
  // These read a table chosen in the open-file dialog, which is the system's own on Windows.
  if (std::string(c.name) == "TableOnImport" || std::string(c.name) == "SceneLoad") {
    GTEST_SKIP() << "needs the stand-in's open-file dialog";
  }
#endif

  // How many allocations the step makes when none fails.
  int count = 0;
  {
    World w;
    c.prepare(w);
    const int before = allocations;
    c.act(w);
    count = allocations - before;
    w.remove_all();
    EXPECT_EQ(live_blocks, 0);
  }
  ASSERT_EQ(count, static_cast<int>(c.reports.size())) << "allocations of the step";

  for (int n = 1; n <= count; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count) + " fails");
    World w;
    c.prepare(w);
    w.host.clear_messages();
    fail_at = allocations + n;
    c.act(w);
    fail_at = 0;
    for (const std::string& report : c.reports[static_cast<size_t>(n - 1)]) {
      EXPECT_TRUE(w.shown(report)) << "missing [" << report << "] among\n" << w.shown_texts();
    }
    c.after_failure(w);
    w.host.clear_messages();
    c.retry(w);
    if (!c.success.empty()) {
      EXPECT_TRUE(w.shown(c.success)) << w.shown_texts();
    }
    w.remove_all();
    EXPECT_EQ(live_blocks, 0) << "blocks left allocated";
    expect_no_host_failures(w.host);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAllocation, AllocationFailure, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// What a table or a scene may declare reaches the allocator as it stands: requests of 2 GiB or
// more, and sizes whose product wraps, are refused before the C runtime is asked.
TEST(AllocationGuard, RefusesTwoGibibytesAndWrappingSizesBeforeTheRuntime) {
  struct Request {
    const char* what;
    size_t count, size;
    bool reaches_runtime;
  };
  const Request requests[] = {
      {"2 GiB of bytes", size_t{1} << 31, 1, false}, {"2 GiB of floats", size_t{1} << 29, sizeof(float), false},
      {"a product that wraps", SIZE_MAX, 2, false},  {"a byte under 2 GiB", (size_t{1} << 31) - 1, 1, true},
      {"no elements", 0, sizeof(float), true},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.what);
    const int before = allocations;
    fail_at = before + 1;  // a request that gets through is answered with none, not 2 GiB
    EXPECT_EQ(zero_alloc(r.count, r.size), nullptr);
    fail_at = 0;
    EXPECT_EQ(allocations - before, r.reaches_runtime ? 1 : 0);
  }
}

}  // namespace
