// Edit mode: the armature with its handles and actions, its refusal, and its end.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/call_log.h"
#include "support/message_boxes.h"
#include "support/plugin_fixture.h"
#include "support/weight_record.h"
#include "weights/weight_state.h"

using tamrel_host::Handle;
using tamrel_host::HostCall;
using tamrel_host::Mesh;
using tamrel_host::Point;

namespace {

// Drives the "Edit weightmap" toggle through the host and checks two things after each start or
// end: the host calls that were logged and the fields of the plug-in's record. Every test calls
// prepare() first, which makes the objects and the map and then empties the log, so that log
// positions count from the step under test. A start that succeeds leaves an armature, a handle
// array and a value array in the record. A start that fails must leave all three null while
// editing stays 1.
std::vector<std::string> head(std::vector<std::string> all, size_t n) {
  if (all.size() > n) all.resize(n);
  return all;
}

// The effect's carrier and the edited mesh are two different objects, so a test can tell which of
// them the plug-in stored or asked about.
class EditArmatureTest : public PluginTest {
 protected:
  // The effect sits on `carrier`; the map is made for `mesh`, a row of `points` points.
  void prepare(int points) {
    carrier = host.add_grid_object("carrier", 2, 2, 1.0);
    Mesh row;
    for (int i = 0; i < points; ++i) row.add_point(Point{static_cast<double>(i), 0, 0});
    mesh = host.add_object("edited", std::move(row));
    host.add_effect(carrier);
    // The object is chosen before the button is pressed because the map is made for the chosen
    // mesh. Its point count then fixes how many weights the table has.
    host.choose_object("Obj", mesh);
    host.press("Create weightmap");
    state = weight_record(host, carrier);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->w_table, nullptr);
    // Tests index the log from 0 and expect exactly one message after a refusal, so nothing from
    // the set-up may remain in either list.
    host.clear_calls();
    host.clear_messages();
  }

  // The names of the armature's point handles, in creation order.
  std::vector<std::string> point_handle_names() const {
    std::vector<std::string> names;
    const tamrel_host::ArmatureRecord* record = host.armature(state->e_armature);
    if (record == nullptr) return names;
    for (Handle h : record->handles) {
      const std::optional<tamrel_host::HandleRecord> handle = host.handle(h);
      // rfind with position 0 matches at the start of the name and nowhere else, so it is a prefix
      // test. It leaves out the two control handles, whose names start with "TM_". Without an
      // armature the list is empty.
      if (handle && handle->name.rfind("MT_", 0) == 0) names.emplace_back(handle->name);
    }
    return names;
  }

  Handle carrier = nullptr;
  Handle mesh = nullptr;
  // Points at the plug-in's own record, not a copy. It is fetched once in prepare(), and the tests
  // read it again after each action to see what changed.
  WeightState* state = nullptr;
};

TEST_F(EditArmatureTest, BuildsTheArmatureInItsOrder) {
  prepare(3);
  // The toggle answers 0 for a refused start too, so success has to be read from the record, as
  // the next two checks do.
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  ASSERT_NE(state->e_armature, nullptr);
  ASSERT_NE(state->e_handle, nullptr);
  // The expected texts contain handles that the start itself creates, so they can be put together
  // only after the toggle has run.
  const std::string arm = handle_text(state->e_armature);
  const std::string radius = handle_text(state->radius_handle);
  const std::string falloff = handle_text(state->falloff_handle);
  // The interface's fixed words, as the call log writes them.
  const std::string control_type = ", " + std::to_string(CONTROL_HANDLE_POS_TYPE) + ", 0)";
  // Begins and ends with a comma and a space, so it fits between the handle and the module name of
  // an fxActionCreate call.
  const std::string drag_words = ", " + std::to_string(DRAG_ACTION_A) + ", " + std::to_string(DRAG_ACTION_B) + ", ";
  // Thirteen calls come before the first point handle: the armature, its data block, ten for the
  // radius and falloff controls, and the point count. The refusal tests below rely on these
  // positions, so a change of order here moves their indexes too.
  std::vector<std::string> expected = {
      "fxArmatureCreate(\"TM_edit_armature\", " + std::to_string(EDIT_ARMATURE_FLAGS) + ")",
      "fxDataCreate(" + arm + ", \"dataID\", 0, " + std::to_string(sizeof(void*)) + ")",
      "fxHandleCreate(\"TM_edit_radius\", " + arm + ", " + arm + ", 0)",
      "fxHandleCreate(\"TM_edit_falloff\", " + arm + ", " + arm + ", 0)",
      "fxHandlePosTypeSet(" + radius + control_type,
      "fxHandlePosTypeSet(" + falloff + control_type,
      "fxHandlePosSet(" + radius + ", (50, 50, 0), 0)",
      "fxHandlePosSet(" + falloff + ", (50, 100, 0), 0)",
      "fxHandleOptionsSet(" + radius + ", " + std::to_string(CONTROL_HANDLE_OPTIONS) + ", 0)",
      "fxHandleOptionsSet(" + falloff + ", " + std::to_string(CONTROL_HANDLE_OPTIONS) + ", 0)",
      "fxActionCreate(" + radius + drag_words + "\"tamreldrag\", 0)",
      "fxActionCreate(" + falloff + drag_words + "\"tamreldrag\", 0)",
      "fxMeshNumPoints(" + handle_text(mesh) + ", 3, 0)",
  };
  // Each point handle is created and given its icons and options before the next one is created,
  // which makes four calls a point.
  for (int i = 0; i < 3; ++i) {
    const std::string h = handle_text(state->e_handle[i]);
    expected.push_back("fxHandleCreate(\"MT_edit_handle_" + std::to_string(i) + "\", " + arm + ", " + arm + ", 0)");
    expected.push_back("fxHandleIconSet(" + h + ", 0, \"\", 0)");
    expected.push_back("fxHandleIconActiveSet(" + h + ", 0, \"\", 0)");
    expected.push_back("fxHandleOptionsSet(" + h + ", " + std::to_string(POINT_HANDLE_OPTIONS) + ", 0)");
  }
  // The drag actions follow in a pass of their own, after all the point handles exist.
  for (int i = 0; i < 3; ++i) {
    expected.push_back("fxActionCreate(" + handle_text(state->e_handle[i]) + drag_words + "\"tamreldrag\", 0)");
  }
  expected.push_back(refresh_call(REFRESH_INTERFACE));
  expected.push_back(refresh_call(REFRESH_INTERFACE));  // the toggle's own

  std::vector<std::string> got = texts(host.calls());
  // With 3 points the list has 13 + 12 + 3 + 2 = 30 entries, so the log needs at least 32.
  // Checking this first keeps the iterators below inside the log; calls after those 32 are not
  // compared.
  ASSERT_GE(got.size(), 2 + expected.size());
  // The toggle's two opening calls are matched by function name alone, and the full texts are
  // compared from index 2 on.
  EXPECT_EQ(host.calls()[0].function, "fxObjectGetTypeData");
  EXPECT_EQ(host.calls()[1].function, "fxConGetInt");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.begin() + 2 + static_cast<long>(expected.size())), expected);

  // The back-reference holds the carrier of the effect, not the edited mesh.
  const tamrel_host::ArmatureRecord* record = host.armature(state->e_armature);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->data.count("dataID"), 1u);
  const std::vector<unsigned char>& block = record->data.at("dataID");
  ASSERT_EQ(block.size(), sizeof(Handle));
  Handle stored = nullptr;
  // The block is raw bytes holding one handle, so it is copied out instead of being read through a
  // cast pointer.
  std::memcpy(&stored, block.data(), sizeof stored);
  EXPECT_EQ(stored, carrier);
  EXPECT_EQ(host.edit_armature_of(carrier), state->e_armature);

  EXPECT_EQ(state->editing, 1);
  EXPECT_EQ(state->active_handle, nullptr);
  // A start gives every point a value of 0, one entry for each of the 3 points.
  EXPECT_EQ(std::vector<double>(state->vrtx_value, state->vrtx_value + 3), std::vector<double>(3, 0.0));
  for (int i = 0; i < 3; ++i) {
    const std::optional<tamrel_host::HandleRecord> h = host.handle(state->e_handle[i]);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->action_count, 1u);
    const std::optional<tamrel_host::ActionRecord> action = host.action(h->first_action);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->module, "tamreldrag");
  }
}

TEST_F(EditArmatureTest, PointCountMismatchIsRefusedAndUndone) {
  prepare(4);
  // The map was made for 4 points and keeps that count, so growing the mesh to 5 makes the two
  // disagree when edit mode starts.
  host.resize_mesh(mesh, 5);
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  const std::vector<std::string> got = texts(host.calls());
  ASSERT_GE(got.size(), 18u);
  // Two opening calls and twelve for the armature and its controls come first, so fxMeshNumPoints
  // is at index 14. The four calls compared are 14 to 17, hence the minimum size of 18.
  const std::vector<std::string> tail(got.begin() + 14, got.begin() + 18);
  // The armature is written as the literal armature#1 because the record's field is already null
  // again by now.
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "fxMeshNumPoints(" + handle_text(mesh) + ", 5, 0)", "fxArmatureDelete(armature#1, 0)",
                      "fxMessageSend(null, \"Error\", 1280, \"Weights pointcount is different from object's "
                      "pointcount\", \"Error\")",
                      refresh_call(REFRESH_INTERFACE),  // the toggle's; the refusal asks for none
                  }));
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].line(),
            message_line(nullptr, "Error", 1280, "Weights pointcount is different from object's pointcount", "Error"));
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(state->e_armature, nullptr);
  EXPECT_EQ(state->e_handle, nullptr);
  EXPECT_EQ(state->vrtx_value, nullptr);
  // The refusal undoes the armature but not the toggle, which the user still sees as on.
  EXPECT_EQ(state->editing, 1);

  // Switching off again only clears edit mode and asks for the refresh.
  host.clear_calls();
  EXPECT_EQ(host.set_toggle("Edit weightmap", false), 0);
  EXPECT_EQ(head(functions(host.calls()), 4),
            (std::vector<std::string>{"fxObjectGetTypeData", "fxConGetInt", "fxInterfaceUpdate", "fxInterfaceUpdate"}));
  EXPECT_EQ(state->editing, 0);
}

TEST_F(EditArmatureTest, MissingDataBlockIsReportedAndUndone) {
  prepare(3);
  host.fail_call("fxDataCreate");
  EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
  host.clear_call_failures();
  const std::vector<std::string> got = texts(host.calls());
  ASSERT_GE(got.size(), 7u);
  // The data block is the second thing asked for, so its failure is followed directly by the
  // delete: no handle has been created yet.
  const std::vector<std::string> start(got.begin() + 2, got.begin() + 7);
  // The log writes a line break as a backslash and an n, while the message checked further down
  // holds the real line breaks.
  EXPECT_EQ(start, (std::vector<std::string>{
                       "fxArmatureCreate(\"TM_edit_armature\", 3145728)",
                       "fxDataCreate(armature#1, \"dataID\", 0, " + std::to_string(sizeof(Handle)) + ")",
                       "fxArmatureDelete(armature#1, 0)",
                       "fxMessageSend(null, \"Error\", 1088, \"FAILED! \\ntoolID = fxDataCreate( state->e_armature, "
                       "global_key, TOOL_ID, sizeof(FXtool))\\n FAILED!\", \"Error\")",
                       refresh_call(REFRESH_INTERFACE),  // the toggle's
                   }));
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].text,
            "FAILED! \ntoolID = fxDataCreate( state->e_armature, global_key, TOOL_ID, sizeof(FXtool))\n FAILED!");
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(state->e_armature, nullptr);
  EXPECT_EQ(state->e_handle, nullptr);
  EXPECT_EQ(state->vrtx_value, nullptr);
  EXPECT_EQ(state->editing, 1);
}

TEST_F(EditArmatureTest, OffAndOnAgainBuildsAFreshArmature) {
  prepare(3);
  host.set_toggle("Edit weightmap", true);
  const Handle first = state->e_armature;
  // The pick sets the active handle and the drag changes the radius, so the restart can show that
  // the first is reset and the second is kept.
  host.pick(state->e_handle[1]);
  host.drag(state->radius_handle, 10, 0);
  ASSERT_NE(state->active_handle, nullptr);
  host.set_toggle("Edit weightmap", false);
  EXPECT_TRUE(host.armatures().empty());
  EXPECT_EQ(host.armature(first), nullptr);

  host.set_toggle("Edit weightmap", true);
  ASSERT_NE(state->e_armature, nullptr);
  // The new armature must have a handle of its own, so that a stale copy of the old one cannot
  // pass for it.
  EXPECT_NE(state->e_armature, first);
  EXPECT_EQ(host.armatures(), std::vector<Handle>{state->e_armature});
  EXPECT_EQ(point_handle_names(),
            (std::vector<std::string>{"MT_edit_handle_0", "MT_edit_handle_1", "MT_edit_handle_2"}));
  EXPECT_EQ(host.handle(state->radius_handle)->name, "TM_edit_radius");
  EXPECT_EQ(state->active_handle, nullptr);
  EXPECT_EQ(std::vector<double>(state->vrtx_value, state->vrtx_value + 3), std::vector<double>(3, 0.0));
  EXPECT_NEAR(state->radius, 0.501, 1e-12);  // the brush is kept across edit sessions
}

TEST_F(EditArmatureTest, EndingTwiceDeletesOnce) {
  prepare(2);
  host.set_toggle("Edit weightmap", true);
  host.set_toggle("Edit weightmap", false);
  host.clear_calls();
  // Another object in the popup ends edit mode again: nothing left to delete.
  host.choose_object("Obj", carrier);
  EXPECT_EQ(head(functions(host.calls()), 4),
            (std::vector<std::string>{"fxObjectGetTypeData", "fxConGetObj", "fxInterfaceUpdate", "fxInterfaceUpdate"}));
  EXPECT_EQ(state->editing, 0);
  EXPECT_EQ(state->e_handle, nullptr);
  EXPECT_EQ(state->vrtx_value, nullptr);
}

}  // namespace

// The host may answer none for the armature or any of its handles: the start fails as it does
// without the data block, and nothing it made is left or handed back to the host.
TEST_F(EditArmatureTest, ArmatureOrHandleRefusedFailsTheStart) {
  struct Case {
    const char* what;
    const char* function;
    uint64_t occurrence;  // counted from the last call before the start
  };
  // Handles are created in the order radius, falloff, points. With prepare(3) the points are
  // therefore creations 3 to 5, and the last row must change if that count does.
  const Case cases[] = {
      {"the armature", "fxArmatureCreate", 1},        {"the radius handle", "fxHandleCreate", 1},
      {"the falloff handle", "fxHandleCreate", 2},    {"the first point handle", "fxHandleCreate", 3},
      {"the last point handle", "fxHandleCreate", 5},
  };
  prepare(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A lambda, so that an ASSERT ends this case and not the table.
    [&] {
      // The case before left editing at 1, so the toggle goes off first to make the next one a
      // real start.
      host.set_toggle("Edit weightmap", false);
      host.clear_messages();
      const auto counts = host.call_counts();
      const auto made = counts.find(c.function);
      // fail_call counts from the beginning, not from this case, so the calls already made are
      // added. With 3 handles created earlier, occurrence 2 means the fifth call. A function
      // missing from the map has not been called yet and counts as 0.
      host.fail_call(c.function, (made == counts.end() ? 0 : made->second) + c.occurrence);
      EXPECT_EQ(host.set_toggle("Edit weightmap", true), 0);
      host.clear_call_failures();
      ASSERT_EQ(host.messages().size(), 1u);
      EXPECT_EQ(host.messages()[0].text,
                "FAILED! \ntoolID = fxDataCreate( state->e_armature, global_key, TOOL_ID, sizeof(FXtool))\n FAILED!");
      EXPECT_EQ(host.messages()[0].flags, 1088);
      EXPECT_TRUE(host.armatures().empty());
      EXPECT_EQ(state->e_armature, nullptr);
      EXPECT_EQ(state->e_handle, nullptr);
      EXPECT_EQ(state->vrtx_value, nullptr);
      EXPECT_EQ(state->editing, 1);
    }();
  }
  // The host gives what it was asked for again: edit mode starts.
  host.set_toggle("Edit weightmap", false);
  host.set_toggle("Edit weightmap", true);
  // One armature, although five starts failed before it: none of them left anything behind.
  EXPECT_EQ(host.armatures().size(), 1u);
  EXPECT_EQ(point_handle_names().size(), 3u);
}
