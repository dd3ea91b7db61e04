// The plug-in frame: the exports, the argument tests of messiahEntry, the binding of every host
// function by name, the two module registrations and the routing of host messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/host_function_list.h"
#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "tamrel_host/host.h"

using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::HostCall;
using tamrel_host::Lookup;
using tamrel_host::MessageBox;
using tamrel_host::ModuleRecord;

namespace {

// One row of the binding order. The expected table and the host's lookup log are both brought into
// this form, so that they can be compared position by position.
struct BindingEntry {
  int32_t group;
  std::string name;
};

// The host's table of functions, in the order a plug-in binds them.
std::vector<BindingEntry> host_function_table() {
  // The rows are copied unsorted, because the tests compare by index and the missing-function
  // cases cut the table at the row that fails.
  std::vector<BindingEntry> rows;
  for (const ListedFunction& row : host_function_list()) rows.push_back({row.group, row.name});
  return rows;
}

// The calls other than the record fetch that every handler starts with.
std::vector<std::string> calls_beyond_type_data(const std::vector<HostCall>& calls) {
  // The record fetch is dropped by its exact name wherever it stands, so a handler that fetches
  // the record twice still counts as having done nothing else. The remaining calls keep their
  // order.
  std::vector<std::string> names;
  for (const HostCall& call : calls) {
    if (call.function != "fxObjectGetTypeData") names.push_back(call.text());
  }
  return names;
}

// A host with a fresh plug-in loaded, but messiahEntry not yet called.
class EntryTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls into a plug-in
  // that did not load.
  void SetUp() override { ASSERT_TRUE(load_plugin(host, false)); }
  void TearDown() override { expect_no_host_failures(host); }

  // The lookups made so far, as (group, name).
  std::vector<BindingEntry> looked_up() const {
    // Lookups are copied whether the host answered them or not; a test that cares must look at
    // `answered` itself.
    std::vector<BindingEntry> out;
    for (const Lookup& lookup : host.lookups()) out.push_back({lookup.group, lookup.name});
    return out;
  }

  // GoogleTest builds a new fixture for each test, so lookups, calls and modules start afresh
  // every time.
  Host host;
};

// The sizes are asserted first, so the loop cannot index past the end of the shorter list. A fatal
// failure here leaves only this function, and the calling test goes on with its next statement.
void expect_same_bindings(const std::vector<BindingEntry>& got, const std::vector<BindingEntry>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << "lookup " << i;
    EXPECT_EQ(got[i].group, want[i].group) << "lookup " << i << " (" << want[i].name << ")";
  }
}

}  // namespace

// The version is asked for before messiahEntry has bound any host function, so answering it must
// not need one; the empty call log shows that.
TEST_F(EntryTest, ApiVersionIsAnsweredBeforeAndAfterEntry) {
  EXPECT_EQ(host.call_api(), 0x103000);
  EXPECT_TRUE(host.calls().empty());
  ASSERT_EQ(host.call_entry(), 0);
  EXPECT_EQ(host.call_api(), 0x103000);
}

// The third and fourth argument words of messiahEntry with the status expected for them: 0 is
// success, 1 goes with a refused third word and 5 with a refused fourth.
struct EntryWordsCase {
  const char* what;
  uint32_t word3;
  uint32_t word4;
  int32_t status;
};

// The third word passes when one of bits 20 to 23 is set: 0x103000 & 0x00F00000 leaves 0x00100000,
// while ~0x00F00000 leaves 0. The rows for the fourth word agree with a test of its low four bits
// against 2: 0xFFFFFFF2 ends in 2 and passes, 0x20 ends in 0 and fails. With both words bad the
// status is 5, not 1, which fixes the order of the two tests.
const EntryWordsCase kEntryWords[] = {
    {"the words messiahAPI implies", 0x103000, 2, 0},
    {"only bit 20 of the third word", 0x00100000, 2, 0},
    {"bits 20 to 23 all set", 0x00F00000, 2, 0},
    {"only bit 23 of the third word", 0x00800000, 2, 0},
    {"fourth word with higher bits beside 2", 0x103000, 0xFFFFFFF2, 0},
    {"third word clear in bits 20 to 23 only", ~0x00F00000u, 2, 1},
    {"third word zero", 0, 2, 1},
    {"fourth word 3", 0x103000, 3, 5},
    {"fourth word 0x12 is fine, but 0x20 is not", 0x103000, 0x20, 5},
    {"both words fail: the fourth is tested first", 0, 0, 5},
    {"both words fail, fourth all ones", ~0x00F00000u, 0xFFFFFFFF, 5},
};

TEST(EntryWords, ArgumentWordsGiveTheirStatusAndLeaveTheBufferAloneOnFailure) {
  for (const EntryWordsCase& c : kEntryWords) {
    SCOPED_TRACE(c.what);
    Host host;  // a fresh plug-in and host for each case
    // EXPECT and not ASSERT, so that one failed load does not end the loop over the remaining
    // cases.
    EXPECT_TRUE(load_plugin(host, false));
    char buffer[256];
    // The filler is not zero, so that zeros written by the plug-in show as a change too.
    std::memset(buffer, 'x', sizeof buffer);

    EXPECT_EQ(host.call_entry(c.word3, c.word4, buffer), c.status);

    if (c.status != 0) {
      // Both strings are built with an explicit length, since a buffer full of 'x' has no
      // terminator. A refused entry must leave all 256 bytes alone and must not have reached the
      // binding or the registration.
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
      EXPECT_TRUE(host.lookups().empty());
      EXPECT_TRUE(host.calls().empty());
      EXPECT_TRUE(host.modules().empty());
    } else {
      EXPECT_STREQ(buffer, "Tamrel");
      EXPECT_EQ(host.modules().size(), 2u);
    }
    // This is a plain TEST without a fixture, so the check that EntryTest makes in TearDown has to
    // be made by hand for each host.
    expect_no_host_failures(host);
  }
}

TEST_F(EntryTest, NameBufferHoldsTheNameAndZerosUpToByte255) {
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(host.call_entry(0x103000, 2, buffer), 0);
  EXPECT_EQ(std::string(buffer, 6), "Tamrel");
  // The name takes bytes 0 to 5 and the zeros bytes 6 to 254, which is 6 + 249 = 255 bytes. Byte
  // 255 keeps its filler, so a plug-in that cleared the whole buffer would fail on the next line.
  EXPECT_EQ(std::string(buffer + 6, 249), std::string(249, '\0'));
  EXPECT_EQ(buffer[255], 'x') << "the plug-in writes only the first 255 bytes";
}

TEST_F(EntryTest, HostsOwnBufferHoldsTheName) {
  ASSERT_EQ(host.call_entry(), 0);
  EXPECT_STREQ(host.name_buffer(), "Tamrel");
}

TEST_F(EntryTest, EveryHostFunctionIsLookedUpOnceInTableOrderWithItsGroup) {
  const std::vector<BindingEntry> table = host_function_table();
  // The size of the list itself is pinned, because a row lost from both the list and the plug-in
  // would otherwise go unnoticed. Adding a host function means changing this number.
  ASSERT_EQ(table.size(), 669u);
  ASSERT_EQ(host.call_entry(), 0);
  // Equal length and equal rows together rule out a function looked up twice, left out or asked
  // for under another group.
  expect_same_bindings(looked_up(), table);
  for (const Lookup& lookup : host.lookups()) EXPECT_TRUE(lookup.answered) << lookup.name;
  EXPECT_TRUE(host.messages().empty());
}

// The report's title is the plug-in's name as copied from the name buffer.
struct MissingCase {
  const char* name;
};

// fxMessageSend is not among these cases: the report goes out through it, so its absence cannot be
// reported and has a test of its own below.
const MissingCase kMissing[] = {
    {"fxObjectSetParent"},  // first of the object group
    {"fxObjectGetPath"},    // middle of the object group
    {"fxObjectGetActiveCamera"},
    {"fxMessageProgress"},    // the message group's second member
    {"fxModuleRegister"},     // one the registration needs
    {"Angle"},                // a name without the fx prefix
    {"fxWeightToolSpotSet"},  // the very last
};

TEST(EntryBinding, MissingFunctionIsReportedOnceAndStopsTheBinding) {
  const std::vector<BindingEntry> table = host_function_table();
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.name);
    // A lambda, so that an ASSERT ends this case and not the table.
    [&] {
      Host host;
      EXPECT_TRUE(load_plugin(host, false));
      host.lack_function(c.name);

      EXPECT_EQ(host.call_entry(), 4);

      // The expected lookups run up to and including the missing name, because the host logs the
      // failed lookup as well. For the last row, fxWeightToolSpotSet, that is the whole table.
      std::vector<BindingEntry> expected;
      for (const BindingEntry& row : table) {
        expected.push_back(row);
        if (row.name == c.name) break;
      }
      std::vector<BindingEntry> got;
      for (const Lookup& lookup : host.lookups()) got.push_back({lookup.group, lookup.name});
      expect_same_bindings(got, expected);

      ASSERT_EQ(host.messages().size(), 1u);
      EXPECT_EQ(host.messages()[0].line(),
                message_line(nullptr, "Tamrel", 0x500, std::string(c.name) + " could not be found!", nullptr));
      EXPECT_TRUE(host.modules().empty());
      // The report is the only host call. Nothing is registered, although for the last case
      // fxModuleRegister has already been found by then.
      EXPECT_EQ(functions(host.calls()), std::vector<std::string>{"fxMessageSend"});
      // The name is copied before the binding starts, so it stays in the buffer even though the
      // entry fails with 4.
      EXPECT_STREQ(host.name_buffer(), "Tamrel");
      expect_no_host_failures(host);
    }();
  }
}

TEST_F(EntryTest, MissingMessageSendIsNotReportedAndNothingElseIsLookedUp) {
  host.lack_function("fxMessageSend");
  EXPECT_EQ(host.call_entry(), 4);
  // A single lookup also proves that fxMessageSend is bound first, which lets every later missing
  // name be reported.
  ASSERT_EQ(host.lookups().size(), 1u);
  EXPECT_EQ(host.lookups()[0].name, "fxMessageSend");
  EXPECT_EQ(host.lookups()[0].group, 0x200);
  EXPECT_TRUE(host.messages().empty());
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(host.modules().empty());
}

TEST_F(EntryTest, RegistersTheEffectModuleThenTheActionModule) {
  ASSERT_EQ(host.call_entry(), 0);
  // Each module is described, given its access masks and then registered. The effect has four
  // masks and the action two, so the two fxModuleRegister calls stand at indexes 5 and 9.
  const std::vector<std::string> expected = {
      "fxModuleDescription", "fxModuleAccess",      "fxModuleAccess", "fxModuleAccess", "fxModuleAccess",
      "fxModuleRegister",    "fxModuleDescription", "fxModuleAccess", "fxModuleAccess", "fxModuleRegister",
  };
  ASSERT_EQ(functions(host.calls()), expected);

  const std::vector<HostCall>& calls = host.calls();
  // Arguments by call index, as the log prints them in decimal. The empty rows are the two
  // registrations, which are checked argument by argument below, leaving out args[2].
  const std::vector<std::vector<std::string>> args = {
      {"\"Tamrel\"", "0"},      {"11", "6149", "0"},
      {"23", "1", "0"},         {"29", "1", "0"},
      {"10", "2097152", "0"},   {},
      {"\"tamrel drag\"", "0"}, {"30", "256", "0"},
      {"26", "-1", "0"},        {},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].empty()) {
      EXPECT_EQ(calls[i].args, args[i]) << calls[i].text();
    }
  }
  for (size_t i : {size_t{5}, size_t{9}}) {
    ASSERT_EQ(calls[i].args.size(), 4u) << calls[i].text();
  }
  EXPECT_EQ(calls[5].args[0], "3");
  EXPECT_EQ(calls[5].args[1], "\"Tamrel\"");
  EXPECT_EQ(calls[5].args[3], "4096");
  EXPECT_EQ(calls[9].args[0], "14");
  EXPECT_EQ(calls[9].args[1], "\"tamreldrag\"");
  EXPECT_EQ(calls[9].args[3], "1048576");

  ASSERT_EQ(host.modules().size(), 2u);
  const ModuleRecord& effect = host.modules()[0];
  EXPECT_EQ(effect.type, 3);
  EXPECT_EQ(effect.name, "Tamrel");
  EXPECT_EQ(effect.description, "Tamrel");
  EXPECT_EQ(effect.options, 0x1000);
  // The same masks as the host stored them by kind, now in hexadecimal: 6149 is 0x1805 and 2097152
  // is 0x200000. A map ignores the order of the calls, so only the argument table above holds that
  // order.
  EXPECT_EQ(effect.masks, (std::map<int32_t, int64_t>{{11, 0x1805}, {23, 1}, {29, 1}, {10, 0x200000}}));
  const ModuleRecord& action = host.modules()[1];
  EXPECT_EQ(action.type, 14);
  EXPECT_EQ(action.name, "tamreldrag");
  EXPECT_EQ(action.description, "tamrel drag");
  EXPECT_EQ(action.options, 0x100000);
  EXPECT_EQ(action.masks, (std::map<int32_t, int64_t>{{30, 0x100}, {26, -1}}));
  ASSERT_NE(effect.callback, nullptr);
  ASSERT_NE(action.callback, nullptr);
  // The routing cases below depend on this: the same kind and sub-code are sent to either callback
  // and get different treatment.
  EXPECT_NE(effect.callback, action.callback);
}

// ---- the second call of messiahEntry on the same instance -------------------------------------

TEST_F(PluginTest, SecondEntryLooksUpOnlyTheWeightToolAgain) {
  // The fixture's own entry has already filled the log, so only lookups from this index on belong
  // to the second call.
  const size_t before = host.lookups().size();
  ASSERT_EQ(host.call_entry(), 0);
  std::vector<std::string> names;
  for (size_t i = before; i < host.lookups().size(); ++i) {
    EXPECT_EQ(host.lookups()[i].group, 0x200000) << host.lookups()[i].name;
    names.push_back(host.lookups()[i].name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"fxWeightToolData", "fxWeightToolValue", "fxWeightToolValueSet",
                                             "fxWeightToolScan", "fxWeightToolPos", "fxWeightToolSpotSet"}));
  EXPECT_TRUE(host.messages().empty());
}

TEST_F(PluginTest, SecondEntryReportsAWeightToolFunctionGoneMissing) {
  // The function is taken away after the first entry has succeeded, so only the repeated weight
  // tool binding can notice it.
  host.lack_function("fxWeightToolPos");
  EXPECT_EQ(host.call_entry(), 4);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].title, "Tamrel");
  EXPECT_EQ(host.messages()[0].flags, 0x500);
  EXPECT_EQ(host.messages()[0].text, "fxWeightToolPos could not be found!");
  EXPECT_EQ(count_calls(host.calls(), "fxModuleRegister"), 0);
}

// ---- routing of host messages -----------------------------------------------------------------

namespace {

// Bit 32 of the 64-bit sub-code. 1 | kHigh is 0x100000001, whose low 32 bits are still 1, so a
// handler that compared only 32 bits would wrongly accept it.
constexpr int64_t kHigh = int64_t{1} << 32;

// Selects the assertions in the switch of the routing test. The answer is kept apart from it,
// because a call that does nothing may answer 0 or 1.
enum class Effect {
  Nothing,        // no host call beyond fetching the record
  BuildsPanel,    // the control panel is built, nothing else changes
  CreatesRecord,  // the record is created and the panel built
  ClearsRecord,   // the record is destroyed, no panel
  NoRecord,       // the destroy finds no record and says so, no panel
};

struct RouteCase {
  const char* what;
  bool action_module;  // which callback receives it
  int32_t kind;
  int64_t subcode;
  bool with_record;  // the object carries a record before the call
  Effect effect;
  int32_t answer;
};

// Neighbouring rows differ in one thing where possible, so a failure points at the test that went
// wrong. Weight tool sub-code 1 answers 1 when there are no weights, but the same with bit 32 set,
// or sent to the action callback, answers 0: the 1 shows that the handler was reached.
const RouteCase kRoutes[] = {
    {"create builds the record and the panel", false, 11, 1, false, Effect::CreatesRecord, 0},
    {"destroy acts in the state handler only", false, 11, 4, true, Effect::ClearsRecord, 0},
    {"destroy without a record still answers 0", false, 11, 4, false, Effect::NoRecord, 0},
    {"state sub-code 2", false, 11, 2, true, Effect::Nothing, 0},
    {"state create with upper bits", false, 11, 1 | kHigh, false, Effect::Nothing, 0},
    {"update with sub-code 1 builds the panel", false, 10, 1, true, Effect::BuildsPanel, 0},
    {"update display outside edit mode", false, 10, 0x200000, true, Effect::Nothing, 0},
    {"update with sub-code 2", false, 10, 2, true, Effect::Nothing, 0},
    {"update with 1 and upper bits", false, 10, 1 | kHigh, true, Effect::Nothing, 0},
    {"interface 1 builds the panel", false, 29, 1, true, Effect::BuildsPanel, 0},
    {"interface 1 without a record builds the panel", false, 29, 1, false, Effect::BuildsPanel, 0},
    {"interface 2", false, 29, 2, true, Effect::Nothing, 0},
    {"interface 1 with upper bits", false, 29, 1 | kHigh, true, Effect::Nothing, 0},
    {"weight tool 2", false, 23, 2, true, Effect::Nothing, 0},
    {"weight tool 1 with upper bits", false, 23, 1 | kHigh, true, Effect::Nothing, 0},
    {"weight tool 1 without weights", false, 23, 1, true, Effect::Nothing, 1},
    {"weight tool 1 without a record", false, 23, 1, false, Effect::Nothing, 1},
    {"effect answers 0 to action kinds", false, 26, 0x100, true, Effect::Nothing, 0},
    {"effect answers 0 to action init", false, 30, 0x100, true, Effect::Nothing, 0},
    {"effect answers 0 to unknown kinds", false, 12, 1, true, Effect::Nothing, 0},
    {"action callback: update", true, 10, 1, true, Effect::Nothing, 0},
    {"action callback: state create", true, 11, 1, false, Effect::Nothing, 0},
    {"action callback: weight tool", true, 23, 1, true, Effect::Nothing, 0},
    {"action callback: interface", true, 29, 1, true, Effect::Nothing, 0},
    {"action event other than drag and select", true, 26, 2, true, Effect::Nothing, 0},
    {"action drag with upper bits", true, 26, 0x100 | kHigh, true, Effect::Nothing, 0},
    {"action select with upper bits", true, 26, 0x1000 | kHigh, true, Effect::Nothing, 0},
    {"action init with upper bits", true, 30, 0x100 | kHigh, true, Effect::Nothing, 0},
    {"action init with another sub-code", true, 30, 0x200, true, Effect::Nothing, 0},
};

}  // namespace

TEST_F(PluginTest, MessagesReachTheHandlersTheirKindAndSubCodeSelect) {
  for (const RouteCase& c : kRoutes) {
    SCOPED_TRACE(c.what);
    // A lambda, so that an ASSERT ends this case and not the table.
    [&] {
      // All cases share one host, so the row's index goes into the name to keep the objects apart:
      // Route0, Route1 and so on.
      const Handle object = host.add_grid_object(std::string("Route") + std::to_string(&c - kRoutes), 2, 2, 1.0);
      if (c.with_record) {
        ASSERT_EQ(host.add_effect(object), 0);
      }
      // Taken after the effect may have been added, and null in the cases without a record.
      // Comparing with it later shows both that an existing record was kept and that none was
      // created.
      void* record_before = host.type_data(object);
      // Adding the effect makes calls and sends messages itself; they must be gone before the call
      // under test.
      host.clear_calls();
      host.clear_messages();

      const ModuleRecord* module = host.module(c.action_module ? "tamreldrag" : "Tamrel");
      ASSERT_NE(module, nullptr);
      EXPECT_EQ(module->callback(nullptr, object, c.kind, c.subcode), c.answer);

      const std::vector<HostCall>& calls = host.calls();
      switch (c.effect) {
        // Messages need no check of their own here, since sending one would show up as an
        // fxMessageSend call.
        case Effect::Nothing:
          EXPECT_EQ(calls_beyond_type_data(calls), std::vector<std::string>{});
          EXPECT_EQ(host.type_data(object), record_before);
          break;
        case Effect::BuildsPanel:
          // index_of gives -1 for a function that was not called, so 0 or more means the panel was
          // begun.
          EXPECT_GE(index_of(calls, "fxCC_Block"), 0);
          EXPECT_EQ(host.type_data(object), record_before);
          EXPECT_TRUE(host.messages().empty());
          break;
        case Effect::CreatesRecord:
          EXPECT_GE(index_of(calls, "fxCC_Block"), 0);
          EXPECT_NE(host.type_data(object), nullptr);
          ASSERT_EQ(host.messages().size(), 1u);
          EXPECT_EQ(host.messages()[0].text, "Tamrel initialized");
          break;
        case Effect::ClearsRecord:
          EXPECT_EQ(index_of(calls, "fxCC_Block"), -1);
          EXPECT_EQ(host.type_data(object), nullptr);
          ASSERT_EQ(host.messages().size(), 1u);
          EXPECT_EQ(host.messages()[0].text, "Tamrel state data cleared");
          break;
        case Effect::NoRecord:
          EXPECT_EQ(index_of(calls, "fxCC_Block"), -1);
          ASSERT_EQ(host.messages().size(), 1u);
          EXPECT_EQ(host.messages()[0].text, "Tamrel state data not found!!!");
          break;
      }
      // Work left pending by this case is run now, so that it does not fall into the calls of the
      // next one.
      host.run_pending_refresh();
    }();
  }
}

TEST_F(PluginTest, ActionInitAsksTheHostOnceForSubCode256) {
  const ModuleRecord* module = host.module("tamreldrag");
  ASSERT_NE(module, nullptr);
  // No object is passed, and the single logged call shows that the handler does not even fetch a
  // record.
  EXPECT_EQ(module->callback(nullptr, nullptr, 30, 0x100), 0);
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].function, "fxInitAction");
  EXPECT_EQ(host.calls()[0].args, std::vector<std::string>{"1"});
}

TEST_F(PluginTest, StateCreateRunsStateThenDisplayThenInterface) {
  const Handle object = host.add_grid_object("Chain", 2, 2, 1.0);
  const ModuleRecord* module = host.module("Tamrel");
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->callback(nullptr, object, 11, 1), 0);
  const std::vector<std::string> names = functions(host.calls());
  // Building the panel may go on after fxCC_Block, so the list has a least length and only its
  // first six names are fixed.
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(names[0], "fxObjectGetTypeData");  // no record there yet
  EXPECT_EQ(names[1], "fxObjectSetTypeData");
  EXPECT_EQ(names[2], "fxObjectGetTypeData");  // the record is there to be given back
  EXPECT_EQ(names[3], "fxMessageSend");
  EXPECT_EQ(names[4], "fxObjectGetTypeData");  // the display update looks and finds nothing to do
  EXPECT_EQ(names[5], "fxCC_Block");
  host.run_pending_refresh();
}
