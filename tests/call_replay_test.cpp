// The host calls of a plug-in call made again in its place: a host in the same state makes the
// same calls with the same arguments and answers the same, and no plug-in code runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/scratch_path.h"
#include "support/weight_record.h"
#include "tamrel_host/call_capture.h"
#include "tamrel_host/host.h"

using tamrel_host::CallCapture;
using tamrel_host::Handle;
using tamrel_host::Host;

namespace {

// A host with the plug-in initialised and a grid carrying the effect with a created map.
std::unique_ptr<Host> host_with_map() {
  auto host = std::make_unique<Host>();
  std::string error;
  EXPECT_TRUE(host->load(TAMREL_TEST_PLUGIN, &error)) << error;
  EXPECT_EQ(host->initialise(), 0);
  const Handle grid = host->add_grid_object("Grid", 30, 20, 0.5);
  host->add_effect(grid);
  host->choose_object("Obj", grid);
  host->press("Create weightmap");
  return host;
}

struct ReplayCase {
  const char* name;
  std::function<void(Host&)> ready;  // after the map
  std::function<void(Host&, const std::string& scene)> act;
};

void edit_on(Host& host) { host.set_toggle("Edit weightmap", true); }

TEST(CallReplayTest, MakesTheActionsCallsWithoutThePlugin) {
  const ReplayCase cases[] = {
      {"edit mode on", [](Host&) {}, [](Host& host, const std::string&) { edit_on(host); }},
      {"a display update", edit_on,
       [](Host& host, const std::string&) {
         host.send_effect(nullptr, host.find_object("Grid"), MSG_UPDATE, UPDATE_DISPLAY);
       }},
      // A pick and a paint drag: the mesh's points read, handles recoloured and moved.
      {"a pick and a drag", edit_on,
       [](Host& host, const std::string&) {
         const Handle point = host.handle_named(host.armatures().front(), "MT_edit_handle_45");
         host.pick(point);
         host.drag(point, 25, 0);
       }},
      // The objects, STATE_CREATE (the panel built, with the plug-in's callbacks) and STATE_LOAD.
      {"a scene load", [](Host&) {},
       [](Host& host, const std::string& scene) {
         std::string error;
         EXPECT_TRUE(host.load_scene(scene, &error)) << error;
       }},
  };
  const std::string scene = scratch_path("replay.scene");
  {
    std::unique_ptr<Host> host = host_with_map();
    std::string error;
    ASSERT_TRUE(host->save_scene(scene, &error)) << error;
  }
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool loads = std::string(c.name) == "a scene load";
    // A scene is loaded into a host with the plug-in alone.
    const auto ready = [&] {
      std::unique_ptr<Host> host;
      if (loads) {
        host = std::make_unique<Host>();
        std::string error;
        EXPECT_TRUE(host->load(TAMREL_TEST_PLUGIN, &error)) << error;
        EXPECT_EQ(host->initialise(), 0);
      } else {
        host = host_with_map();
        c.ready(*host);
      }
      EXPECT_EQ(host->failures(), std::vector<std::string>());
      return host;
    };
    CallCapture action, replay;
    {
      std::unique_ptr<Host> host = ready();
      host->capture_calls(&action);
      c.act(*host, scene);
      host->capture_calls(nullptr);
    }
    ASSERT_GT(action.size(), 0u);
    EXPECT_EQ(action.why_not_replayable(), "");
    std::unique_ptr<Host> host = ready();
    const std::vector<Handle> armatures_before = host->armatures();
    host->replay_plugin_calls(&action);
    host->capture_calls(&replay);
    c.act(*host, scene);
    host->capture_calls(nullptr);
    EXPECT_EQ(host->replay_problem(), "");
    EXPECT_EQ(host->failures(), std::vector<std::string>());
    ASSERT_EQ(replay.size(), action.size());
    EXPECT_EQ(replay.plugin_calls(), action.plugin_calls());
    size_t differing = 0;
    for (size_t i = 0; i < action.size() && differing < 5; ++i) {
      if (replay.line(i) == action.line(i)) continue;
      ADD_FAILURE() << "call " << i + 1 << ": the action made " << action.line(i) << ", the replay " << replay.line(i);
      ++differing;
    }
    // The host's model changed as the plug-in's calls change it, and the plug-in knows nothing of
    // it: its record of the grid is the one it had before.
    if (std::string(c.name) == "edit mode on") {
      EXPECT_EQ(host->armatures().size(), armatures_before.size() + 1);
      const WeightState* record = weight_record(*host, host->find_object("Grid"));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->e_handle, nullptr);
    }
    // The plug-in frees its own record of the grid when the host ends. The loaded object's
    // record is none of the plug-in's (the replay set it): the replay stays on to the end.
    if (!loads) host->replay_plugin_calls(nullptr);
  }
}

// A call whose text the record cuts cannot be made again as it was: the replay says so and
// makes nothing.
TEST(CallReplayTest, RefusesACutText) {
  std::unique_ptr<Host> host = host_with_map();
  CallCapture calls;
  host->capture_calls(&calls);
  const auto rename = reinterpret_cast<fxHandleRename_fn>(host->lookup_function("fxHandleRename"));
  rename(nullptr, "short", 0);
  rename(nullptr, std::string(300, 'x').c_str(), 0);
  host->capture_calls(nullptr);
  host->clear_failures();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.why_not_replayable(), "call 2 (fxHandleRename) passed a text longer than a call's record keeps");
  host->replay_plugin_calls(&calls);
  EXPECT_EQ(host->replay_problem(), calls.why_not_replayable());
  host->replay_plugin_calls(nullptr);
  EXPECT_EQ(host->replay_problem(), calls.why_not_replayable());
}

}  // namespace
