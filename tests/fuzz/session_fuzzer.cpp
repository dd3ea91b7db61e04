// Random sessions of user actions on small random meshes: the effect added and removed, the
// panel and each of its controls, picks and drags with random offsets, scene save and load, the
// weight tool, points moved and meshes shrunk. The records' invariants are checked after every
// step, and the host must never see a dead or foreign handle.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/scratch_file.h"

namespace {

using tamrel_fuzz::Choices;
using tamrel_host::Handle;

const char* const kButtons[] = {"Load from ASCII", "Load from LWO", "Refresh weight", "Create weightmap"};

struct Session {
  tamrel_fuzz::World world;
  std::vector<std::string> files;  // weight tables offered in the open-file dialog
  std::string scene;

  Handle object(Choices& in) {
    const std::vector<Handle> all = world.host.objects();
    return all.empty() ? nullptr : all[in.below(static_cast<uint32_t>(all.size()))];
  }

  // A live handle of a live armature, or none.
  Handle live_handle(Choices& in) {
    std::vector<Handle> all;
    for (Handle a : world.host.armatures()) {
      const tamrel_host::ArmatureRecord* r = world.host.armature(a);
      if (r != nullptr) all.insert(all.end(), r->handles.begin(), r->handles.end());
    }
    if (all.empty()) return nullptr;
    // Mostly the radius, falloff and first handles, which the brush is about.
    const uint32_t pick = in.byte() < 128 ? in.below(3) : in.below(static_cast<uint32_t>(all.size()));
    return all[pick % all.size()];
  }

  // Whether the user can operate the control now: the host brings its look up to date first,
  // as it does whenever it shows the panel.
  bool usable(const char* label) {
    const tamrel_host::ControlRecord* c = world.host.control(label);
    if (c == nullptr || world.host.panel_object() == nullptr) return false;
    world.host.call_control(c->handle, CON_EVENT_REFRESH, world.host.panel_object());
    c = world.host.control(label);
    return c != nullptr && c->enabled;
  }

  // One user action; gives its name for the reports.
  const char* step(Choices& in) {
    tamrel_host::Host& host = world.host;
    switch (in.below(16)) {
      case 0: {
        Handle o = object(in);
        if (o == nullptr || host.has_effect(o)) return "nothing";
        host.add_effect(o);
        return "add effect";
      }
      case 1: {
        Handle o = object(in);
        if (o == nullptr || !host.has_effect(o)) return "nothing";
        host.remove_effect(o);
        return "remove effect";
      }
      case 2: {
        Handle o = object(in);
        if (o == nullptr || !host.has_effect(o)) return "nothing";
        host.open_panel(o);
        return "open panel";
      }
      case 3: {
        const char* label = kButtons[in.below(4)];
        if (!usable(label)) return "nothing";
        const uint32_t file = in.below(static_cast<uint32_t>(files.size() + 1));
        if (file == files.size()) {
          host.queue_dialog_cancel();
        } else {
          host.queue_dialog_file(files[file]);
        }
        host.press(label);
        return label;
      }
      case 4: {
        if (!usable("Obj")) return "nothing";
        host.choose_object("Obj", in.below(4) == 0 ? nullptr : object(in));
        return "choose object";
      }
      case 5: {
        if (!usable("Edit weightmap")) return "nothing";
        host.set_toggle("Edit weightmap", in.below(2) == 1);
        return "edit toggle";
      }
      case 6:
      case 7: {
        Handle h = live_handle(in);
        if (h == nullptr) return "nothing";
        host.pick(h);
        return "pick";
      }
      case 8:
      case 9: {
        Handle h = live_handle(in);
        if (h == nullptr) return "nothing";
        const int32_t dx = static_cast<int8_t>(in.byte()) * (in.below(2) == 0 ? 1 : 100);
        host.drag(h, dx, static_cast<int8_t>(in.byte()));
        return "drag";
      }
      case 10: {
        std::string error;
        host.save_scene(scene, &error);
        return "save scene";
      }
      case 11: {
        std::string error;
        host.load_scene(scene, &error);
        return "load scene";
      }
      case 12: {
        Handle o = object(in);
        Handle target = object(in);
        if (o == nullptr || !host.has_effect(o)) return "nothing";
        host.weight_tool(o, target);
        return "weight tool";
      }
      case 13: {
        Handle o = object(in);
        if (o == nullptr || host.mesh(o).points().empty()) return "nothing";
        const int32_t index = static_cast<int32_t>(in.below(static_cast<uint32_t>(host.mesh(o).point_count())));
        host.move_point(o, index, {in.byte() / 32.0, in.byte() / 32.0, 0});
        return "move point";
      }
      case 14: {
        Handle o = object(in);
        if (o == nullptr) return "nothing";
        const size_t n = host.mesh(o).point_count();
        host.resize_mesh(o, n == 0 ? 0 : in.below(static_cast<uint32_t>(n)));
        return "shrink mesh";
      }
      default: {
        Handle o = object(in);
        if (o == nullptr) return "nothing";
        host.send_effect(nullptr, o, MSG_UPDATE, UPDATE_DISPLAY);
        host.run_pending_refresh();
        return "display update";
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices in(data, size);
  Session s;
  s.scene = scratch_path("session.scene");
  remove(s.scene.c_str());

  // One to three small grids; the weight tables fit the first grid, or not.
  const uint32_t meshes = 1 + in.below(3);
  std::vector<size_t> points;
  for (uint32_t i = 0; i < meshes; ++i) {
    const int width = 1 + static_cast<int>(in.below(4));
    const int height = 1 + static_cast<int>(in.below(3));
    Handle o = s.world.host.add_grid_object("Grid" + std::to_string(i), width, height, 0.25);
    points.push_back(s.world.host.mesh(o).point_count());
  }
  for (size_t n : {points[0], points[0] + 1}) {
    std::string table = "Map\n" + std::to_string(n) + "\n";
    for (size_t k = 0; k < n; ++k) table += std::to_string(static_cast<double>(k % 5) / 4.0) + "\n";
    const std::string path = scratch_path("session" + std::to_string(s.files.size()) + ".wt");
    tamrel_fuzz::require(write_file(path, table), "cannot write " + path);
    s.files.push_back(path);
  }
  s.files.push_back(scratch_path("missing.wt"));

  // TAMREL_FUZZ_TRACE=1 prints the steps, for reading a finding.
  static const bool trace = getenv("TAMREL_FUZZ_TRACE") != nullptr;
  for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
    const char* what = s.step(in);
    if (trace)
      fprintf(stderr, "step %d: %s (panel on %s)\n", steps, what, s.world.host.panel_object() ? "an object" : "none");
    tamrel_fuzz::check_invariants(s.world, what);
  }
  for (Handle o : s.world.host.objects()) {
    if (s.world.host.has_effect(o)) s.world.host.remove_effect(o);
  }
  tamrel_fuzz::check_invariants(s.world, "removing every effect");
  for (const std::string& f : s.files) remove(f.c_str());
  remove(s.scene.c_str());
  return 0;
}
