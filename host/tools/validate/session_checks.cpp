// The checks that drive the plug-in as a user would: the example sessions, every host call of
// them failed in turn, greyed controls, the dialog meanwhile, mesh changes in edit mode and a
// scene round trip.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "check.h"
#include "dialog_answerer.h"
#include "edit_handle.h"
#include "session_driver.h"
#include "system_path.h"

namespace tamrel_validate {

namespace {

using tamrel_host::Handle;
using tamrel_host::Host;

#ifdef _WIN32
// On Windows the open-file dialog is the system's own, so the code below skips the dialog example,
// drops the failure sessions that open a dialog and skips dialog_meanwhile.
constexpr bool kSystemDialog = true;
#else
constexpr bool kSystemDialog = false;
#endif

// Reads in binary, so that two files can be compared byte for byte. A file that cannot be opened
// gives an empty text and no error, so a caller that must tell the two apart has to check for that
// itself, as scene_round_trip does.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The error_code overload keeps a failing lookup from throwing: it counts as "not there".
bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// ---- the example sessions -------------------------------------------------------------------------

// The spider example's mesh: where spider.session names it (Debian's assimp test models), and
// where a release ships it, beside the runner.
const char kSpiderMesh[] = "/usr/share/assimp/models/OBJ/spider.obj";
// Used for the skip message alone. spider_mesh builds the same path from its parts, so a change
// here has to be made there too.
const char kShippedSpiderMesh[] = "examples/spider.obj";

// The copy beside the runner wins over the installed one. An empty result means that neither is
// there, which example_unavailable turns into a skip.
std::string spider_mesh(const Settings& settings) {
  const std::filesystem::path shipped = std::filesystem::path(settings.self).parent_path() / "examples" / "spider.obj";
  if (exists(system_path(shipped))) return system_path(shipped);
  return exists(kSpiderMesh) ? kSpiderMesh : "";
}

// Why an example cannot run here; empty when it can.
std::string example_unavailable(const Settings& settings, const std::string& name) {
  // Asked before a host is started or a session read, so a missing mesh shows up as a skipped case
  // with its reason and not as a failed session.
  if (name == "spider" && spider_mesh(settings).empty())
    return std::string("needs the spider mesh: ") + kShippedSpiderMesh + " beside this program, or " + kSpiderMesh;
  if (name == "dialog" && kSystemDialog) return "acts while the dialog is up: needs the stand-in host's dialog";
  return "";
}

// An example session as it runs here: the spider's mesh copied beside it and named from there.
std::string example_script(CaseRun& run, const std::string& name, const std::string& dir) {
  std::string script = read_file(dir + "/" + name + ".session");
  if (name != "spider") return script;
  std::error_code error;
  // Without overwrite_existing, a copy left in the directory by an earlier run would make
  // copy_file report an error and fail the case.
  std::filesystem::copy_file(spider_mesh(run.settings), std::filesystem::path(dir) / "spider.obj",
                             std::filesystem::copy_options::overwrite_existing, error);
  run.expect(!error, "cannot copy the spider mesh to " + dir + ": " + error.message());
  run.note("the spider mesh: " + spider_mesh(run.settings));
  const size_t at = script.find(kSpiderMesh);
  // The minus one leaves out the array's terminating null: the path has 39 characters and sizeof
  // gives 40, so one character after the path would be lost too. The bare name then refers to the
  // copy made above in the session's directory.
  if (at != std::string::npos) script.replace(at, sizeof kSpiderMesh - 1, "spider.obj");
  return script;
}

// These names double as file names: NAME.session is read from the examples directory. The ones
// that cannot run here are listed all the same, so they are reported as skipped and do not vanish.
std::vector<std::string> example_cases(const Settings& /*settings*/) {
  return {"panel", "paint", "scene", "mesh", "shrink", "spider", "dialog"};
}

// Runs an example; scene.session reads the scene that paint.session saves.
int run_example(CaseRun& run, const std::string& name, const std::string& dir, std::string* output,
                CaseHost* kept = nullptr) {
  // The painter host lives in this block alone, so it is gone before the host that loads its scene
  // starts. The scene then comes from the file and not from state left in memory.
  if (name == "scene") {
    CaseHost painter = run.host();
    if (!painter) return 1;
    std::string paint_output;
    if (!run.expect(run_script(*painter, read_file(dir + "/paint.session"), dir, &paint_output) == 0,
                    "paint.session, which makes the scene, failed:\n" + output_tail(paint_output)))
      return 1;
  }
  CaseHost host = run.host();
  if (!host) return 1;
  const int status = run_script(*host, example_script(run, name, dir), dir, output);
  if (kept != nullptr) *kept = std::move(host);
  return status;
}

void example_sessions(CaseRun& run) {
  // The case name is the session name, one of those that example_cases lists.
  const std::string why = example_unavailable(run.settings, run.name);
  if (!why.empty()) {
    run.skip(why);
    return;
  }
  const std::string dir = examples_dir(run);
  std::string output;
  const int status = run_example(run, run.name, dir, &output);
  run.expect(status == 0,
             run.name + ".session ended with status " + std::to_string(status) + ":\n" + output_tail(output));
}

// ---- every host call failed in turn -----------------------------------------------------------------

// A session as the failure cases run it: no checks of the outcome (a failed call changes it),
// no pictures, and every control operated even when greyed, as a failure may leave it.
std::string without_checks(const std::string& script) {
  // Works line by line. Blank lines and lines with other words pass through unchanged, so the
  // order of the remaining actions is that of the example.
  std::istringstream in(script);
  std::string line, out;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // When the word ends the line, find gives npos; npos minus start is still larger than the
    // rest, so substr takes all that is left.
    const std::string word = start == std::string::npos ? "" : line.substr(start, line.find(' ', start) - start);
    if (word.rfind("expect-", 0) == 0 || word.rfind("print-", 0) == 0 || word == "picture") continue;
    // The action of a dialog line's "during" is operated the same way.
    const size_t during = line.find(" during ");
    // The 8 is the length of " during " with both blanks. For a line such as "dialog a.wt during
    // press X", the word is "dialog" but the action is "press", so the line gets its " force" at
    // the end.
    const std::string action =
        during == std::string::npos ? word : line.substr(during + 8, line.find(' ', during + 8) - during - 8);
    // A line that is forced already stays as it is, so the word is not added twice.
    if ((action == "press" || action == "toggle" || action == "choose") && line.find(" force") == std::string::npos)
      line += " force";
    out += line + "\n";
  }
  return out;
}

// A session added here also has to pass example_unavailable, and its calls are counted anew at
// each listing, so the number of cases follows from what the session does.
const char* const kFaultSessions[] = {"panel", "paint", "scene", "mesh", "shrink", "dialog"};

// Runs one recorded session with `function`'s `occurrence`-th call failed (none: counts them).
int run_with_failure(CaseRun& run, const std::string& session, const std::string& function, uint64_t occurrence,
                     CaseHost* kept) {
  const std::string dir = examples_dir(run);
  // The scene that scene.session loads: made once, by the census.
  if (session == "scene" && (function.empty() || !exists(dir + "/paint.scene"))) {
    // A failure case run without a census before it in the same directory finds no paint.scene and
    // makes it here. The painting runs in its own host with no call failed, so its calls are not
    // among those counted for scene.session.
    std::string ignored;
    if (!run.expect(run_example(run, "paint", dir, &ignored) == 0, "paint.session, which makes the scene, failed"))
      return 1;
  }
  CaseHost host = run.host();
  if (!host) return 1;
  // Set up at the same point in both modes, after the host has started and before the script runs.
  // The census's numbering and the failing run's occurrence therefore count over the same stretch.
  if (function.empty()) {
    host->count_calls();
  } else {
    host->fail_call(function, occurrence);
  }
  std::string output;
  // The census runs the same stripped script as the failing runs; counting over the full script
  // could number calls that a failing run never makes. The callers ignore the status, since a
  // failed call may well end a session early.
  const int status = run_script(*host, without_checks(read_file(dir + "/" + session + ".session")), dir, &output);
  *kept = std::move(host);
  return status;
}

// The CaseRun belongs to no case: it is made just to ask examples_dir for the directory, so that
// fault_cases can read a session before running it.
std::string write_examples_once(const Settings& settings) {
  CaseRun run(settings, 0, "examples", nullptr);
  return examples_dir(run);
}

std::vector<std::string> fault_cases(const Settings& settings) {
  std::vector<std::string> cases;
  for (const char* name : kFaultSessions) {
    const std::string session = name;
    if (!example_unavailable(settings, session).empty()) continue;
    // Where the dialog is the system's, each case of a session that opens it waits for it: those
    // sessions are left to the native build.
    if (kSystemDialog &&
        read_file(write_examples_once(settings) + "/" + session + ".session").find("\ndialog ") != std::string::npos)
      continue;
    CaseRun census(settings, 0, "census", nullptr);
    CaseHost host;
    run_with_failure(census, session, "", 0, &host);
    // A session that cannot be counted stops the listing with its reason. Going on would drop all
    // its cases, and the check could pass without having tried them.
    if (!host) throw NoCases("counting the host calls of " + session + ".session: " + census.details());
    for (const auto& [function, count] : host->call_counts()) {
      // Occurrences start at 1 and include the count itself, as host_call_fails hands the number
      // on to fail_call unchanged.
      for (uint64_t n = 1; n <= count; ++n) {
        std::string label = session;
        label += ':';
        label += function;
        label += '#';
        label += std::to_string(n);
        cases.push_back(label);
      }
    }
  }
  return cases;
}

// Takes apart the label that fault_cases built, splitting at the first colon and the last hash.
// For "mesh:alloc#3" the colon is at 4 and the hash at 10, so the function is the 5 characters
// from 5 on, "alloc", and the occurrence is 3.
void host_call_fails(CaseRun& run) {
  const size_t colon = run.name.find(':');
  const size_t hash = run.name.rfind('#');
  const std::string session = run.name.substr(0, colon);
  const std::string function = run.name.substr(colon + 1, hash - colon - 1);
  const uint64_t occurrence = std::stoull(run.name.substr(hash + 1));
  CaseHost host;
  run_with_failure(run, session, function, occurrence, &host);
  if (!host) return;
  // Guards against an empty pass: a run that never reached the chosen call would have no failure
  // records either, and would look like a success.
  run.expect(!host->failed_calls().empty(), "the call to fail was never made");
  for (const tamrel_host::Failure& record : host->failure_records()) {
    // The session picks and drags a handle whose action the failed call left out: the user can
    // do no such thing, and the host refuses it.
    const std::string& failure = record.text;
    // All three conditions must hold. Any other bad request, or a pick or drag refused for another
    // reason, still fails the case.
    const bool user_action = record.kind == tamrel_host::FailureKind::BadRequest &&
                             (failure.rfind("pick: ", 0) == 0 || failure.rfind("drag: ", 0) == 0) &&
                             failure.find(" has no action") != std::string::npos;
    if (!user_action) {
      std::string what = session;
      what += ".session with ";
      what += function;
      what += " #";
      what += std::to_string(occurrence);
      what += " failed: host strictness failure: ";
      what += failure;
      run.expect(false, what);
    }
  }
}

// ---- greyed controls operated -------------------------------------------------------------------------

// Operates a greyed control anyway (forced): it must change nothing, open no dialog, show no
// message, and leave the control greyed.
void operate_greyed(CaseRun& run, Host& host, const std::string& what, const std::function<int32_t()>& operate,
                    const std::string& label) {
  // The host brings the look up to date, as it does whenever it likes: each control's callback
  // with the refresh event.
  for (const tamrel_host::ControlRecord& c : host.controls()) {
    // A record is refreshed when looking up its label leads back to that same record; one hidden
    // behind another with the same label is passed over.
    if (host.control(c.label) == &c) host.call_control(c.handle, CON_EVENT_REFRESH, host.panel_object());
  }
  // Looked up after the refresh, because the refresh callbacks are what bring the enabled state up
  // to date. The look before it could be stale.
  const tamrel_host::ControlRecord* control = host.control(label);
  if (!run.expect(control != nullptr, what + ": no control \"" + label + "\"")) return;
  if (!run.expect(!control->enabled, what + ": \"" + label + "\" is not greyed")) return;
  // The state to compare with is taken after the refresh and before the operation, so a change
  // made by the refresh is not blamed on the control.
  const std::string summary = host.summary_line();
  const size_t messages = host.messages().size();
  const size_t dialogs = host.dialogs().size();
  const std::vector<Handle> armatures = host.armatures();
  std::unique_ptr<tamrel_host::DialogAnswerer> answerer = tamrel_host::make_dialog_answerer(host, false);
  answerer->queue(std::nullopt, nullptr);  // a dialog that opens all the same is cancelled
  // The result is dropped on purpose: the control is judged by what the host shows afterwards,
  // whatever the call returned.
  operate();
  run.expect(host.dialogs().size() == dialogs, what + ": the dialog opened");
  run.expect(host.messages().size() == messages,
             what + ": showed \"" + (host.messages().empty() ? "" : host.messages().back().text) + "\"");
  run.expect(host.summary_line() == summary, what + ": the summary changed to \"" + host.summary_line() + "\"");
  run.expect(host.armatures() == armatures, what + ": the edit armatures changed");
  // Looked up again and not reused, since the operation may have changed the host's controls.
  control = host.control(label);
  run.expect(control != nullptr && !control->enabled, what + ": \"" + label + "\" is no longer greyed");
}

void greyed_controls(CaseRun& run) {
  CaseHost host = initialised_host(run);
  if (!host) return;
  Host& h = *host;
  // The steps below go through the states in order: an object with the effect but no map, then one
  // with a map, then edit mode. Each operate_greyed call relies on the state the lines before it
  // have set up.
  const Handle bare = h.add_grid_object("Bare", 2, 2, 1.0);
  h.add_effect(bare);
  operate_greyed(
      run, h, "no map", [&] { return h.set_toggle("Edit weightmap", true, true); }, "Edit weightmap");
  operate_greyed(
      run, h, "no object chosen", [&] { return h.press("Create weightmap", true); }, "Create weightmap");
  operate_greyed(
      run, h, "no map", [&] { return h.press("Refresh weight", true); }, "Refresh weight");
  const Handle grid = add_with_created_map(h, "Grid", 4, 3);
  h.clear_messages();
  operate_greyed(
      run, h, "a map there", [&] { return h.press("Create weightmap", true); }, "Create weightmap");
  operate_greyed(
      run, h, "always", [&] { return h.press("Load from LWO", true); }, "Load from LWO");
  h.set_toggle("Edit weightmap", true);
  for (const char* label : {"Load from ASCII", "Refresh weight", "Create weightmap"}) {
    operate_greyed(
        run, h, "edit mode", [&] { return h.press(label, true); }, label);
  }
  // Edit mode ends before the effects are removed, so an armature still listed below was left
  // behind by one of these steps.
  h.set_toggle("Edit weightmap", false);
  h.remove_effect(grid);
  h.remove_effect(bare);
  run.expect(h.armatures().empty(), "an armature is left after the effects went");
  run.expect_no_failures(h, "greyed controls");
}

// ---- actions while the dialog is up -----------------------------------------------------------------

std::string halves_table(const std::string& name, int count) {
  // The layout is the name, the count, then a value a line, alternating from 1: a count of 3 gives
  // 1, 0.5, 1.
  std::string text = name + "\n" + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) text += (i % 2 ? "0.5\n" : "1\n");
  return text;
}

void dialog_meanwhile(CaseRun& run) {
  if (kSystemDialog) {
    run.skip("the system's dialog holds the host's thread: needs the stand-in host's dialog");
    return;
  }
  const std::string thirty = run.scratch("thirty.wt");
  // The table holds 30 values against the grid's 12 points, so weights taken from it would show by
  // their number. The unnamed stream closes at the end of this statement, so the file is complete
  // before a dialog hands it over.
  std::ofstream(thirty, std::ios::binary) << halves_table("Thirty", 30);
  for (bool cancel : {false, true}) {
    const std::string answer = cancel ? "cancelled" : "file chosen";
    CaseHost host = initialised_host(run);
    if (!host) return;
    Host& h = *host;
    const Handle grid = add_with_created_map(h, "Grid", 4, 3);
    const std::string summary = h.summary_line();
    // Queues the answer together with the action to run while the dialog is up. It has to come
    // before the press that opens the dialog, as the press finds its answer there.
    auto queue = [&](std::function<void()> meanwhile) {
      if (cancel) {
        h.queue_dialog_cancel(std::move(meanwhile));
      } else {
        h.queue_dialog_file(thirty, std::move(meanwhile));
      }
    };
    // Edit mode switched on meanwhile: the table is not read into the edit session.
    queue([&] { h.set_toggle("Edit weightmap", true); });
    h.press("Load from ASCII");
    run.expect(h.summary_line() == summary,
               answer + ", edit mode started meanwhile: the summary became \"" + h.summary_line() + "\"");
    if (run.expect(h.edit_armature_of(grid) != nullptr, answer + ": edit mode started meanwhile is not on")) {
      std::string ignored;
      // Point 11 is the last of the 4 by 3 grid, counted from 0. Dragging its handle shows that
      // the edit session still works after the dialog has closed.
      const Handle last = tamrel_host::find_edit_handle(h, grid, tamrel_host::EditHandle::of_point(11), &ignored);
      if (run.expect(last != nullptr, answer + ": no handle for point 11")) {
        h.pick(last);
        h.drag(last, 40, 0);
      }
    }
    h.set_toggle("Edit weightmap", false);
    const tamrel_host::WeightToolResult weights = h.weight_tool(grid, grid);
    // 4 by 3 points make 12 weights; 30 would mean that the table got into the map after all.
    run.expect(weights.values.size() == 12,
               answer + ", edit mode started meanwhile: " + std::to_string(weights.values.size()) + " weights, not 12");
    // The effect removed meanwhile: the answer reaches no record.
    queue([&] { h.remove_effect(grid); });
    // Edit mode is off again by now, so this press opens the dialog in the plain state and the
    // removal is the one thing that happens meanwhile.
    h.press("Load from ASCII");
    run.expect(h.type_data(grid) == nullptr, answer + ", effect removed meanwhile: the object has a record again");
    run.expect(h.armatures().empty(), answer + ": an armature is left");
    run.expect_no_failures(h, answer);
  }
}

// ---- mesh changes in edit mode ------------------------------------------------------------------------

void display(Host& h, Handle object) {
  // The update message goes first, so that a refresh it asks for is pending when the next line
  // runs it.
  h.send_effect(nullptr, object, MSG_UPDATE, UPDATE_DISPLAY);
  h.run_pending_refresh();
}

// A point without a handle is passed over without a failure. mesh_changes counts on this: after
// the mesh shrinks, point 11 may have no handle, and the case goes on either way.
void paint_at(Host& h, Handle object, int point) {
  std::string ignored;
  const Handle handle = tamrel_host::find_edit_handle(h, object, tamrel_host::EditHandle::of_point(point), &ignored);
  if (handle == nullptr) return;
  h.pick(handle);
  h.drag(handle, 40, 0);
  display(h, object);
}

void mesh_changes(CaseRun& run) {
  CaseHost host = initialised_host(run);
  if (!host) return;
  Host& h = *host;
  const Handle grid = add_with_created_map(h, "Grid", 4, 3);
  h.set_toggle("Edit weightmap", true);
  run.expect(h.edit_armature_of(grid) != nullptr, "edit mode did not start");
  h.move_point(grid, 5, {1.0, 0.75, 0.2});
  display(h, grid);
  paint_at(h, grid, 5);
  h.resize_mesh(grid, 8);  // points 8 to 11 go while their handles live
  display(h, grid);
  paint_at(h, grid, 11);
  paint_at(h, grid, 7);
  h.set_toggle("Edit weightmap", false);
  // Cleared so that the search below finds the refusal of the next toggle and no older message.
  h.clear_messages();
  h.set_toggle("Edit weightmap", true, true);
  bool refused = false;
  // The text is compared whole, so a change to the plug-in's wording has to be made here too.
  for (const auto& box : h.messages())
    refused = refused || box.text == "Weights pointcount is different from object's pointcount";
  run.expect(refused, "edit mode on a mesh of another point count was not refused with its message");
  run.expect(h.edit_armature_of(grid) == nullptr, "edit mode started on a mesh of another point count");
  h.set_toggle("Edit weightmap", false, true);
  // The mesh grows under edit mode: a modeller sets new points and polygons.
  const Handle other = add_with_created_map(h, "Other", 4, 3);
  h.set_toggle("Edit weightmap", true);
  const Handle larger = h.add_grid_object("Larger", 4, 4, 0.5);
  // The mesh goes from 12 points to 16 while the edit session was started for 12. Point 11,
  // painted below, is the last one that both have.
  h.set_mesh(other, h.mesh(larger));
  display(h, other);
  // Greyed in edit mode, as greyed_controls checks, so it has to be forced here.
  h.press("Create weightmap", true);
  paint_at(h, other, 11);
  h.set_toggle("Edit weightmap", false);
  // The weights are not looked at: the call is made for the strictness failures it might cause,
  // which the last line of the case collects.
  h.weight_tool(other, larger);
  h.remove_effect(grid);
  h.remove_effect(other);
  run.expect(h.armatures().empty(), "an armature is left after the effects went");
  run.expect_no_failures(h, "mesh changes");
}

// ---- a scene round trip -----------------------------------------------------------------------------

const char kSaveScript[] = R"(object Grid grid 5 4 0.5
add-effect Grid
dialog grid.wt
press "Load from ASCII"
choose "Obj" Grid
toggle "Edit weightmap" on
pick Grid 12
drag Grid radius 5000 0
drag Grid 12 40 0
toggle "Edit weightmap" off
weight-tool Grid Grid
save round-trip.scene
)";
// Changes nothing between load and save, so a difference comes from the saving or the loading. The
// second file has its own name, which leaves the first one to compare with.
const char kLoadScript[] = R"(load round-trip.scene
weight-tool Grid Grid
save round-trip-again.scene
)";

std::vector<std::string> lines_starting(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

void scene_round_trip(CaseRun& run) {
  const std::string dir = examples_dir(run);
  std::string saved, loaded;
  {
    // This host ends with the block, so the loading host starts afresh and can know the map from
    // the scene file alone.
    CaseHost host = run.host();
    if (!host) return;
    const int status = run_script(*host, kSaveScript, dir, &saved);
    if (!run.expect(status == 0, "the session that saves the scene failed:\n" + output_tail(saved))) return;
  }
  CaseHost host = run.host();
  if (!host) return;
  const int status = run_script(*host, kLoadScript, dir, &loaded);
  if (!run.expect(status == 0, "the session that loads the scene failed:\n" + output_tail(loaded))) return;
  const std::vector<std::string> before = lines_starting(saved, "weight-tool:");
  const std::vector<std::string> after = lines_starting(loaded, "weight-tool:");
  // The 5 by 4 grid has 20 points, with a line for each weight. The count also keeps the
  // comparison below from passing on two empty lists.
  run.expect(before.size() == 20, std::to_string(before.size()) + " weights handed to the weight tool, not 20");
  run.expect(before == after, "the weight tool gets other weights after the scene was loaded");
  const std::string first = read_file(dir + "/round-trip.scene");
  // read_file gives an empty text for a missing file, so without this two scenes that were never
  // written would count as equal.
  run.expect(!first.empty(), "no scene was saved");
  run.expect(first == read_file(dir + "/round-trip-again.scene"),
             "the scene saved after loading it differs from the one loaded");
}

}  // namespace

// A check with a case function gets its names from it and finds the current one in run.name; those
// with nullptr there have no such list and do not read run.name.
void add_session_checks(std::vector<Check>* table) {
  table->push_back({"host-calls-fail",
                    "every host call of the example sessions answered as a failing host does: no crash, no "
                    "strictness failure (on Windows, of those that open no dialog)",
                    Need::Load, fault_cases, host_call_fails});
  table->push_back({"greyed-controls", "a greyed control operated anyway changes nothing and stays greyed", Need::Load,
                    nullptr, greyed_controls});
  table->push_back({"dialog-meanwhile", "edit mode switched on or the effect removed while the open-file dialog is up",
                    Need::HostDialog, nullptr, dialog_meanwhile});
  table->push_back(
      {"mesh-changes", "points moved, lost and gained while edit mode is on", Need::Load, nullptr, mesh_changes});
  table->push_back({"scene-round-trip", "a painted map saved and loaded gives the same weights and the same scene",
                    Need::Load, nullptr, scene_round_trip});
  table->push_back({"example-sessions", "every example session runs to its end with every expectation met", Need::Load,
                    example_cases, example_sessions});
}

}  // namespace tamrel_validate
