// The control panel: how it is built, how each control looks for a state, and what operating
// each control does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "support/windows_skip.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

// A host call as expected; "*" matches any argument.
struct Expect {
  // The name and arguments are held as the log's text: a string argument keeps its own quotation
  // marks, as in "\"Import\"", a null pointer reads null, and a handle is written through
  // handle_text.
  std::string function;
  std::vector<std::string> args;
};

// Renders the expectation in the shape of a logged call, so a failure shows both alike: function
// fxCC_Block with arguments "Import" and 0 becomes fxCC_Block("Import", 0). A wildcard is printed
// as a plain *.
std::string expect_text(const Expect& e) {
  std::string out = e.function + "(";
  for (size_t i = 0; i < e.args.size(); ++i) out += (i ? ", " : "") + e.args[i];
  return out + ")";
}

// The argument counts must be equal even where wildcards are used: a "*" stands for exactly one
// argument, never for a run of them or for a missing one.
bool matches(const HostCall& call, const Expect& e) {
  if (call.function != e.function || call.args.size() != e.args.size()) return false;
  for (size_t i = 0; i < e.args.size(); ++i) {
    if (e.args[i] != "*" && e.args[i] != call.args[i]) return false;
  }
  return true;
}

// The first expected.size() calls match, one by one.
void expect_calls_begin(const std::vector<HostCall>& calls, const std::vector<Expect>& expected) {
  // A failed ASSERT returns from this helper only, which keeps calls[i] within bounds below; the
  // calling test carries on, so its later steps must cope with a short log.
  ASSERT_GE(calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(matches(calls[i], expected[i]))
        << "call " << i << ": " << calls[i].text() << ", expected " << expect_text(expected[i]);
  }
}

// The order is the build order and tests depend on it: the first four labels belong to the Import
// block and the last three to the Edit block. A new control has to be inserted at its built
// position, and the index limits 4 and 7 in the build test changed with it.
const char* const kLabels[] = {"Load from ASCII", "Load from LWO",   "Refresh weight", "Weight name", "Obj",
                               "Edit weightmap",  "Create weightmap"};

// The effect sits on one object and the weights are made for another, so a test can tell the
// record's owner (carrier) from the chosen object (mesh). The two grids differ in point count,
// which lets choosing carrier after a map was made for mesh produce a count mismatch.
class PanelTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    carrier = host.add_grid_object("carrier", 2, 2, 1.0);
    mesh = host.add_grid_object("mesh", 3, 3, 1.0);
    mesh_points = static_cast<uint32_t>(host.mesh(mesh).point_count());
    // Adding the effect already builds one set of controls, so tests can find and press controls
    // by label without opening the panel first.
    ASSERT_EQ(host.add_effect(carrier), 0);
    // This points at the plug-in's live record, not a copy: tests see changes through it at once
    // and also write fields directly to set up a state. A fatal failure here keeps the test body
    // from running, so the bodies use state without checking it.
    state = weight_record(host, carrier);
    ASSERT_NE(state, nullptr);
    // The log and messages of the set-up are dropped so that a test's exact call lists start with
    // its own first action.
    host.clear_calls();
    host.clear_messages();
  }

  // The object chosen and an empty map created for it, through the panel.
  void create_map() {
    // The object has to come first: with no object chosen "Create weightmap" is greyed, and this
    // press is not forced.
    host.choose_object("Obj", mesh);
    host.press("Create weightmap");
    ASSERT_NE(state->w_table, nullptr);
    host.clear_calls();
    host.clear_messages();
  }

  Handle control(const char* label) const {
    const tamrel_host::ControlRecord* record = host.control(label);
    return record ? record->handle : nullptr;
  }

  // The calls a control made for one event, before any refresh the host ran after it.
  std::vector<HostCall> event_calls() const {
    // The copy includes the first fxInterfaceUpdate and stops there, so a test can check that the
    // request was the callback's last step. If no update was asked for, the whole log is returned.
    // For a control that asks twice, such as the edit toggle, only the part up to the first
    // request is seen.
    std::vector<HostCall> own;
    for (const HostCall& call : host.calls()) {
      own.push_back(call);
      if (call.function == "fxInterfaceUpdate") break;
    }
    return own;
  }

  Handle carrier = nullptr;
  Handle mesh = nullptr;
  // The count a map created for mesh must have, taken from the host's model rather than from the
  // plug-in.
  uint32_t mesh_points = 0;
  WeightState* state = nullptr;
};

// ---- building --------------------------------------------------------------------------------

TEST_F(PanelTest, BuildCreatesBothBlocksAndPlacesThem) {
  // SetUp emptied the log, so the first logged call is the first call of this build. The blocks
  // and controls of the earlier build are still in the host's lists, at the lower indices.
  host.open_panel(carrier);
  const std::vector<tamrel_host::BlockRecord>& blocks = host.blocks();
  ASSERT_EQ(blocks.size(), 4u);  // one set from the effect's creation, one from this build
  const std::string import_block = handle_text(blocks[2].handle);
  const std::string edit_block = handle_text(blocks[3].handle);
  // The callback addresses vary from run to run and are left as wildcards here; the loop at the
  // end checks them by comparing the two sets. The block handles are spelled out, which proves
  // that each placement passes the block made just before it.
  const std::vector<Expect> expected = {
      {"fxCC_Block", {"\"Import\"", "0", "0", "0", "32"}},
      {"fxCC_Button", {"\"Load from ASCII\"", "*", "1", "0", "150"}},
      {"fxCC_Button", {"\"Load from LWO\"", "*", "1", "0", "150"}},
      {"fxCC_Button", {"\"Refresh weight\"", "*", "1", "0", "150"}},
      {"fxCC_String", {"\"Weight name\"", "*", "1", "0", "300", "8"}},
      {"fxInterfaceBlockSet", {"\"Animate\"", "\"Animate\"", "null", import_block, "0"}},
      {"fxInterfaceBlockSet", {"\"Setup\"", "\"Setup\"", "null", import_block, "0"}},
      {"fxCC_Block", {"\"Edit\"", "0", "0", "0", "32"}},
      {"fxCC_ObjectPopup", {"\"Obj\"", "*", "1", "0", "150", "0", "0", "0", "1177856"}},
      {"fxCC_BoolButton", {"\"Edit weightmap\"", "*", "1", "0", "150"}},
      {"fxCC_Button", {"\"Create weightmap\"", "*", "1", "0", "150"}},
      {"fxInterfaceBlockSet", {"\"Animate\"", "\"Animate\"", "null", edit_block, "0"}},
      {"fxInterfaceBlockSet", {"\"Setup\"", "\"Setup\"", "null", edit_block, "0"}},
      {"fxInterfaceBlockSet", {"\"Animate\"", "\"Animate\"", "\"WeightDraw\"", "null", "0"}},
      {"fxInterfaceBlockSet", {"\"Setup\"", "\"Setup\"", "\"WeightDraw\"", "null", "0"}},
  };
  expect_calls_begin(host.calls(), expected);
  // Other calls may follow the build, but none may create a control or place a block. With a start
  // position of 0, rfind can match only at the beginning, so it works as a prefix test for fxCC_.
  for (size_t i = expected.size(); i < host.calls().size(); ++i) {
    EXPECT_NE(host.calls()[i].function.rfind("fxCC_", 0), 0u) << host.calls()[i].text();
    EXPECT_NE(host.calls()[i].function, "fxInterfaceBlockSet") << host.calls()[i].text();
  }

  // The second set is complete and its controls belong to its blocks, with the same callbacks.
  const std::vector<tamrel_host::ControlRecord>& controls = host.controls();
  // Two builds of seven controls give 14, and each build makes six placements (two for each block
  // and two for WeightDraw), giving 12. The control count is asserted because the loop reads up to
  // controls[13].
  ASSERT_EQ(controls.size(), 14u);
  EXPECT_EQ(host.placements().size(), 12u);
  for (size_t i = 0; i < 7; ++i) {
    const tamrel_host::ControlRecord& first = controls[i];
    const tamrel_host::ControlRecord& second = controls[7 + i];
    EXPECT_EQ(second.label, kLabels[i]);
    EXPECT_EQ(first.label, kLabels[i]);
    EXPECT_EQ(second.block, i < 4 ? blocks[2].handle : blocks[3].handle) << kLabels[i];
    EXPECT_EQ(first.block, i < 4 ? blocks[0].handle : blocks[1].handle) << kLabels[i];
    EXPECT_NE(second.callback, nullptr);
    EXPECT_EQ(second.callback, first.callback) << kLabels[i];
    // Within the first set each callback is compared with all earlier ones, so no two controls
    // share one. As the second set has the same callbacks, it is covered too.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(controls[j].callback, first.callback) << kLabels[i];
  }
}

TEST_F(PanelTest, BuildWithAnotherSubCodeCreatesNothing) {
  const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
  ASSERT_NE(effect, nullptr);
  const size_t blocks = host.blocks().size();
  // The value with bit 32 set is 4294967297, whose low 32 bits are 1. It must create nothing, so
  // the plug-in has to compare the code in its full 64 bits instead of cutting it to an int first.
  for (int64_t code : {int64_t{0}, int64_t{2}, int64_t{3}, int64_t{1} | (int64_t{1} << 32), int64_t{-1}}) {
    host.clear_calls();
    // Straight to the callback: a host that does not filter by the declared mask.
    EXPECT_EQ(effect->callback(nullptr, carrier, MSG_INTERFACE, code), 0) << code;
    EXPECT_TRUE(host.calls().empty()) << code;
  }
  EXPECT_EQ(host.blocks().size(), blocks);
}

// ---- looks -------------------------------------------------------------------------------------

// A situation the user can bring the panel into, and how each control looks in it when the
// host refreshes the panel: "on" or "off" (greyed). "Weight name" shows the summary line and is
// never greyed or ungreyed.
struct Situation {
  const char* name;
  bool uses_dialog;  // reads a table through the open-file dialog
  std::function<void(tamrel_host::Host&, Handle mesh)> reach;
  // Every label except "Weight name" needs an entry in each situation: the test reads this map
  // with at(), which throws when a label is missing.
  std::map<std::string, std::string> looks;
  int32_t toggle;  // the value "Edit weightmap" shows
};

// GoogleTest finds this overload by the argument's type and prints the situation's name in place
// of the struct's raw bytes.
void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }

void read_table_through_dialog(tamrel_host::Host& host) {
  // The file holds a name, a count and then one weight per line: here Leg with two points, 0.25
  // and 0.75. It must be queued before the press, since the press is what opens the dialog that
  // takes it.
  host.queue_dialog_file(write_scratch("leg.wt", "Leg\n2\n0.25\n0.75\n"));
  ASSERT_EQ(host.press("Load from ASCII"), 0);
}

// The rows follow a few rules. "Refresh weight" needs a table, "Edit weightmap" an object and a
// table, and "Create weightmap" an object and no table, so it is on in one row only. Edit mode
// greys everything but its own toggle, and leaving it restores the looks of MapCreated. "Load from
// LWO" is off in every row.
const Situation kSituations[] = {
    {"NewRecord",
     false,
     [](tamrel_host::Host&, Handle) {},
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "off"},
      {"Obj", "on"},
      {"Edit weightmap", "off"},
      {"Create weightmap", "off"}},
     0},
    {"ObjectChosen",
     false,
     [](tamrel_host::Host& host, Handle mesh) { host.choose_object("Obj", mesh); },
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "off"},
      {"Obj", "on"},
      {"Edit weightmap", "off"},
      {"Create weightmap", "on"}},
     0},
    {"MapCreated",
     false,
     [](tamrel_host::Host& host, Handle mesh) {
       host.choose_object("Obj", mesh);
       host.press("Create weightmap");
     },
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "on"},
      {"Obj", "on"},
      {"Edit weightmap", "on"},
      {"Create weightmap", "off"}},
     0},
    {"Editing",
     false,
     [](tamrel_host::Host& host, Handle mesh) {
       host.choose_object("Obj", mesh);
       host.press("Create weightmap");
       host.set_toggle("Edit weightmap", true);
     },
     {{"Load from ASCII", "off"},
      {"Load from LWO", "off"},
      {"Refresh weight", "off"},
      {"Obj", "off"},
      {"Edit weightmap", "on"},
      {"Create weightmap", "off"}},
     1},
    {"EditingLeft",
     false,
     [](tamrel_host::Host& host, Handle mesh) {
       host.choose_object("Obj", mesh);
       host.press("Create weightmap");
       host.set_toggle("Edit weightmap", true);
       host.set_toggle("Edit weightmap", false);
     },
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "on"},
      {"Obj", "on"},
      {"Edit weightmap", "on"},
      {"Create weightmap", "off"}},
     0},
    {"TableRead",
     true,
     [](tamrel_host::Host& host, Handle) { read_table_through_dialog(host); },
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "on"},
      {"Obj", "on"},
      {"Edit weightmap", "off"},
      {"Create weightmap", "off"}},
     0},
    {"TableReadThenObjectChosen",
     true,
     [](tamrel_host::Host& host, Handle mesh) {
       read_table_through_dialog(host);
       // Choosing an object keeps the table that was read, so "Create weightmap" stays off. "Edit
       // weightmap" comes on even though the table has two points and the mesh has more: the
       // counts are compared when edit mode starts, not for the look.
       host.choose_object("Obj", mesh);
     },
     {{"Load from ASCII", "on"},
      {"Load from LWO", "off"},
      {"Refresh weight", "on"},
      {"Obj", "on"},
      {"Edit weightmap", "on"},
      {"Create weightmap", "off"}},
     0},
};

// PanelTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class PanelLookTest : public PanelTest, public ::testing::WithParamInterface<Situation> {};

TEST_P(PanelLookTest, EachControlLooksAsTheSituationSays) {
  const Situation& s = GetParam();
#if defined(_WIN32)
  // The skip returns from the test before reach runs, so no dialog is opened to wait for a user.
  if (s.uses_dialog) GTEST_SKIP() << "opens the system's open-file dialog";
#endif
  s.reach(host, mesh);
  for (const char* label : kLabels) {
    host.clear_calls();
    // The callback is called directly for one control with a freshly cleared log, so the calls
    // recorded are that control's alone and not those of a refresh of the whole panel.
    EXPECT_EQ(host.call_control(control(label), CON_EVENT_REFRESH, carrier), 0) << label;
    const std::vector<std::string> calls = functions(host.calls());
    if (std::strcmp(label, "Weight name") == 0) {
      EXPECT_EQ(calls, (std::vector<std::string>{"fxObjectGetTypeData", "fxConSetString"}));
      continue;
    }
    const std::string look = host.control(label)->enabled ? "on" : "off";
    EXPECT_EQ(look, s.looks.at(label)) << label;
    // The record is looked up first, the toggle then has its value set, and enabling or disabling
    // comes last. The final call is derived from the look just read, so a wrong look is reported
    // once, by the check above, and not again as a wrong call list.
    std::vector<std::string> want = {"fxObjectGetTypeData"};
    if (std::strcmp(label, "Edit weightmap") == 0) want.push_back("fxConSetInt");
    want.push_back(look == "on" ? "fxConEnable" : "fxConDisable");
    EXPECT_EQ(calls, want) << label;
  }
  EXPECT_EQ(host.control("Edit weightmap")->int_value, s.toggle);
}

INSTANTIATE_TEST_SUITE_P(Situations, PanelLookTest, ::testing::ValuesIn(kSituations),
                         [](const ::testing::TestParamInfo<Situation>& param) {
                           // Names the tests after the situations, as in .../MapCreated, where
                           // they would otherwise be numbered. GoogleTest needs these names to be
                           // unique and free of spaces and dashes.
                           return std::string(param.param.name);
                         });

struct SummaryCase {
  const char* weight_name;
  uint32_t pcount;
  int32_t filetype;
  const char* line;
};

TEST_F(PanelTest, SummaryLineShowsNameCountAndKind) {
  // Only kinds 1 and 2 have a word of their own; created maps (3) and unknown kinds (7) read NONE.
  // The count is printed as a signed number, so 4294967295 appears as -1. The last name has
  // exactly twenty characters and must come out whole.
  const SummaryCase cases[] = {
      {"", 0, 0, "WEIGHT:  POINTS: 0 FILE: NONE"},
      {"Arm", 3, 1, "WEIGHT: Arm POINTS: 3 FILE: ASCII"},
      {"Leg", 12, 2, "WEIGHT: Leg POINTS: 12 FILE: LWO"},
      {"made", 9, 3, "WEIGHT: made POINTS: 9 FILE: NONE"},
      {"odd", 1, 7, "WEIGHT: odd POINTS: 1 FILE: NONE"},
      {"twenty_characters_xy", 4294967295u, 1, "WEIGHT: twenty_characters_xy POINTS: -1 FILE: ASCII"},
  };
  for (const SummaryCase& c : cases) {
    std::snprintf(state->weight_name, sizeof state->weight_name, "%s", c.weight_name);
    state->pcount = c.pcount;
    state->filetype = c.filetype;
    host.clear_calls();
    EXPECT_EQ(host.call_control(control("Weight name"), CON_EVENT_REFRESH, carrier), 0);
    EXPECT_EQ(host.summary_line(), c.line);
    // Refreshing the line must not ask for another refresh, as a request made during a refresh
    // would call for the next one.
    EXPECT_EQ(refreshes(host.calls()).size(), 0u);
  }
  // The last case leaves a count of 4294967295 in a record for which no table was made. Both
  // fields are zeroed so that the clean-up after the test does not meet that count.
  state->pcount = 0;
  state->filetype = 0;
}

// ---- operating the controls -------------------------------------------------------------------

TEST_F(PanelTest, LoadFromLwoOnlyRequestsAnUpdate) {
  create_map();
  const WeightState before = *state;
  // The second argument operates the control although it is greyed, which this one is in every
  // situation.
  EXPECT_EQ(host.press("Load from LWO", true), 0);
  EXPECT_EQ(functions(event_calls()), (std::vector<std::string>{"fxObjectGetTypeData", "fxInterfaceUpdate"}));
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
  // This compares the record's own bytes, including the table pointer, so a table that was freed
  // and replaced elsewhere would show up as well as a changed field.
  EXPECT_EQ(std::memcmp(&before, state, sizeof before), 0);
  EXPECT_FALSE(host.control("Load from LWO")->enabled);  // and greyed again at the refresh
}

struct RefreshCase {
  int32_t filetype;
  int32_t result;
  bool update;
};

TEST_F(PanelTest, RefreshWeightByKind) {
  create_map();
  // The kind alone decides the outcome: 0 returns 1 and asks for an update, 2 returns 1 without
  // asking, and 3 and 5 return 0 and do nothing. Kind 1 is left out because it reads a file, which
  // the next test covers.
  const RefreshCase cases[] = {{0, 1, true}, {2, 1, false}, {3, 0, false}, {5, 0, false}};
  for (const RefreshCase& c : cases) {
    state->filetype = c.filetype;
    const WeightState before = *state;
    host.clear_calls();
    host.clear_messages();
    EXPECT_EQ(host.press("Refresh weight", true), c.result) << c.filetype;
    std::vector<std::string> want = {"fxObjectGetTypeData"};
    if (c.update) want.push_back("fxInterfaceUpdate");
    EXPECT_EQ(functions(event_calls()), want) << c.filetype;
    EXPECT_EQ(refreshes(host.calls()), c.update ? std::vector<int32_t>{REFRESH_INTERFACE} : std::vector<int32_t>{})
        << c.filetype;
    EXPECT_EQ(std::memcmp(&before, state, sizeof before), 0) << c.filetype;
    EXPECT_TRUE(host.messages().empty());
  }
}

TEST_F(PanelTest, RefreshWeightReadsTheFileAgain) {
  const std::string path = write_scratch("arm.wt", "Arm\n3\n0.1\n0.5\n1\n");
  // Writing the path and kind straight into the record stands in for an earlier load, so no dialog
  // is involved and the test also runs on Windows.
  std::snprintf(state->filename, sizeof state->filename, "%s", path.c_str());
  state->filetype = FILETYPE_ASCII;
  EXPECT_EQ(host.press("Refresh weight"), 0);
  ASSERT_NE(state->w_table, nullptr);
  EXPECT_EQ(state->pcount, 3u);
  EXPECT_FLOAT_EQ(state->w_table[1], 0.5f);
  EXPECT_EQ(state->filetype, FILETYPE_ASCII);
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
  // A name read from a file keeps its line end, which is why the summary breaks after Arm; a name
  // taken from an object has no such break.
  EXPECT_EQ(host.summary_line(), "WEIGHT: Arm\n POINTS: 3 FILE: ASCII");

  // A file that is gone leaves the weights as they were.
  std::remove(path.c_str());
  host.clear_calls();
  float* const table = state->w_table;
  // A failed read returns 1 and drops the kind to none but still asks for a refresh, so the panel
  // stops showing ASCII. The pointer is compared as well as the count, because the old table must
  // stay in place and not be freed before the file is known to open.
  EXPECT_EQ(host.press("Refresh weight"), 1);
  EXPECT_EQ(state->filetype, FILETYPE_NONE);
  EXPECT_EQ(state->w_table, table);
  EXPECT_EQ(state->pcount, 3u);
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
  EXPECT_EQ(host.summary_line(), "WEIGHT: Arm\n POINTS: 3 FILE: NONE");
}

TEST_F(PanelTest, WeightNameChangeDoesNothing) {
  create_map();
  const WeightState before = *state;
  EXPECT_EQ(host.call_control(control("Weight name"), CON_EVENT_CHANGED, carrier), 0);
  EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"});
  EXPECT_EQ(std::memcmp(&before, state, sizeof before), 0);
}

TEST_F(PanelTest, ChoosingTheSameObjectAgainDoesNothing) {
  create_map();
  EXPECT_EQ(host.choose_object("Obj", mesh), 0);
  // The exact list shows that the callback reads the chosen object, finds it equal to the one in
  // the record and stops there.
  EXPECT_EQ(functions(host.calls()), (std::vector<std::string>{"fxObjectGetTypeData", "fxConGetObj"}));
  EXPECT_TRUE(refreshes(host.calls()).empty());
}

TEST_F(PanelTest, ChoosingAnotherObjectEndsEditModeAndKeepsTheTable) {
  create_map();
  host.set_toggle("Edit weightmap", true);
  ASSERT_EQ(host.armatures().size(), 1u);
  float* const table = state->w_table;
  host.clear_calls();
  EXPECT_EQ(host.choose_object("Obj", carrier, true), 0);  // greyed in edit mode
  EXPECT_EQ(state->mesh_object, carrier);
  EXPECT_EQ(state->editing, 0);
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(state->w_table, table);
  // The count still belongs to mesh although carrier is now chosen; the table and the object may
  // disagree until edit mode is started.
  EXPECT_EQ(state->pcount, mesh_points);
  EXPECT_EQ(state->filetype, FILETYPE_CREATED);
  std::vector<std::string> own = functions(host.calls());
  // The host's refreshes add further calls after the callback's own, so only the first five are
  // compared. The min keeps a shorter log from being padded with empty names. Edit mode ends first
  // (armature deleted, first update), and the change of object then asks for the second update.
  own.resize(std::min<size_t>(own.size(), 5));
  EXPECT_EQ(own, (std::vector<std::string>{"fxObjectGetTypeData", "fxConGetObj", "fxArmatureDelete",
                                           "fxInterfaceUpdate", "fxInterfaceUpdate"}));
  EXPECT_EQ(refreshes(host.calls()), (std::vector<int32_t>{REFRESH_INTERFACE, REFRESH_INTERFACE}));
  EXPECT_TRUE(host.control("Edit weightmap")->enabled);
}

TEST_F(PanelTest, EditToggleStartsAndEndsEditMode) {
  create_map();
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  EXPECT_EQ(state->editing, 1);
  EXPECT_NE(state->e_armature, nullptr);
  EXPECT_EQ(refreshes(host.calls()),
            (std::vector<int32_t>{REFRESH_INTERFACE, REFRESH_INTERFACE}));  // edit_begin's, then the toggle's
  for (const char* label : {"Load from ASCII", "Load from LWO", "Refresh weight", "Obj", "Create weightmap"}) {
    EXPECT_FALSE(host.control(label)->enabled) << label;
  }
  EXPECT_TRUE(host.control("Edit weightmap")->enabled);
  EXPECT_EQ(host.control("Edit weightmap")->int_value, 1);

  host.clear_calls();
  EXPECT_EQ(host.set_toggle("Edit weightmap", false), 0);
  EXPECT_EQ(state->editing, 0);
  EXPECT_EQ(state->e_armature, nullptr);
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(refreshes(host.calls()),
            (std::vector<int32_t>{REFRESH_INTERFACE, REFRESH_INTERFACE}));  // edit_end's, then the toggle's
  EXPECT_TRUE(host.control("Obj")->enabled);
}

TEST_F(PanelTest, FailedEditStartKeepsTheToggleOnUntilSwitchedOff) {
  create_map();
  host.choose_object("Obj", carrier);  // fewer points than the table holds
  host.clear_messages();
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].text, "Weights pointcount is different from object's pointcount");
  // The flag is raised although no armature was made. The toggle therefore still shows on and
  // stays enabled, while the other controls are greyed as in real editing, and switching it off is
  // the way out.
  EXPECT_EQ(state->editing, 1);
  EXPECT_TRUE(host.armatures().empty());
  for (const char* label : {"Load from ASCII", "Load from LWO", "Refresh weight", "Obj"}) {
    EXPECT_FALSE(host.control(label)->enabled) << label;
  }
  EXPECT_EQ(host.control("Edit weightmap")->int_value, 1);
  EXPECT_TRUE(host.control("Edit weightmap")->enabled);

  EXPECT_EQ(host.set_toggle("Edit weightmap", false), 0);
  EXPECT_EQ(state->editing, 0);
  // "Load from LWO" is missing from this list because it stays greyed outside edit mode too.
  for (const char* label : {"Load from ASCII", "Refresh weight", "Obj"}) {
    EXPECT_TRUE(host.control(label)->enabled) << label;
  }
  EXPECT_EQ(host.control("Edit weightmap")->int_value, 0);
}

// The toggle can be operated while its look is out of date: a scene load clears the chosen object
// and asks for no refresh. Edit mode then starts only with an object and a table, and never twice.
TEST_F(PanelTest, ToggleStartsEditModeOnlyWithAnObjectAndATableAndOnce) {
  create_map();
  const std::string scene = scratch_path("toggle.scene");
  std::string error;
  ASSERT_TRUE(host.save_scene(scene, &error)) << error;
  ASSERT_TRUE(host.load_scene(scene, &error)) << error;
  ASSERT_NE(state->w_table, nullptr);
  ASSERT_EQ(state->mesh_object, nullptr);
  host.clear_calls();
  EXPECT_EQ(host.set_toggle("Edit weightmap", true, /*force=*/true), 0);
  // Neither the mesh's points nor an armature may be asked for: with no object chosen the attempt
  // has to stop before it touches either. The flag then stays 0, unlike after a count mismatch,
  // which leaves it at 1.
  for (const std::string& name : functions(host.calls())) {
    EXPECT_NE(name, "fxMeshNumPoints");
    EXPECT_NE(name, "fxArmatureCreate");
  }
  EXPECT_EQ(state->editing, 0);
  EXPECT_TRUE(host.armatures().empty());

  host.choose_object("Obj", mesh);
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  ASSERT_EQ(host.armatures().size(), 1u);
  const Handle armature = state->e_armature;
  EXPECT_EQ(host.set_toggle("Edit weightmap", true, /*force=*/true), 0);
  // Comparing with the earlier handle shows that the first armature was left alone; a count of one
  // would also fit an armature deleted and made again.
  EXPECT_EQ(host.armatures(), std::vector<Handle>{armature});
  EXPECT_EQ(state->editing, 1);
}

TEST_F(PanelTest, CreatedMapIsEmptyAndNamedAfterTheObject) {
  host.choose_object("Obj", mesh);
  // A leftover path is planted so that the check for an empty filename proves the creation cleared
  // it.
  std::snprintf(state->filename, sizeof state->filename, "%s", "/some/earlier.wt");
  host.clear_calls();
  EXPECT_EQ(host.press("Create weightmap"), 0);
  ASSERT_NE(state->w_table, nullptr);
  EXPECT_EQ(state->pcount, mesh_points);
  EXPECT_EQ(std::vector<float>(state->w_table, state->w_table + state->pcount), std::vector<float>(mesh_points, 0.0f));
  EXPECT_STREQ(state->weight_name, "mesh");
  EXPECT_STREQ(state->filename, "");
  EXPECT_EQ(state->filetype, FILETYPE_CREATED);
  EXPECT_EQ(state->editing, 0);
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
  const std::vector<HostCall> own = event_calls();
  // back() on an empty vector is undefined, so this has to be an ASSERT. The last call being the
  // refresh request shows that the map is complete before the panel is asked to redraw.
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back().text(), refresh_call(REFRESH_INTERFACE));
  EXPECT_EQ(host.summary_line(), "WEIGHT: mesh POINTS: " + std::to_string(mesh_points) + " FILE: NONE");
  // Created, so greyed from now on; "Refresh weight" enabled but pressing it does nothing.
  EXPECT_FALSE(host.control("Create weightmap")->enabled);
  EXPECT_TRUE(host.control("Refresh weight")->enabled);
  EXPECT_TRUE(host.control("Edit weightmap")->enabled);
}

TEST_F(PanelTest, CreatedMapOfALongNameKeepsTwentyCharacters) {
  Handle named = host.add_grid_object("an_object_with_a_rather_long_name", 2, 2, 1.0);
  host.choose_object("Obj", named);
  host.press("Create weightmap");
  EXPECT_STREQ(state->weight_name, "an_object_with_a_rat");
  // Only the start of the line is compared, which leaves the point count out of this test.
  EXPECT_EQ(host.summary_line().rfind("WEIGHT: an_object_with_a_rat POINTS: ", 0), 0u) << host.summary_line();
}

TEST_F(PanelTest, CreateOnAMeshWithoutPointsMakesNoTable) {
  Handle empty = host.add_object("empty", Mesh{});
  host.choose_object("Obj", empty);
  // The planted name shows that the creation gives up before it writes the name. It still returns
  // 0 and asks for one refresh, so a caller cannot tell from the result that no table was made.
  std::snprintf(state->weight_name, sizeof state->weight_name, "%s", "kept");
  host.clear_calls();
  EXPECT_EQ(host.press("Create weightmap"), 0);
  EXPECT_EQ(state->pcount, 0u);
  EXPECT_EQ(state->w_table, nullptr);
  EXPECT_STREQ(state->weight_name, "kept");
  EXPECT_EQ(state->filetype, FILETYPE_NONE);
  EXPECT_EQ(refreshes(host.calls()), std::vector<int32_t>{REFRESH_INTERFACE});
}

// Greyed while a table exists; a host that operates it anyway finds the table kept, even with
// another object chosen.
TEST_F(PanelTest, ForcedCreateKeepsTheTable) {
  create_map();
  // A new map is all zeros, so a surviving 0.75 proves that the table was not cleared in place,
  // which the pointer check alone would miss. With carrier chosen, a rebuilt map would also show
  // another name and count.
  state->w_table[0] = 0.75f;
  float* const table = state->w_table;
  host.choose_object("Obj", carrier);
  EXPECT_EQ(host.press("Create weightmap", true), 1);
  EXPECT_EQ(state->w_table, table);
  EXPECT_EQ(state->pcount, mesh_points);
  EXPECT_EQ(state->w_table[0], 0.75f);
  EXPECT_STREQ(state->weight_name, "mesh");
}

TEST_F(PanelTest, OtherEventsDoNothing) {
  create_map();
  const WeightState before = *state;
  for (const char* label : kLabels) {
    // The last two values have 0 and 1 in their low 32 bits, so an event cut to 32 bits would be
    // taken for one of those. The record is fetched before the event is examined, hence the single
    // call.
    for (int64_t event : {int64_t{2}, int64_t{-1}, int64_t{1} << 32, (int64_t{1} << 32) | 1}) {
      host.clear_calls();
      EXPECT_EQ(host.call_control(control(label), event, carrier), 0) << label << " " << event;
      EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"}) << label << " " << event;
    }
  }
  EXPECT_EQ(std::memcmp(&before, state, sizeof before), 0);
}

TEST_F(PanelTest, NoRecordGivesOneForEveryEvent) {
  for (const char* label : kLabels) {
    for (int64_t event : {CON_EVENT_CHANGED, CON_EVENT_REFRESH, int64_t{2}}) {
      host.clear_calls();
      // The mesh carries no effect and so has no record. The result is 1 even for event 2, which
      // gives 0 when a record exists, so the missing record is noticed before the event is looked
      // at.
      EXPECT_EQ(host.call_control(control(label), event, mesh), 1) << label << " " << event;
      EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxObjectGetTypeData"}) << label << " " << event;
    }
  }
}

}  // namespace
