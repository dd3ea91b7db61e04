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
#include "user_action.h"

namespace {

using tamrel_fuzz::Choices;
using tamrel_host::EditHandle;
using tamrel_host::Handle;
using tamrel_host::UserAction;
namespace act = tamrel_host::act;

const char* const kButtons[] = {"Load from ASCII", "Load from LWO", "Refresh weight", "Create weightmap"};

struct Session {
  tamrel_fuzz::World world;
  std::vector<std::string> files;  // weight tables offered in the open-file dialog
  std::string scene;

  std::string object(Choices& in) {
    const std::vector<Handle> all = world.host.objects();
    return all.empty() ? std::string() : world.host.object_name(all[in.below(static_cast<uint32_t>(all.size()))]);
  }

  // A handle of the object's edit armature, mostly the radius, falloff and first point's, which
  // the brush is about; perhaps of a point the mesh lacks.
  EditHandle edit_handle(Choices& in, const std::string& name) {
    const Handle o = world.host.find_object(name);
    const uint32_t points = o == nullptr ? 0 : static_cast<uint32_t>(world.host.mesh(o).point_count());
    const uint32_t pick = in.byte() < 128 ? in.below(3) : in.below(points + 3);
    if (pick == 0) return EditHandle::radius();
    if (pick == 1) return EditHandle::falloff();
    return EditHandle::of_point(static_cast<int32_t>(pick - 2));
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

  bool carries_effect(const std::string& name) const {
    const Handle o = world.host.find_object(name);
    return o != nullptr && world.host.has_effect(o);
  }

  // The user's actions of one step: none when the one drawn cannot be done now, two for a
  // dialog's answer and the press that may open it.
  std::vector<UserAction> step(Choices& in) {
    tamrel_host::Host& host = world.host;
    switch (in.below(16)) {
      case 0: {
        const std::string o = object(in);
        if (host.find_object(o) == nullptr || carries_effect(o)) return {};
        return {act::AddEffect{o}};
      }
      case 1: {
        const std::string o = object(in);
        if (!carries_effect(o)) return {};
        return {act::RemoveEffect{o}};
      }
      case 2: {
        const std::string o = object(in);
        if (!carries_effect(o)) return {};
        return {act::OpenPanel{o}};
      }
      case 3: {
        const char* label = kButtons[in.below(4)];
        if (!usable(label)) return {};
        const uint32_t file = in.below(static_cast<uint32_t>(files.size() + 1));
        act::AnswerDialog answer;
        if (file != files.size()) answer.file = files[file];
        return {answer, act::Press{label, false}};
      }
      case 4: {
        if (!usable("Obj")) return {};
        act::Choose choose;
        choose.label = "Obj";
        if (in.below(4) != 0) choose.object = object(in);
        return {choose};
      }
      case 5: {
        if (!usable("Edit weightmap")) return {};
        return {act::Toggle{"Edit weightmap", in.below(2) == 1, false}};
      }
      case 6:
      case 7: {
        act::Pick pick;
        pick.object = object(in);
        pick.handle = edit_handle(in, pick.object);
        return {pick};
      }
      case 8:
      case 9: {
        act::Drag drag;
        drag.object = object(in);
        drag.handle = edit_handle(in, drag.object);
        drag.dx = static_cast<int8_t>(in.byte()) * (in.below(2) == 0 ? 1 : 100);
        drag.dy = static_cast<int8_t>(in.byte());
        return {drag};
      }
      case 10:
        return {act::SaveScene{scene}};
      case 11:
        return {act::LoadScene{scene}};
      case 12: {
        const std::string o = object(in);
        const std::string target = object(in);
        if (!carries_effect(o)) return {};
        return {act::WeightTool{o, target}};
      }
      case 13: {
        const std::string o = object(in);
        const Handle h = host.find_object(o);
        if (h == nullptr || host.mesh(h).point_count() == 0) return {};
        act::MovePoint move;
        move.object = o;
        move.index = static_cast<int32_t>(in.below(static_cast<uint32_t>(host.mesh(h).point_count())));
        move.to = {in.byte() / 32.0, in.byte() / 32.0, 0};
        return {move};
      }
      case 14: {
        const std::string o = object(in);
        const Handle h = host.find_object(o);
        if (h == nullptr) return {};
        const size_t n = host.mesh(h).point_count();
        return {act::ResizeMesh{o, n == 0 ? 0 : in.below(static_cast<uint32_t>(n))}};
      }
      default: {
        // Not a user action: the host asks the effect to update the display, as it does now and then.
        const std::string o = object(in);
        if (o.empty()) return {};
        host.send_effect(nullptr, host.find_object(o), MSG_UPDATE, UPDATE_DISPLAY);
        host.run_pending_refresh();
        return {};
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

  // TAMREL_FUZZ_TRACE=1 prints the steps, for reading a finding: each as its session line.
  static const bool trace = getenv("TAMREL_FUZZ_TRACE") != nullptr;
  const tamrel_host::ActionTarget target{s.world.host, nullptr, "", nullptr};
  for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
    std::string what = "nothing";
    for (const UserAction& action : s.step(in)) {
      what = tamrel_host::action_line(action);
      const std::string error = tamrel_host::deliver(action, target).error;
      if (trace && !error.empty()) fprintf(stderr, "step %d: %s: %s\n", steps, what.c_str(), error.c_str());
    }
    if (trace)
      fprintf(stderr, "step %d: %s (panel on %s)\n", steps, what.c_str(),
              s.world.host.panel_object() ? "an object" : "none");
    tamrel_fuzz::check_invariants(s.world, what.c_str());
  }
  for (Handle o : s.world.host.objects()) {
    if (s.world.host.has_effect(o)) s.world.host.remove_effect(o);
  }
  tamrel_fuzz::check_invariants(s.world, "removing every effect");
  for (const std::string& f : s.files) remove(f.c_str());
  remove(s.scene.c_str());
  return 0;
}
