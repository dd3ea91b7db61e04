// The user's actions as one type: a line of the session language read into an action and written
// back, the edit handles named and found again, and for random actions, that writing and reading
// gives the same action and that both do the same to the host, call for call.
#include "user_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "edit_handle.h"
#include "support/plugin_fixture.h"
#include "support/scratch_file.h"

namespace {

using tamrel_host::EditHandle;
using tamrel_host::UserAction;
namespace act = tamrel_host::act;

// Takes the answer by value and gives back the changed copy, so that a table entry can state a
// nested action in one expression.
UserAction during(act::AnswerDialog answer, UserAction action) {
  answer.during = std::make_shared<const UserAction>(std::move(action));
  return answer;
}

// An empty `written` stands for `line` itself, so only lines that are not already in the written
// form state it.
struct LineCase {
  const char* name;
  std::string line;     // as a script may write it
  UserAction action;    // what it does
  std::string written;  // the line written for the action: the same unless empty
};

// Built once and given by reference. Cases with a `written` text show what reading loses: "+2" and
// "0.100" come back as 2 and 0.1, and a trailing comment goes. The resize case uses 2^64 - 1, the
// largest 64-bit count.
const std::vector<LineCase>& line_cases() {
  static const std::vector<LineCase> all = {
      {"grid", "object Grid grid 4 3 0.5", act::AddGridObject{"Grid", 4, 3, 0.5}, ""},
      {"grid_named_in_quotes", "object \"two words\" grid 1 1 1e-07", act::AddGridObject{"two words", 1, 1, 1e-7}, ""},
      {"shortest_number", "object G grid +2 2 0.100", act::AddGridObject{"G", 2, 2, 0.1}, "object G grid 2 2 0.1"},
      {"obj", "object Spider obj \"meshes/a spider.obj\"", act::AddObjObject{"Spider", "meshes/a spider.obj"}, ""},
      {"lwo", "object Arm lwo arm.lwo", act::AddLwoObject{"Arm", "arm.lwo", std::nullopt}, ""},
      {"lwo_layer", "object Arm lwo \"my arm.lwo\" +4", act::AddLwoObject{"Arm", "my arm.lwo", 4},
       "object Arm lwo \"my arm.lwo\" 4"},
      {"move_point", "move-point Grid +3 0.25 -1.5 0", act::MovePoint{"Grid", 3, {0.25, -1.5, 0}},
       "move-point Grid 3 0.25 -1.5 0"},
      {"resize", "resize-mesh Grid 18446744073709551615", act::ResizeMesh{"Grid", 18446744073709551615u}, ""},
      {"escaped_object", "add-effect \"a\\\"b\\\\c\\x01\\n\"", act::AddEffect{"a\"b\\c\x01\n"}, ""},
      {"empty_object", "remove-effect \"\"", act::RemoveEffect{""}, ""},
      {"comment_after", "panel Grid # the panel", act::OpenPanel{"Grid"}, "panel Grid"},
      {"press_forced", "press \"Load from LWO\" force", act::Press{"Load from LWO", true}, ""},
      {"toggle_off", "toggle \"Edit weightmap\" off", act::Toggle{"Edit weightmap", false, false}, ""},
      {"choose_none", "choose \"Obj\" none force", act::Choose{"Obj", std::nullopt, true}, ""},
      {"choose_object_named_none", "choose \"Obj\" \"none\"", act::Choose{"Obj", std::string("none"), false}, ""},
      {"dialog_cancel", "dialog cancel", act::AnswerDialog{}, ""},
      {"dialog_file_named_cancel", "dialog \"cancel\"", act::AnswerDialog{std::string("cancel"), nullptr}, ""},
      {"dialog_during", "dialog grid.wt during pick Grid radius",
       during(act::AnswerDialog{std::string("grid.wt"), nullptr}, act::Pick{"Grid", EditHandle::radius()}), ""},
      {"pick_point", "pick Grid +4", act::Pick{"Grid", EditHandle::of_point(4)}, "pick Grid 4"},
      {"drag_falloff", "drag Grid falloff -40 +2", act::Drag{"Grid", EditHandle::falloff(), -40, 2},
       "drag Grid falloff -40 2"},
      {"save", "save \"my scene.tms\"", act::SaveScene{"my scene.tms"}, ""},
      {"load", "load /tmp/a.tms", act::LoadScene{"/tmp/a.tms"}, ""},
      {"weight_tool", "weight-tool Grid Target", act::WeightTool{"Grid", "Target"}, ""},
      {"picture", "picture Grid \"#1.png\"", act::WritePicture{"Grid", "#1.png"}, ""},
      {"export_weights", "export-wt Grid grid.wt", act::ExportWeights{"Grid", "grid.wt"}, ""},
  };
  return all;
}

class ActionLine : public ::testing::TestWithParam<LineCase> {};

// Checks both directions apart: the line is read and compared with the action, and the table's
// action, not the one just read, is written and compared with the text. A mistake made alike in
// reading and writing therefore still shows.
TEST_P(ActionLine, ReadAndWritten) {
  const LineCase& c = GetParam();
  std::string error;
  const std::optional<UserAction> read = tamrel_host::parse_action_line(c.line, &error);
  ASSERT_TRUE(read) << error;
  // In the case with a nested action, the action read holds a pointer of its own, so the
  // comparison has to look at what the pointers lead to. The message writes the action as it was
  // read.
  EXPECT_TRUE(*read == c.action) << tamrel_host::action_line(*read);
  EXPECT_EQ(tamrel_host::action_line(c.action), c.written.empty() ? c.line : c.written);
}

INSTANTIATE_TEST_SUITE_P(Lines, ActionLine, ::testing::ValuesIn(line_cases()),
                         [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// ---- the edit handles --------------------------------------------------------------------------

class EditHandleNames : public PluginTest {};

// Every handle of the edit armature is named so that finding the name gives it back, also after
// the control handles were renamed by a drag.
TEST_F(EditHandleNames, EveryHandleFoundByItsName) {
  // 3 x 2 points, so the armature should hold eight handles: radius, falloff and points 0 to 5.
  const tamrel_host::Handle grid = add_grid_with_created_map("Grid", 3, 2);
  ASSERT_EQ(host.set_toggle("Edit weightmap", true), 0);
  std::string error;
  // Each control handle is looked up by name just before its drag, and the loop below looks both
  // up again afterwards.
  host.drag(tamrel_host::find_edit_handle(host, grid, EditHandle::radius(), &error), 300, 0);
  host.drag(tamrel_host::find_edit_handle(host, grid, EditHandle::falloff(), &error), 200, 0);
  const tamrel_host::Handle armature = host.edit_armature_of(grid);
  ASSERT_NE(armature, nullptr);
  std::vector<EditHandle> names;
  // Goes from handle to name and back, and must end at the same handle. Two handles sharing a name
  // would fail here, as one name can lead back to only one of them.
  for (const tamrel_host::Handle handle : host.armature(armature)->handles) {
    const std::optional<EditHandle> name = tamrel_host::name_edit_handle(host, grid, handle);
    ASSERT_TRUE(name) << tamrel_host::handle_text(handle);
    EXPECT_EQ(tamrel_host::find_edit_handle(host, grid, *name, &error), handle) << error;
    names.push_back(*name);
  }
  const std::vector<EditHandle> expected = {EditHandle::radius(),    EditHandle::falloff(),   EditHandle::of_point(0),
                                            EditHandle::of_point(1), EditHandle::of_point(2), EditHandle::of_point(3),
                                            EditHandle::of_point(4), EditHandle::of_point(5)};
  // The order of the handles is left open. As the expected names all differ, equal counts and
  // every expected name present mean that there is no extra or repeated one.
  EXPECT_EQ(names.size(), expected.size());
  for (const EditHandle& name : expected) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());

  // A handle of no edit armature, and one of another object's, have no name.
  const tamrel_host::Handle other = host.add_grid_object("Other", 2, 2, 1.0);
  // The handle is a real one, but belongs to the armature of "Grid"; asked about for "Other" it
  // must give no name.
  EXPECT_FALSE(tamrel_host::name_edit_handle(host, other, host.armature(armature)->handles[0]));
  EXPECT_FALSE(tamrel_host::find_edit_handle(host, other, EditHandle::radius(), &error));
  EXPECT_EQ(error, "\"Other\" has no edit armature (edit mode is off)");
  // Points run from 0 to 5, so 6 is the first index without a handle.
  EXPECT_FALSE(tamrel_host::find_edit_handle(host, grid, EditHandle::of_point(6), &error));
  EXPECT_EQ(error, "the edit armature has no handle for point 6");
  host.set_toggle("Edit weightmap", false);
}

// ---- random actions ----------------------------------------------------------------------------

// Names that the session language must quote, or that it reads as a keyword in some places.
const char* const kNames[] = {"Grid",    "two words", "none", "cancel",   "force", "radius", "#hash",
                              "q\"uote", "",          "\t",   "\xC3\xBC", "\x01",  "+5",     "grid"};
const char* const kLabels[] = {"Create weightmap", "Refresh weight", "Load from LWO", "Obj", "Edit weightmap",
#if !defined(_WIN32)
                               // Under Windows the plug-in opens the system's dialog.
                               "Load from ASCII",
#endif
                               "No such"};

// Draws actions from one generator, so that a seed repeats its session within a build;
// std::uniform_real_distribution may give other numbers under another standard library. Names lean
// towards "Grid": half the draws take it outright, a quarter take one of the first three names and
// a quarter one of the whole list, so that many actions meet an object that exists.
class RandomUser {
 public:
  RandomUser(uint64_t seed, std::vector<std::string> files) : random_(seed), files_(std::move(files)) {}

  // The kind of action is a draw from 0 to 22, and 22 alone reaches the default branch, the dialog
  // answer. Without dialogs the draw ends at 21, so an action nested in a dialog answer is never
  // another one and the recursion stops after one level. A new case needs both limits raised, or
  // the default branch moves.
  UserAction action(bool dialog_allowed = true) {
    // Picks and drags the most, each kind of action now and then.
    switch (below(dialog_allowed ? 23 : 22)) {
      case 0:
        return act::AddGridObject{name(), 1 + int32(4), 1 + int32(3), number()};
      case 1:
        if (below(2) == 0) return act::AddObjObject{name(), file()};
        return act::AddLwoObject{name(), file(), below(2) == 0 ? std::nullopt : std::optional<int32_t>(int32(3))};
      case 2: {
        act::MovePoint move;
        move.object = name();
        // Gives -1 to 12. The starting grid has 4 x 3 points, 0 to 11, so both ends lie just
        // outside it.
        move.index = int32(14) - 1;
        move.to = {number(), number(), number()};
        return move;
      }
      case 3:
        // Gives 0 to 12 points: an empty mesh, a smaller one, or the starting grid's own count.
        return act::ResizeMesh{name(), below(13)};
      case 4:
        return act::AddEffect{name()};
      case 5:
        return act::RemoveEffect{name()};
      case 6:
        return act::OpenPanel{name()};
      case 7:
        return act::Press{label(), below(2) == 0};
      case 8:
        // Mostly edit mode on.
        return act::Toggle{below(3) == 0 ? label() : "Edit weightmap", below(4) != 0, below(2) == 0};
      case 9: {
        act::Choose choose;
        choose.label = label();
        // One time in four the object stays unset, which is the choice of none rather than of an
        // object named "none".
        if (below(4) != 0) choose.object = name();
        choose.force = below(2) == 0;
        return choose;
      }
      // Four of the 23 numbers pick and six drag, which is how these two get their larger share.
      case 10:
      case 11:
      case 16:
      case 17: {
        act::Pick pick;
        pick.object = name();
        pick.handle = handle();
        return pick;
      }
      case 12:
      case 13:
      case 18:
      case 19:
      case 20:
      case 21: {
        act::Drag drag;
        drag.object = name();
        drag.handle = handle();
        // Sideways from -2000 to 2000, up and down only from -20 to 20.
        drag.dx = int32(4001) - 2000;
        drag.dy = int32(41) - 20;
        return drag;
      }
      case 14:
        // Both sides are wrapped in UserAction because the two sides of a conditional need a
        // common type.
        return below(2) == 0 ? UserAction(act::SaveScene{file()}) : UserAction(act::LoadScene{file()});
      case 15:
        // Four draws in six go to the weight tool, one each to the export and the picture.
        switch (below(6)) {
          case 0:
            return act::ExportWeights{name(), file()};
          case 1:
            return act::WritePicture{name(), "picture.png"};
          default:
            return act::WeightTool{name(), name()};
        }
      default: {
        act::AnswerDialog answer;
        // One answer in three keeps no file, which is a cancelled dialog. This is not the same as
        // the file named "cancel", which the list of files also holds.
        if (below(3) != 0) answer.file = file();
        // Passing false keeps the nested action from being a dialog answer itself.
        if (below(3) == 0) answer.during = std::make_shared<const UserAction>(action(false));
        return answer;
      }
    }
  }

 private:
  // `n` must not be 0, since the remainder would be undefined. The result runs from 0 to n - 1.
  size_t below(size_t n) { return static_cast<size_t>(random_() % n); }
  int32_t int32(size_t n) { return static_cast<int32_t>(below(n)); }
  // Mostly the grid that the session starts with.
  std::string name() { return kNames[below(2) == 0 ? 0 : below(below(2) == 0 ? std::size(kNames) : 3)]; }
  std::string label() { return kLabels[below(std::size(kLabels))]; }
  std::string file() { return files_[static_cast<size_t>(below(files_.size()))]; }
  // Mostly numbers with few digits, sometimes any bits.
  double number() {
    // Quarter steps from -2 to 2, which a double holds exactly: a draw of 3 gives (3 - 8) / 4 =
    // -1.25. The other draws range up to a million either way, scaled by 10^-10 to 10^10, to try
    // numbers that need many digits or an exponent when written.
    if (below(4) != 0) return static_cast<double>(int32(17) - 8) / 4;
    return std::uniform_real_distribution<double>(-1e6, 1e6)(random_) * std::pow(10.0, int32(21) - 10);
  }
  // Half the draws name a point from 0 to 13. On the starting grid 12 and 13 do not exist, so a
  // missing handle is tried too.
  EditHandle handle() {
    switch (below(4)) {
      case 0:
        return EditHandle::radius();
      case 1:
        return EditHandle::falloff();
      default:
        return EditHandle::of_point(int32(14));
    }
  }

  std::mt19937_64 random_;
  std::vector<std::string> files_;
};

// What a host saw of a series of actions: every host call, message and failure, and each
// action's outcome.
// The folder of the files the actions name, as each run starts with it: a weight table alone.
void fresh_folder(const std::string& folder) {
  // Removal reports through the error code instead of throwing. Creating the folder takes none, so
  // a failure there throws and ends the test.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  // Twelve weights, one for each point of the 4 x 3 starting grid.
  EXPECT_TRUE(write_file(folder + "/random.wt", halves_table_text("Map", 12)));
}

// Gives one line for each action, then the host's calls, messages and failures, each group in its
// own order. Every run has a fresh folder, host and plug-in, so that nothing carries over and two
// traces can be compared line by line.
std::vector<std::string> trace_of(const std::vector<UserAction>& actions, const std::string& folder) {
  fresh_folder(folder);
  tamrel_host::Host host;
  std::vector<std::string> trace;
  // Loading also turns on the call log that is read below. The single line returned on failure
  // would be equal in both runs, but it is too short for the test's check on the trace's length.
  if (!load_plugin(host)) return {"the plug-in did not load"};
  const tamrel_host::ActionTarget target{host, nullptr, folder, nullptr};
  for (const UserAction& action : actions) {
    const tamrel_host::ActionOutcome outcome = tamrel_host::deliver(action, target);
    std::ostringstream line;
    // Keeps an action that gave no result apart from one that gave 0.
    line << tamrel_host::action_name(action) << ": " << outcome.error << " result "
         << (outcome.result ? std::to_string(*outcome.result) : "none");
    if (outcome.weight_tool) line << " weights " << outcome.weight_tool->values.size();
    trace.push_back(line.str());
  }
  // Done before the logs are read, so that the calls made while the effect leaves the objects are
  // part of the trace.
  for (const tamrel_host::Handle object : host.objects()) {
    if (host.has_effect(object)) host.remove_effect(object);
  }
  for (const tamrel_host::HostCall& call : host.calls()) trace.push_back(call.text());
  for (const tamrel_host::MessageBox& message : host.messages()) trace.push_back(message.line());
  trace.insert(trace.end(), host.failures().begin(), host.failures().end());
  return trace;
}

TEST(RandomActions, WrittenAndReadBackDoTheSame) {
  // Files named by absolute paths and by paths relative to the folder the actions are delivered
  // from, one of them "cancel".
  const std::string folder = scratch_path("files");
  const std::vector<std::string> files = {folder + "/random.wt", folder + "/random.tms", "missing.wt",
                                          "random.wt",           "scene file.tms",       "cancel"};
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    RandomUser user(seed, files);
    // These five put "Grid" into edit mode with a created map, so that the random picks and drags
    // that follow have handles to work on from the start.
    std::vector<UserAction> actions = {
        act::AddGridObject{"Grid", 4, 3, 0.5}, act::AddEffect{"Grid"}, act::Choose{"Obj", std::string("Grid"), false},
        act::Press{"Create weightmap", false}, act::Toggle{"Edit weightmap", true, false}};
    for (int i = 0; i < 60; ++i) actions.push_back(user.action());
    std::vector<UserAction> read;
    for (const UserAction& action : actions) {
      const std::string line = tamrel_host::action_line(action);
      std::string error;
      std::optional<UserAction> back = tamrel_host::parse_action_line(line, &error);
      ASSERT_TRUE(back) << "seed " << seed << ": " << line << ": " << error;
      // Compared before anything is run, so that a wrong reading is reported with its line and not
      // as a difference somewhere in two long traces.
      ASSERT_TRUE(*back == action) << "seed " << seed << ": " << line << " reads as "
                                   << tamrel_host::action_line(*back);
      read.push_back(*back);
    }
    // The runs follow one another in the same folder, so paths in the traces agree. Each run
    // empties the folder first; otherwise files saved by the first could change what the second
    // loads.
    const std::vector<std::string> first = trace_of(actions, folder);
    const std::vector<std::string> again = trace_of(read, folder);
    ASSERT_EQ(first, again) << "seed " << seed;
    // Each action adds exactly one line of its own, 65 in all, so a longer trace is needed to show
    // that the host recorded anything. Without this, two equally empty runs would pass as equal.
    EXPECT_GT(first.size(), actions.size()) << "seed " << seed << ": the actions made no host call";
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
