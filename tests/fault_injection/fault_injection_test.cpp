// Every host call of a few user sessions, made to fail in turn. A host may answer any call with
// none or 0 (out of memory, an object deleted under the plug-in); whatever it answers, the
// plug-in must not crash, must not hand a none or dead handle back to the host, must leak
// nothing and must show the report its failure path has.
//
// A census run of each session counts its calls of every host function; then every function
// name and occurrence is made to fail once, each case in a child process of its own, so that a
// crash is reported against its case and does not end the others.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TAMREL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TAMREL_LEAK_CHECK 1
#endif
#endif

#include "plugin/plugin_entry.h"
#include "support/linked_plugin.h"
#include "support/message_boxes.h"
#include "support/scratch_file.h"
#include "support/scratch_path.h"
#include "support/weight_record.h"
#include "tamrel_host/host.h"
#include "user_action.h"
#include "weights/weight_state.h"

namespace {

using tamrel_host::EditHandle;
using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::UserAction;
namespace act = tamrel_host::act;

const char kTable[] = "Arm\n9\n0.1\n0.2\n0.3\n0.4\n0.5\n0.6\n0.7\n0.8\n0.9\n";
const char kDataBlockFailure[] =
    "FAILED! \ntoolID = fxDataCreate( state->e_armature, global_key, TOOL_ID, sizeof(FXtool))\n FAILED!";

// One session in the stand-in host, with the linked plug-in. What the steps found is kept for
// the checks that follow them.
struct World : LinkedPlugin {
  Handle grid = nullptr;
  Handle target = nullptr;
  std::string table;                                         // the weight table the dialog gives
  std::string scene;                                         // the scene file that is saved and loaded
  std::map<std::string, int32_t> results;                    // the result of each step's plug-in call
  std::map<std::string, std::vector<float>> weights_before;  // the table before each step

  WeightState* state() const { return grid ? LinkedPlugin::state(grid) : nullptr; }
  std::vector<float> weights() const {
    WeightState* s = state();
    if (s == nullptr || s->w_table == nullptr) return {};
    return std::vector<float>(s->w_table, s->w_table + s->pcount);
  }
  // A control of the panel as the user sees it: there and not greyed.
  bool operable(const std::string& label) const {
    const tamrel_host::ControlRecord* c = host.control(label);
    return c != nullptr && c->enabled && host.panel_object() == grid;
  }
  // The handle of the grid's edit armature that `which` names, when it is live and the user can
  // pick or drag it; null otherwise.
  Handle live(const EditHandle& which) const {
    std::string ignored;
    const Handle handle = grid ? tamrel_host::find_edit_handle(host, grid, which, &ignored) : nullptr;
    const std::optional<tamrel_host::HandleRecord> h = host.handle(handle);
    return h && h->action_count != 0 && host.edit_armature_of(grid) == h->armature ? handle : nullptr;
  }
  // Delivers the user's action as the runner does; the plug-in's answer, if any, is the step's
  // result.
  void deliver(const char* step, const UserAction& action) {
    const tamrel_host::ActionOutcome outcome = tamrel_host::deliver(action, {host, nullptr, "", nullptr});
    if (outcome.result) results[step] = *outcome.result;
    if (outcome.weight_tool) {
      results[step] = outcome.weight_tool->answer;
      results[std::string(step) + " values"] = static_cast<int32_t>(outcome.weight_tool->values.size());
    }
  }
};

struct Step {
  const char* name;
  std::function<void(World&)> run;
};

struct Session {
  const char* name;
  std::vector<Step> steps;
};

// ---- the user's steps ---------------------------------------------------------------------------

Step initialise() {
  return {"initialise", [](World& w) { w.host.initialise(); }};
}
Step add_effect() {
  return {"add effect", [](World& w) {
            w.deliver("add effect", act::AddGridObject{"Grid", 3, 3, 0.5});
            w.grid = w.host.find_object("Grid");
            w.deliver("add effect", act::AddEffect{"Grid"});
          }};
}
Step open_panel() {
  return {"open panel", [](World& w) {
            if (w.grid != nullptr && w.host.has_effect(w.grid)) w.deliver("open panel", act::OpenPanel{"Grid"});
          }};
}
Step press(const char* step, const char* label) {
  return {step, [step, label](World& w) {
            if (w.operable(label)) w.deliver(step, act::Press{label, false});
          }};
}
Step choose_grid() {
  return {"choose", [](World& w) {
            if (w.operable("Obj")) w.deliver("choose", act::Choose{"Obj", std::string("Grid"), false});
          }};
}
Step import_table() {
  return {"import", [](World& w) {
            if (!w.operable("Load from ASCII")) return;
            w.deliver("import", act::AnswerDialog{w.table, nullptr});
            w.deliver("import", act::Press{"Load from ASCII", false});
          }};
}
Step toggle_edit(const char* step, bool on) {
  return {step, [step, on](World& w) {
            if (w.operable("Edit weightmap")) w.deliver(step, act::Toggle{"Edit weightmap", on, false});
          }};
}
// Not a user action: the host asks the effect to update the display.
Step display() {
  return {"display", [](World& w) {
            if (w.grid != nullptr) {
              w.host.send_effect(nullptr, w.grid, MSG_UPDATE, UPDATE_DISPLAY);
              w.host.run_pending_refresh();
            }
          }};
}
Step pick_point(int32_t index) {
  return {"pick", [index](World& w) {
            w.weights_before["pick"] = w.weights();
            act::Pick pick;
            pick.object = "Grid";
            pick.handle = EditHandle::of_point(index);
            if (w.live(pick.handle) != nullptr) w.deliver("pick", pick);
          }};
}
// Drags the handle by the mouse offset dx.
Step drag(const char* step, EditHandle which, int32_t dx) {
  return {step, [step, which, dx](World& w) {
            w.weights_before[step] = w.weights();
            act::Drag drag;
            drag.object = "Grid";
            drag.handle = which;
            drag.dx = dx;
            if (w.live(which) != nullptr) w.deliver(step, drag);
          }};
}
Step weight_tool() {
  return {"weight tool", [](World& w) {
            if (w.grid == nullptr) return;
            if (w.target == nullptr) {
              w.deliver("weight tool", act::AddGridObject{"Target", 3, 3, 0.5});
              w.target = w.host.find_object("Target");
            }
            w.deliver("weight tool", act::WeightTool{"Grid", "Target"});
          }};
}
Step save_scene() {
  return {"save", [](World& w) { w.deliver("save", act::SaveScene{w.scene}); }};
}
Step load_scene() {
  return {
      "load", [](World& w) {
        const std::string error = tamrel_host::deliver(act::LoadScene{w.scene}, {w.host, nullptr, "", nullptr}).error;
        if (!error.empty()) fprintf(stderr, "%s\n", error.c_str());
        w.grid = w.host.find_object("Grid");
        if (w.grid != nullptr && w.host.has_effect(w.grid)) w.deliver("load", act::OpenPanel{"Grid"});
      }};
}
// Removes the effect from every object that carries it: the record and all it holds must go.
Step remove_effects() {
  return {"remove", [](World& w) {
            for (Handle object : w.host.objects()) {
              if (w.host.has_effect(object)) w.deliver("remove", act::RemoveEffect{w.host.object_name(object)});
            }
          }};
}

const std::vector<Session>& sessions() {
  static const std::vector<Session> all = {
      {"import",
       {initialise(), add_effect(), open_panel(), choose_grid(), import_table(), press("refresh", "Refresh weight"),
        weight_tool(), remove_effects()}},
      {"panel",
       {initialise(), add_effect(), open_panel(), press("lwo", "Load from LWO"), choose_grid(),
        press("create", "Create weightmap"), open_panel(), remove_effects()}},
      {"edit",
       {initialise(), add_effect(), choose_grid(), press("create", "Create weightmap"), toggle_edit("edit start", true),
        display(), toggle_edit("edit end", false), toggle_edit("edit start", true), remove_effects()}},
      {"paint",
       {initialise(), add_effect(), choose_grid(), press("create", "Create weightmap"), toggle_edit("edit start", true),
        pick_point(4), drag("radius", EditHandle::radius(), 2000), drag("falloff", EditHandle::falloff(), 1000),
        drag("paint", EditHandle::of_point(4), 40), weight_tool(), toggle_edit("edit end", false), remove_effects()}},
      {"scene save",
       {initialise(), add_effect(), choose_grid(), import_table(), toggle_edit("edit start", true), pick_point(4),
        drag("paint", EditHandle::of_point(4), 40), save_scene(), remove_effects()}},
      {"scene load", {initialise(), load_scene(), press("refresh", "Refresh weight"), weight_tool(), remove_effects()}},
  };
  return all;
}

// ---- what must hold after a failure -------------------------------------------------------------

// A check that applies when the failed call was of one of `functions`, made in a step named
// `step`; with `first_in_step`, only when it was the first call of that function in the step.
struct Rule {
  const char* step;
  std::vector<std::string> functions;
  bool first_in_step;
  std::function<std::string(const World&)> check;  // empty when it holds, else what went wrong
};

std::string edit_start_failed(const World& w, const char* report) {
  if (!w.shown(report)) return std::string("no report \"") + report + "\"";
  const WeightState* s = w.state();
  if (w.host.edit_armature_of(w.grid) != nullptr) return "an edit armature is left";
  if (s == nullptr) return "the record is gone";
  if (s->e_armature != nullptr || s->e_handle != nullptr || s->vrtx_value != nullptr) return "edit fields left set";
  if (s->editing != 1) return "editing is " + std::to_string(s->editing) + ", not the toggle's 1";
  return "";
}

std::string drag_refused(const World& w, const char* step) {
  auto result = w.results.find(step);
  if (result == w.results.end()) return "the handle was never operated";
  if (result->second != 1) return "the event gave " + std::to_string(result->second) + ", not 1";
  auto before = w.weights_before.find(step);
  if (before != w.weights_before.end() && before->second != w.weights()) return "the weights changed";
  return "";
}

const std::vector<Rule>& rules() {
  static const std::vector<std::string> edit_lookups = {"fxActionHandle", "fxHandleArmature", "fxDataGet"};
  static const std::vector<Rule> all = {
      {"edit start",
       {"fxArmatureCreate", "fxDataCreate", "fxHandleCreate"},
       false,
       [](const World& w) { return edit_start_failed(w, kDataBlockFailure); }},
      {"edit start",
       {"fxMeshNumPoints"},
       true,
       [](const World& w) { return edit_start_failed(w, "Weights pointcount is different from object's pointcount"); }},
      {"pick", edit_lookups, false, [](const World& w) { return drag_refused(w, "pick"); }},
      {"radius", edit_lookups, false, [](const World& w) { return drag_refused(w, "radius"); }},
      {"falloff", edit_lookups, false, [](const World& w) { return drag_refused(w, "falloff"); }},
      {"paint", edit_lookups, false, [](const World& w) { return drag_refused(w, "paint"); }},
      {"weight tool",
       {"fxWeightToolData"},
       false,
       [](const World& w) -> std::string {
         if (w.results.at("weight tool") != 1) return "the request gave " + std::to_string(w.results.at("weight tool"));
         if (w.results.at("weight tool values") != 0) return "weights were handed over to no target";
         return "";
       }},
      {"weight tool",
       {"fxMeshNumPoints"},
       false,
       [](const World& w) -> std::string {
         return w.shown("Warning, point count difference!!!") ? "" : "no point count warning";
       }},
      {"save",
       {"fxFormatNew"},
       false,
       [](const World& w) -> std::string {
         const auto blocks = w.host.scene_blocks();
         auto found = blocks.find(w.grid);
         if (found != blocks.end() && !found->second.empty()) return "a block was saved";
         return w.weights().size() == 9 ? "" : "the record lost its weights";
       }},
      {"remove",
       {"fxObjectGetTypeData"},
       true,
       [](const World& w) -> std::string {
         return w.shown("Tamrel state data not found!!!") ? "" : "no report that the record was not found";
       }},
  };
  return all;
}

// ---- one case -----------------------------------------------------------------------------------

struct Case {
  const Session* session;
  std::string function;  // empty for the census
  uint64_t occurrence;
};

uint64_t count_of(const Host& host, const std::string& function) {
  const std::map<std::string, uint64_t>& counts = host.call_counts();
  auto found = counts.find(function);
  return found == counts.end() ? 0 : found->second;
}

// What the rules say of a failure of the case's call in `step`, right after the step.
void check_rules(const Case& c, const World& w, const std::string& step, uint64_t before_step,
                 std::vector<std::string>* problems) {
  for (const Rule& rule : rules()) {
    if (step != rule.step) continue;
    bool named = false;
    for (const std::string& f : rule.functions) named = named || f == c.function;
    if (!named || (rule.first_in_step && c.occurrence != before_step + 1)) continue;
    const std::string broken = rule.check(w);
    if (!broken.empty()) problems->push_back("in step \"" + step + "\": " + broken);
  }
}

// Runs a session with the failure of the case; the census counts are written to `counts`.
// Gives what went wrong, empty when nothing did.
std::vector<std::string> run_case(const Case& c, const std::string& table, const std::string& scene,
                                  std::map<std::string, uint64_t>* counts) {
  std::vector<std::string> problems;
  {
    World w;
    w.table = table;
    w.scene = scene;
    if (c.function.empty()) {
      w.host.count_calls();
    } else {
      w.host.fail_call(c.function, c.occurrence);
    }
    bool failed = false;
    for (const Step& step : c.session->steps) {
      const uint64_t before = c.function.empty() ? 0 : count_of(w.host, c.function);
      step.run(w);
      if (!failed && !w.host.failed_calls().empty()) {
        failed = true;
        check_rules(c, w, step.name, before, &problems);
      }
    }
    if (!c.function.empty() && !failed) problems.push_back("the call to fail was never made");
    for (const std::string& failure : w.host.failures()) problems.push_back("host strictness failure: " + failure);
    if (counts != nullptr) *counts = w.host.call_counts();
  }
#if defined(TAMREL_LEAK_CHECK)
  // The host has closed its scene, removing the effect from every object that still had it.
  if (__lsan_do_recoverable_leak_check() != 0) problems.push_back("memory leaked (see the report above)");
#endif
  return problems;
}

// Runs the case in a child process: true when it survived with every check holding.
bool survives(const Case& c, const std::string& table, const std::string& scene, std::string* why) {
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    *why = "fork failed";
    return false;
  }
  if (child == 0) {
    const std::vector<std::string> problems = run_case(c, table, scene, nullptr);
    for (const std::string& p : problems) fprintf(stderr, "    %s\n", p.c_str());
    fflush(stderr);
    _exit(problems.empty() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    *why = "lost the child process";
    return false;
  }
  if (WIFSIGNALED(status)) {
    *why = "crashed with signal " + std::to_string(WTERMSIG(status));
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "checks failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return false;
  }
  return true;
}

// The scene that "scene load" reads: the grid with the table imported and a stroke painted.
bool make_scene(const std::string& table, const std::string& scene) {
  World w;
  w.table = table;
  w.scene = scene;
  for (const Session& session : sessions()) {
    if (std::string(session.name) != "scene save") continue;
    for (const Step& step : session.steps) step.run(w);
  }
  return w.host.failures().empty() && w.host.scene_blocks().size() == 1;
}

}  // namespace

int main() {
  const std::string table = scratch_path("fault_table.wt");
  const std::string saved = scratch_path("fault_scene.tms");
  const std::string scene = scratch_path("fault_load.tms");
  if (!write_file(table, kTable) || !make_scene(table, scene)) {
    fprintf(stderr, "cannot prepare the weight table and the scene\n");
    return 1;
  }

  int total = 0;
  int survived = 0;
  for (const Session& session : sessions()) {
    const std::string& file = std::string(session.name) == "scene load" ? scene : saved;
    std::map<std::string, uint64_t> counts;
    const std::vector<std::string> census = run_case({&session, "", 0}, table, file, &counts);
    if (!census.empty()) {
      fprintf(stderr, "session \"%s\" fails with no injected failure:\n", session.name);
      for (const std::string& p : census) fprintf(stderr, "    %s\n", p.c_str());
      return 1;
    }
    int session_total = 0;
    int session_survived = 0;
    for (const auto& [function, count] : counts) {
      for (uint64_t n = 1; n <= count; ++n) {
        std::string why;
        ++session_total;
        if (survives({&session, function, n}, table, file, &why)) {
          ++session_survived;
        } else {
          fprintf(stderr, "session \"%s\", %s #%llu fails: %s\n", session.name, function.c_str(),
                  static_cast<unsigned long long>(n), why.c_str());
        }
      }
    }
    printf("session \"%s\": %d of %d injected failures survived\n", session.name, session_survived, session_total);
    total += session_total;
    survived += session_survived;
  }
  remove(table.c_str());
  remove(saved.c_str());
  remove(scene.c_str());
  printf("%d of %d injected failures survived\n", survived, total);
  return survived == total && total > 0 ? 0 : 1;
}
