// Seeded random sessions: user actions chosen among those the panel and the editor offer at
// each step, written out as a session of the runner's language as they are done, so that a
// failing one replays with `tamrel-host PLUGIN FILE.session`.
#include <cstdio>
#include <fstream>
#include <random>

#include "check.h"
#include "child_process.h"
#include "dialog_answerer.h"
#include "session_driver.h"

namespace tamrel_validate {

namespace {

using tamrel_host::Handle;
using tamrel_host::Host;

constexpr int kActions = 60;
#ifdef _WIN32
constexpr uint32_t kSessions = 4;  // each dialog waits for the system's
#else
constexpr uint32_t kSessions = 8;
#endif

std::vector<std::string> random_cases(const Settings& settings) {
  std::vector<std::string> cases;
  for (uint32_t i = 1; i <= kSessions * settings.repeat; ++i) cases.push_back("session-" + std::to_string(i));
  return cases;
}

class RandomUser {
 public:
  RandomUser(Host& host, std::mt19937_64& random, std::ofstream& script)
      : h_(host), random_(random), script_(script), answerer_(tamrel_host::make_dialog_answerer(host, false)) {}

  void add_object(const std::string& name, int width, int height) {
    write("object " + name + " grid " + std::to_string(width) + " " + std::to_string(height) + " 0.5");
    objects_.push_back({name, h_.add_grid_object(name, width, height, 0.5)});
  }

  // One action that the user can do now; false when the one drawn cannot be done.
  bool act() {
    const std::pair<std::string, Handle>& chosen = objects_[pick(objects_.size())];
    const std::string& name = chosen.first;
    const Handle object = chosen.second;
    const Handle panel = h_.panel_object();
    const bool panel_live = panel != nullptr && h_.has_effect(panel);
    const Handle armature = h_.edit_armature_of(object);
    switch (pick(14)) {
      case 0:
        if (h_.has_effect(object)) return false;
        write("add-effect " + name);
        h_.add_effect(object);
        return true;
      case 1:
        if (!h_.has_effect(object) || pick(3) != 0) return false;
        write("remove-effect " + name);
        h_.remove_effect(object);
        return true;
      case 2:
        if (!h_.has_effect(object)) return false;
        write("panel " + name);
        h_.open_panel(object);
        return true;
      case 3: {
        if (!panel_live) return false;
        const bool none = pick(5) == 0;
        write("choose \"Obj\" " + (none ? std::string("none") : name) + " force");
        operate([&] { return h_.choose_object("Obj", none ? nullptr : object, true); });
        return true;
      }
      case 4:
      case 5: {
        if (!panel_live) return false;
        static const char* const labels[] = {"Create weightmap", "Refresh weight", "Load from LWO"};
        const char* label = labels[pick(3)];
        write(std::string("press \"") + label + "\" force");
        operate([&] { return h_.press(label, true); });
        return true;
      }
      case 6: {
        if (!panel_live) return false;
        const bool cancel = pick(3) == 0;
        write(cancel ? "dialog cancel" : "dialog grid.wt");
        answerer_->queue(cancel ? std::nullopt : std::optional<std::string>(dir_ + "/grid.wt"), nullptr);
        write("press \"Load from ASCII\" force");
        operate([&] { return h_.press("Load from ASCII", true); });
        return true;
      }
      case 7:
      case 8: {
        if (!panel_live) return false;
        const bool on = pick(3) != 0;
        write(std::string("toggle \"Edit weightmap\" ") + (on ? "on" : "off") + " force");
        operate([&] { return h_.set_toggle("Edit weightmap", on, true); });
        return true;
      }
      case 9:
      case 10: {
        if (armature == nullptr) return false;
        std::string which;
        const Handle handle = edit_handle(object, armature, &which);
        if (handle == nullptr) return false;
        if (pick(2) == 0) {
          write("pick " + name + " " + which);
          h_.pick(handle);
        } else {
          const int32_t dx = static_cast<int32_t>(pick(401)) - 200, dy = static_cast<int32_t>(pick(21)) - 10;
          write("drag " + name + " " + which + " " + std::to_string(dx) + " " + std::to_string(dy));
          h_.drag(handle, dx, dy);
        }
        return true;
      }
      case 11: {
        const size_t points = h_.mesh(object).point_count();
        if (points == 0) return false;
        if (pick(2) == 0 && points > 1) {
          const size_t keep = 1 + pick(points);
          write("resize-mesh " + name + " " + std::to_string(keep));
          h_.resize_mesh(object, keep);
        } else {
          const int32_t index = static_cast<int32_t>(pick(points));
          const double x = static_cast<double>(pick(9)) / 4, y = static_cast<double>(pick(9)) / 4;
          write("move-point " + name + " " + std::to_string(index) + " " + std::to_string(x) + " " + std::to_string(y) +
                " 0");
          h_.move_point(object, index, {x, y, 0});
        }
        return true;
      }
      case 12: {
        if (!h_.has_effect(object)) return false;
        const auto& target = objects_[pick(objects_.size())];
        write("weight-tool " + name + " " + target.first);
        h_.weight_tool(object, target.second);
        return true;
      }
      default: {
        write("save random.scene");
        std::string error;
        h_.save_scene(dir_ + "/random.scene", &error);
        return true;
      }
    }
  }

  std::string dir_;

 private:
  size_t pick(size_t n) { return static_cast<size_t>(random_() % n); }

  void write(const std::string& line) {
    script_ << line << '\n';
    script_.flush();  // a crash in the next action keeps the line that led to it
  }

  void operate(const std::function<int32_t()>& action) { answerer_->operate(action); }

  // A point handle, the radius or the falloff handle of the armature, as the runner names them.
  Handle edit_handle(Handle object, Handle armature, std::string* which) {
    const size_t choice = pick(6);
    if (choice == 0 || choice == 1) {
      *which = choice == 0 ? "radius" : "falloff";
      const tamrel_host::ArmatureRecord* record = h_.armature(armature);
      size_t wanted = choice;
      for (Handle handle : record ? record->handles : std::vector<Handle>{}) {
        const std::optional<tamrel_host::HandleRecord> info = h_.handle(handle);
        if (info && info->position_type == 1 && wanted-- == 0) return handle;
      }
      return nullptr;
    }
    const size_t points = h_.mesh(object).point_count() + 2;
    const size_t index = pick(points);
    *which = std::to_string(index);
    return h_.handle_named(armature, "MT_edit_handle_" + std::to_string(index));
  }

  Host& h_;
  std::mt19937_64& random_;
  std::ofstream& script_;
  std::unique_ptr<tamrel_host::DialogAnswerer> answerer_;
  std::vector<std::pair<std::string, Handle>> objects_;
};

void random_session(CaseRun& run) {
  const std::string dir = examples_dir(run);
  const std::string path = dir + "/random-" + std::to_string(run.settings.seed) + "-" + run.name + ".session";
  std::unique_ptr<Host> host = initialised_host(run);
  if (!host) return;
  {
    std::ofstream script(path, std::ios::binary | std::ios::trunc);
    script << "# A random session of the validator: seed " << run.settings.seed << ", " << run.name << "\n";
    std::mt19937_64 random(run.settings.seed * 7919u + std::stoull(run.name.substr(8)));
    RandomUser user(*host, random, script);
    user.dir_ = dir;
    user.add_object("Grid", 4, 3);
    user.add_object("Small", 2, 2);
    for (int done = 0, tries = 0; done < kActions && tries < 20 * kActions && host->failures().empty(); ++tries) {
      if (user.act()) ++done;
    }
  }
  run.expect_no_failures(*host, "the random session");
  if (!run.failed()) {
    std::remove(path.c_str());
    return;
  }
  run.note("session: " + path);
  run.note("replay: " + shell_quoted(run.settings.self) + " " + shell_quoted(run.settings.plugin) + " " +
           shell_quoted(path));
}

}  // namespace

void add_random_session_checks(std::vector<Check>* table) {
  table->push_back({"random-sessions",
                    "seeded random sessions of user actions: no crash, no strictness failure; a failing one is "
                    "written out as a .session file",
                    Need::Load, random_cases, random_session});
}

}  // namespace tamrel_validate
