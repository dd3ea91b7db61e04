// The checks of the plug-in frame: the entry, the two modules, the binder's look-ups, the whole
// life of a load, and the handles the plug-in hands back to the host.
#include <map>
#include <set>

#include "check.h"
#include "session_driver.h"

namespace tamrel_validate {

namespace {

using tamrel_host::Failure;
using tamrel_host::FailureKind;
using tamrel_host::Handle;
using tamrel_host::Host;

// `group` is the one the name must be looked up in; `called` marks the functions that get a case
// of their own in which the host lacks them.
struct HostRow {
  uint32_t group;
  const char* name;
  bool called;
};

// The included file is a list of HOST_ROW(group, name, called) lines. The macro turns each into
// one initialiser, with #name making the identifier a string, and is undefined again so that
// another use can give it a different meaning.
const std::vector<HostRow>& host_rows() {
  static const std::vector<HostRow> rows = {
#define HOST_ROW(group, name, called) {group, #name, called != 0},
#include "host_function_rows.inc"
#undef HOST_ROW
  };
  return rows;
}

// A 32-bit value needs at most ten characters here ("0xFFFFFFFF") and the final zero, so 16 are
// enough.
std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The name the plug-in wrote, as the host takes it (its first ENTRY_NAME_SIZE bytes, up to a
// zero), quoted, each byte outside printable ASCII as \xHH.
std::string written_name(const char* buffer) {
  // The loop ends at ENTRY_NAME_SIZE even when the plug-in wrote no zero. A quote or backslash
  // inside the name is escaped as well (a quote becomes \x22), so that it cannot be mistaken for
  // the closing quote or for an escape.
  std::string text = "\"";
  for (size_t i = 0; i < ENTRY_NAME_SIZE && buffer[i] != '\0'; ++i) {
    // Made unsigned first: a negative char would be widened with its sign, and the byte 0xE9 would
    // print as \xFFFFFFE9, cut short by the buffer.
    const auto c = static_cast<unsigned char>(buffer[i]);
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", c);
    text += c >= 0x20 && c <= 0x7E && c != '"' && c != '\\' ? std::string(1, static_cast<char>(c)) : escape;
  }
  return text + "\"";
}

// Calls the version function and the entry one by one, where the other checks use initialise(), so
// that each result is judged by itself. The host's failures are read after exit and unload, which
// lets those two steps count as well.
void entry_and_modules(CaseRun& run) {
  CaseHost host = run.host();
  if (!host) return;
  const int32_t api = host->call_api();
  run.expect(api == HOST_API_VERSION, "messiahAPI gave " + hex(static_cast<uint32_t>(api)) + ", not " +
                                          hex(static_cast<uint32_t>(HOST_API_VERSION)));
  const int32_t status = host->call_entry();
  run.expect(status == 0, "messiahEntry gave " + std::to_string(status) + ", not 0 (initialised)");
  run.note("name: " + written_name(host->name_buffer()));
  for (const tamrel_host::Lookup& lookup : host->lookups()) {
    run.expect(lookup.answered, "looked up " + lookup.name + ", which the host lacks");
  }
  const std::map<std::string, int32_t> expected = {{"Tamrel", MODULE_TYPE_EFFECT}, {"tamreldrag", MODULE_TYPE_ACTION}};
  // The loop below finds modules by name and would not notice a third one; the count does.
  run.expect(host->modules().size() == 2, std::to_string(host->modules().size()) + " modules registered, not 2");
  for (const auto& [name, type] : expected) {
    const tamrel_host::ModuleRecord* module = host->module(name);
    // A missing module is reported once and passed over, as its type and callback cannot be read.
    if (!run.expect(module != nullptr, "no module \"" + name + "\" registered")) continue;
    run.expect(module->type == type,
               "module \"" + name + "\" has type " + std::to_string(module->type) + ", not " + std::to_string(type));
    run.expect(module->callback != nullptr, "module \"" + name + "\" has no callback");
  }
  host->call_exit();
  host->unload();
  run.expect_no_failures(*host, "entry");
}

// One case for the names themselves and one for each function marked as called, such as
// "lacks-fxMessageSend". binder_strictness takes the function's name back out of the case's name,
// so the two must agree on the prefix.
std::vector<std::string> binder_cases(const Settings& /*settings*/) {
  std::vector<std::string> cases = {"names"};
  for (const HostRow& row : host_rows()) {
    if (row.called) cases.push_back(std::string("lacks-") + row.name);
  }
  return cases;
}

// Every name looked up is one the host knows, asked in its own group, once; then each function
// the plug-in calls, answered as missing: status 4, no module, no crash.
void binder_strictness(CaseRun& run) {
  CaseHost host = run.host();
  if (!host) return;
  if (run.name == "names") {
    const int32_t status = host->initialise();
    run.expect(status == 0, "messiahEntry gave " + std::to_string(status));
    std::map<std::string, uint32_t> groups;
    for (const HostRow& row : host_rows()) groups[row.name] = row.group;
    std::set<std::string> seen;
    for (const tamrel_host::Lookup& lookup : host->lookups()) {
      const auto known = groups.find(lookup.name);
      // An unknown name has no row to compare with, so the group and the repeat are not looked at
      // for it.
      if (!run.expect(known != groups.end(), "looked up \"" + lookup.name + "\", which no host has")) continue;
      run.expect(static_cast<uint32_t>(lookup.group) == known->second, lookup.name + " looked up in group " +
                                                                           hex(static_cast<uint32_t>(lookup.group)) +
                                                                           ", not " + hex(known->second));
      // insert().second is false when the name was in the set already. A second look-up is
      // accepted for names whose row is in GROUP_WEIGHT_TOOL.
      run.expect(seen.insert(lookup.name).second || known->second == GROUP_WEIGHT_TOOL,
                 lookup.name + " looked up more than once");
    }
    run.note(std::to_string(host->lookups().size()) + " look-ups");
    host->call_exit();
    run.expect_no_failures(*host, "entry");
    return;
  }
  // Cuts off "lacks-", which is six characters long: "lacks-fxMessageSend" gives "fxMessageSend".
  const std::string missing = run.name.substr(6);
  // Has to come before initialise(), during which the plug-in makes its look-ups.
  host->lack_function(missing);
  const int32_t status = host->initialise();
  run.expect(status == 4, "messiahEntry gave " + std::to_string(status) + " without " + missing + ", not 4");
  run.expect(host->modules().empty(), "modules registered without " + missing);
  // When fxMessageSend itself is the missing function, no message is asked for. In the other cases
  // one box must hold exactly this text; further boxes do no harm.
  if (missing != "fxMessageSend") {
    bool told = false;
    for (const tamrel_host::MessageBox& box : host->messages())
      told = told || box.text == missing + " could not be found!";
    run.expect(told, "no message \"" + missing + " could not be found!\"");
  }
  // Exit is called even though the entry gave up, so a wrong call made while leaving a
  // half-finished start counts too.
  host->call_exit();
  run.expect_no_failures(*host, "entry without " + missing);
}

// Load, entry, the effect added, the panel, edit mode on and off, the effect removed, exit,
// unload: round after round in one process, with nothing of the plug-in's left in the host.
void lifecycle(CaseRun& run) {
  // Three rounds for each repeat, so a repeat of 4 gives 12. The loop ends after the first round
  // that failed, because later rounds would start from whatever that one left behind.
  const uint32_t rounds = 3 * run.settings.repeat;
  for (uint32_t round = 1; round <= rounds && !run.failed(); ++round) {
    const std::string where = "round " + std::to_string(round);
    // Each round gets a new host in the same process, and its number goes into every message so
    // that a failure that needs several loads can be told from one in the first.
    CaseHost host = run.host();
    if (!host) return;
    if (!run.expect(host->initialise() == 0, where + ": messiahEntry did not initialise the plug-in")) return;
    const Handle grid = host->add_grid_object("Grid", 4, 3, 0.5);
    run.expect(host->add_effect(grid) == 0, where + ": adding the effect did not give 0");
    host->open_panel(grid);
    run.expect(host->control("Obj") != nullptr, where + ": no panel control \"Obj\"");
    host->choose_object("Obj", grid);
    host->press("Create weightmap");
    host->set_toggle("Edit weightmap", true);
    run.expect(host->edit_armature_of(grid) != nullptr, where + ": edit mode made no edit armature");
    host->set_toggle("Edit weightmap", false);
    // Looked at twice, here and after the effect is removed, to tell which of the two steps left
    // an armature behind.
    run.expect(host->armatures().empty(), where + ": an armature is left after edit mode ended");
    host->remove_effect(grid);
    run.expect(host->type_data(grid) == nullptr, where + ": the object keeps type data after the effect went");
    run.expect(host->armatures().empty(), where + ": an armature is left after the effect went");
    host->call_exit();
    host->unload();  // what the plug-in calls as it goes is a failure too
    run.expect_no_failures(*host, where);
  }
  run.note(std::to_string(rounds) + " rounds");
}

// Everything a user does once, for the checks of the handles handed back to the host.
const char kTour[] = R"(object Grid grid 5 4 0.5
object Target grid 5 4 0.5
add-effect Grid
dialog grid.wt
press "Load from ASCII"
choose "Obj" Grid
toggle "Edit weightmap" on
pick Grid 12
drag Grid radius 5000 0
drag Grid falloff -100 0
drag Grid 12 40 0
move-point Grid 3 1.0 0.75 0.2
resize-mesh Grid 16
pick Grid 14
drag Grid 14 -30 0
toggle "Edit weightmap" off
weight-tool Grid Target
press "Refresh weight" force
add-effect Target
choose "Obj" Target
press "Create weightmap"
toggle "Edit weightmap" on
save tour.scene
remove-effect Grid
remove-effect Target
)";

// Runs the tour and expects no strictness failure of one of `kinds`.
void tour_without(CaseRun& run, const std::vector<FailureKind>& kinds, const std::string& what) {
  // Plays the whole tour and then sorts the failures the host recorded by kind. Two checks share
  // it, each with its own kinds, so one fault in the plug-in shows up under the check it belongs
  // to.
  CaseHost host = run.host();
  if (!host) return;
  std::string output;
  const std::string dir = examples_dir(run);
  run_script(*host, kTour, dir, &output);
  size_t others = 0;
  for (const Failure& failure : host->failure_records()) {
    bool named = false;
    for (const FailureKind kind : kinds) named = named || failure.kind == kind;
    if (named) {
      // The + binds tighter than +=, so the failure's text is appended to the temporary made of
      // `what` and the colon; `what` itself stays as it is. Each matching failure is reported
      // separately.
      run.expect(false, what + ": " += failure.text);
    } else {
      // Failures of other kinds are counted for a note and do not fail this check.
      ++others;
    }
  }
  if (others > 0) run.note(std::to_string(others) + " other strictness failures (see the other checks)");
}

}  // namespace

// binder-strictness alone gives a function that lists cases. The last two checks wrap tour_without
// in a lambda to pass it the kinds: handles that are unknown, dead or of the wrong kind for one,
// none handles for the other.
void add_frame_checks(std::vector<Check>* table) {
  table->push_back({"entry-and-modules",
                    "messiahAPI gives the interface version; messiahEntry initialises and registers the two modules",
                    Need::Load, nullptr, entry_and_modules});
  table->push_back({"binder-strictness",
                    "only known names looked up; each called function answered as missing: status 4, no crash",
                    Need::Load, binder_cases, binder_strictness});
  table->push_back({"lifecycle",
                    "load, entry, effect, panel, edit on and off, remove, exit, unload, repeated; nothing left alive",
                    Need::Load, nullptr, lifecycle});
  table->push_back({"known-handles", "every handle handed to the host is one it made, alive and of the right kind",
                    Need::Load, nullptr, [](CaseRun& run) {
                      tour_without(run, {FailureKind::UnknownHandle, FailureKind::DeadHandle, FailureKind::WrongKind},
                                   "a handle the host never made");
                    }});
  table->push_back({"no-none-handles", "no none handle handed to the host where it expects one", Need::Load, nullptr,
                    [](CaseRun& run) { tour_without(run, {FailureKind::NullHandle}, "a none handle handed back"); }});
}

}  // namespace tamrel_validate
