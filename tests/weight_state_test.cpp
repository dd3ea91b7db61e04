// The per-object record: created and destroyed by the host's state messages, with the reports
// of both; edit mode ends before the record goes.
#include "weights/weight_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "tamrel_host/host.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::MessageBox;

namespace {

class WeightStateTest : public PluginTest {
 protected:
  WeightState* state(Handle object) { return weight_record(host, object); }

  // The carrier with its record in edit mode on a 3 x 3 grid.
  Handle carrier_in_edit_mode() {
    const Handle carrier = host.add_grid_object("Carrier", 3, 3, 1.0);
    const Handle mesh = host.add_grid_object("Mesh", 3, 3, 1.0);
    EXPECT_EQ(host.add_effect(carrier), 0);
    host.choose_object("Obj", mesh);
    host.press("Create weightmap");
    host.set_toggle("Edit weightmap", true);
    EXPECT_EQ(state(carrier)->editing, 1);
    EXPECT_NE(state(carrier)->e_armature, nullptr);
    EXPECT_EQ(host.armatures().size(), 1u);
    return carrier;
  }
};

}  // namespace

TEST_F(WeightStateTest, CreateGivesANewRecordWithTheBrushAtItsDefaults) {
  const Handle object = host.add_grid_object("Grid", 2, 2, 1.0);
  EXPECT_EQ(host.add_effect(object), 0);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].line(), message_line(object, "Tamrel.mp", 64, "Tamrel initialized", nullptr));

  const WeightState* s = state(object);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w_table, nullptr);
  for (char c : s->weight_name) EXPECT_EQ(c, '\0');
  for (char c : s->filename) EXPECT_EQ(c, '\0');
  EXPECT_EQ(s->filetype, 0);
  EXPECT_EQ(s->pcount, 0u);
  EXPECT_EQ(s->mesh_object, nullptr);
  EXPECT_EQ(s->editing, 0);
  EXPECT_EQ(s->e_armature, nullptr);
  EXPECT_EQ(s->e_handle, nullptr);
  EXPECT_EQ(s->vrtx_value, nullptr);
  EXPECT_EQ(s->radius, 0.5);
  EXPECT_EQ(s->falloff, 0.5);
  EXPECT_EQ(s->brush_mode, 0);
  EXPECT_EQ(s->loop_index, 0);
  EXPECT_EQ(s->radius_handle, nullptr);
  EXPECT_EQ(s->falloff_handle, nullptr);
  EXPECT_EQ(s->active_handle, nullptr);
}

TEST_F(WeightStateTest, DestroyClearsTheRecordAndReportsIt) {
  const Handle object = host.add_grid_object("Grid", 2, 2, 1.0);
  ASSERT_EQ(host.add_effect(object), 0);
  host.clear_messages();
  host.clear_calls();

  EXPECT_EQ(host.remove_effect(object), 0);
  EXPECT_EQ(host.type_data(object), nullptr);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].line(), message_line(object, "Tamrel.mp", 64, "Tamrel state data cleared", nullptr));

  // Not in edit mode: nothing to delete, but the refresh is still asked for before the record goes.
  EXPECT_EQ(index_of(host.calls(), "fxArmatureDelete"), -1);
  const int refresh = index_of(host.calls(), "fxInterfaceUpdate");
  const int cleared = index_of(host.calls(), "fxObjectSetTypeData");
  ASSERT_GE(refresh, 0);
  ASSERT_GE(cleared, 0);
  EXPECT_LT(refresh, cleared);
  EXPECT_EQ(host.calls()[static_cast<size_t>(cleared)].args.size(), 3u);
}

TEST_F(WeightStateTest, DestroyOfARecordWithATableFreesIt) {
  // The table goes with the record; the sanitizer build catches a leak or a double free.
  const Handle carrier = host.add_grid_object("Carrier", 3, 3, 1.0);
  const Handle mesh = host.add_grid_object("Mesh", 3, 3, 1.0);
  ASSERT_EQ(host.add_effect(carrier), 0);
  host.choose_object("Obj", mesh);
  host.press("Create weightmap");
  ASSERT_NE(state(carrier)->w_table, nullptr);
  EXPECT_EQ(host.remove_effect(carrier), 0);
  EXPECT_EQ(host.type_data(carrier), nullptr);
}

TEST_F(WeightStateTest, DestroyWithoutARecordReportsAnError) {
  const Handle object = host.add_grid_object("Bare", 2, 2, 1.0);
  const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->callback(nullptr, object, MSG_STATE, STATE_DESTROY), 0);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].line(), message_line(object, "Error", 256, "Tamrel state data not found!!!", "Error"));
  EXPECT_EQ(index_of(host.calls(), "fxObjectSetTypeData"), -1);
  EXPECT_EQ(host.type_data(object), nullptr);
}

TEST_F(WeightStateTest, DestroyInEditModeDeletesTheArmatureBeforeTheRecordGoes) {
  const Handle carrier = carrier_in_edit_mode();
  host.clear_calls();
  host.clear_messages();

  EXPECT_EQ(host.remove_effect(carrier), 0);
  const int deleted = index_of(host.calls(), "fxArmatureDelete");
  const int cleared = index_of(host.calls(), "fxObjectSetTypeData");
  ASSERT_GE(deleted, 0);
  ASSERT_GE(cleared, 0);
  EXPECT_LT(deleted, cleared);
  EXPECT_EQ(index_of(host.calls(), "fxArmatureDelete", static_cast<size_t>(deleted) + 1), -1) << "deleted once";
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(host.type_data(carrier), nullptr);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].text, "Tamrel state data cleared");
}

TEST_F(WeightStateTest, OtherStateSubCodesChangeNothing) {
  const Handle carrier = carrier_in_edit_mode();
  const Handle bare = host.add_grid_object("Bare", 2, 2, 1.0);
  unsigned char before[sizeof(WeightState)];
  std::memcpy(before, state(carrier), sizeof before);
  const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
  ASSERT_NE(effect, nullptr);

  for (int64_t subcode : {int64_t{2}, int64_t{8}, int64_t{1} | (int64_t{1} << 32), int64_t{4} | (int64_t{1} << 32),
                          int64_t{0x800} | (int64_t{1} << 40), int64_t{0x1000} | (int64_t{1} << 63)}) {
    SCOPED_TRACE(subcode);
    host.clear_calls();
    host.clear_messages();
    EXPECT_EQ(effect->callback(nullptr, carrier, MSG_STATE, subcode), 0);
    EXPECT_EQ(effect->callback(nullptr, bare, MSG_STATE, subcode), 0);
    EXPECT_EQ(std::memcmp(state(carrier), before, sizeof before), 0);
    EXPECT_EQ(host.type_data(bare), nullptr);
    EXPECT_TRUE(host.messages().empty());
    for (const HostCall& call : host.calls()) EXPECT_EQ(call.function, "fxObjectGetTypeData") << call.text();
  }
  EXPECT_EQ(host.armatures().size(), 1u);
}

// A host that sends the create again for an object whose record is there: the record, its map
// and its edit armature stay as they are, and no second record is made (the sanitizer build
// catches the one that would leak).
TEST_F(WeightStateTest, CreateAgainKeepsTheRecordThere) {
  const Handle carrier = carrier_in_edit_mode();
  WeightState* const record = state(carrier);
  record->w_table[4] = 0.75f;
  const float* const table = record->w_table;
  const Handle armature = record->e_armature;
  unsigned char before[sizeof(WeightState)];
  std::memcpy(before, record, sizeof before);
  host.clear_messages();

  EXPECT_EQ(host.send_effect(nullptr, carrier, MSG_STATE, STATE_CREATE), std::optional<int32_t>(0));

  EXPECT_EQ(state(carrier), record);
  EXPECT_EQ(std::memcmp(record, before, sizeof before), 0);
  EXPECT_EQ(record->w_table, table);
  EXPECT_EQ(record->w_table[4], 0.75f);
  EXPECT_EQ(host.armatures(), std::vector<Handle>{armature});
  EXPECT_TRUE(host.messages().empty());
  EXPECT_EQ(host.remove_effect(carrier), 0);
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(host.type_data(carrier), nullptr);
}

// The host's answers to the type-data calls are not read, so the record is given back to see
// whether the host keeps it. A record the host does not keep is freed at once (the sanitizer
// build catches a leak); one it still gives back after it was cleared stays until the host lets
// go of it (a double free or a use after free otherwise).
TEST_F(WeightStateTest, RecordTheHostDoesNotKeepOrStillHoldsIsNotLost) {
  struct Case {
    const char* what;
    const char* function;
    bool on_create;  // the call fails while the record is made, else while it goes
    int occurrence;  // of the function's calls while the record is made: the one that fails
  };
  // The create asks for the type data first, to find a record already there, then reads the new
  // one back.
  const Case cases[] = {
      {"not kept", "fxObjectSetTypeData", true, 1},
      {"not given back", "fxObjectGetTypeData", true, 2},
      {"not let go", "fxObjectSetTypeData", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Handle object = host.add_grid_object(std::string("Object ") + c.what, 2, 2, 1.0);
    host.clear_messages();
    if (c.on_create) {
      const auto counts = host.call_counts();
      const auto made = counts.find(c.function);
      host.fail_call(c.function, (made == counts.end() ? 0 : made->second) + c.occurrence);
      host.add_effect(object);
      host.clear_call_failures();
      EXPECT_EQ(host.type_data(object), nullptr);
      EXPECT_FALSE(host.messages().empty());
      if (host.messages().empty()) continue;  // the next case still runs
      EXPECT_EQ(host.messages()[0].line(),
                message_line(object, "Tamrel.mp", 256, "Tamrel - Allocation Failure", nullptr));
      host.remove_effect(object);
      EXPECT_EQ(host.messages().back().text, "Tamrel state data not found!!!");
    } else {
      EXPECT_EQ(host.add_effect(object), 0);
      WeightState* record = state(object);
      if (record == nullptr) continue;
      host.fail_call(c.function);
      host.remove_effect(object);
      host.clear_call_failures();
      EXPECT_EQ(host.type_data(object), record);
      EXPECT_EQ(record->w_table, nullptr);
      // The host's next destroy frees it.
      const tamrel_host::ModuleRecord* effect = host.module("Tamrel");
      EXPECT_NE(effect, nullptr);
      if (effect == nullptr) continue;
      EXPECT_EQ(effect->callback(nullptr, object, MSG_STATE, STATE_DESTROY), 0);
      EXPECT_EQ(host.type_data(object), nullptr);
    }
  }
}
