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
#include "user_action.h"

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

namespace act = tamrel_host::act;
using tamrel_host::EditHandle;
using tamrel_host::UserAction;

class RandomUser {
 public:
  RandomUser(Host& host, std::mt19937_64& random, std::ofstream& script, const std::string& dir)
      : h_(host),
        random_(random),
        script_(script),
        answerer_(tamrel_host::make_dialog_answerer(host, false)),
        target_{host, answerer_.get(), dir, nullptr} {}

  void add_object(const std::string& name, int32_t width, int32_t height) {
    perform(act::AddGridObject{name, width, height, 0.5});
    objects_.push_back(name);
  }

  // One action that the user can do now, or two for a dialog's answer and the press that opens
  // it; none when the one drawn cannot be done.
  std::vector<UserAction> next() {
    const std::string& name = objects_[pick(objects_.size())];
    const Handle object = h_.find_object(name);
    const Handle panel = h_.panel_object();
    const bool panel_live = panel != nullptr && h_.has_effect(panel);
    switch (pick(14)) {
      case 0:
        if (h_.has_effect(object)) return {};
        return {act::AddEffect{name}};
      case 1:
        if (!h_.has_effect(object) || pick(3) != 0) return {};
        return {act::RemoveEffect{name}};
      case 2:
        if (!h_.has_effect(object)) return {};
        return {act::OpenPanel{name}};
      case 3: {
        if (!panel_live) return {};
        act::Choose choose;
        choose.label = "Obj";
        if (pick(5) != 0) choose.object = name;
        choose.force = true;
        return {choose};
      }
      case 4:
      case 5: {
        if (!panel_live) return {};
        static const char* const labels[] = {"Create weightmap", "Refresh weight", "Load from LWO"};
        return {act::Press{labels[pick(3)], true}};
      }
      case 6: {
        if (!panel_live) return {};
        act::AnswerDialog answer;
        if (pick(3) != 0) answer.file = "grid.wt";
        return {answer, act::Press{"Load from ASCII", true}};
      }
      case 7:
      case 8:
        if (!panel_live) return {};
        return {act::Toggle{"Edit weightmap", pick(3) != 0, true}};
      case 9:
      case 10: {
        const EditHandle which = edit_handle(object);
        std::string ignored;
        if (tamrel_host::find_edit_handle(h_, object, which, &ignored) == nullptr) return {};
        if (pick(2) == 0) {
          act::Pick pick_handle;
          pick_handle.object = name;
          pick_handle.handle = which;
          return {pick_handle};
        }
        act::Drag drag;
        drag.object = name;
        drag.handle = which;
        drag.dx = static_cast<int32_t>(pick(401)) - 200;
        drag.dy = static_cast<int32_t>(pick(21)) - 10;
        return {drag};
      }
      case 11: {
        const size_t points = h_.mesh(object).point_count();
        if (points == 0) return {};
        if (pick(2) == 0 && points > 1) return {act::ResizeMesh{name, 1 + pick(points)}};
        act::MovePoint move;
        move.object = name;
        move.index = static_cast<int32_t>(pick(points));
        move.to = {static_cast<double>(pick(9)) / 4, static_cast<double>(pick(9)) / 4, 0};
        return {move};
      }
      case 12:
        if (!h_.has_effect(object)) return {};
        return {act::WeightTool{name, objects_[pick(objects_.size())]}};
      default:
        return {act::SaveScene{"random.scene"}};
    }
  }

  // Writes the action's line, then delivers it.
  void perform(const UserAction& action) {
    script_ << tamrel_host::action_line(action) << '\n';
    script_.flush();  // a crash in the action keeps the line that led to it
    tamrel_host::deliver(action, target_);
  }

 private:
  size_t pick(size_t n) { return static_cast<size_t>(random_() % n); }

  // The radius or the falloff handle, or a point's handle (perhaps of a point the mesh lacks).
  EditHandle edit_handle(Handle object) {
    const size_t choice = pick(6);
    if (choice == 0) return EditHandle::radius();
    if (choice == 1) return EditHandle::falloff();
    return EditHandle::of_point(static_cast<int32_t>(pick(h_.mesh(object).point_count() + 2)));
  }

  Host& h_;
  std::mt19937_64& random_;
  std::ofstream& script_;
  std::unique_ptr<tamrel_host::DialogAnswerer> answerer_;
  tamrel_host::ActionTarget target_;  // the host, with the examples' folder for relative paths
  std::vector<std::string> objects_;
};

void random_session(CaseRun& run) {
  const std::string dir = examples_dir(run);
  const std::string path = dir + "/random-" + std::to_string(run.settings.seed) + "-" + run.name + ".session";
  CaseHost host = initialised_host(run);
  if (!host) return;
  {
    std::ofstream script(path, std::ios::binary | std::ios::trunc);
    script << "# A random session of the validator: seed " << run.settings.seed << ", " << run.name << "\n";
    std::mt19937_64 random(run.settings.seed * 7919u + std::stoull(run.name.substr(8)));
    RandomUser user(*host, random, script, dir);
    user.add_object("Grid", 4, 3);
    user.add_object("Small", 2, 2);
    for (int done = 0, tries = 0; done < kActions && tries < 20 * kActions && host->failures().empty(); ++tries) {
      const std::vector<UserAction> actions = user.next();
      for (const UserAction& action : actions) user.perform(action);
      if (!actions.empty()) ++done;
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
