/*
 * Plays a seeded random user against a host and keeps a session file in step with it. Each round
 * draws an action that fits the host's present state, writes its line, delivers it, and takes the
 * line out again if the host refused it. The file therefore holds what was done, in order, and
 * ends with the action under way if the process dies. Play stops after enough actions, too many
 * draws, or the first failure the host records.
 */
#include "random_user.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "dialog_answerer.h"
#include "user_action.h"

namespace tamrel_validate {

namespace {

using tamrel_host::Handle;
using tamrel_host::Host;

// Counts draws that gave something to do: a dialog's answer and its press are one, and a refused
// action counts too.
constexpr int kActions = 60;

namespace act = tamrel_host::act;
using tamrel_host::EditHandle;
using tamrel_host::UserAction;

// The session file as it grows: each line flushed as it is written, the last one taken out again
// on request.
class SessionFile {
 public:
  // Binary mode keeps '\n' a single byte on Windows as well, so that size_ matches the file's real
  // length, which take_last_out cuts by.
  SessionFile(const std::string& path, const std::string& header)
      : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    out_ << header;
    out_.flush();
    size_ = header.size();
  }

  void add(const std::string& line) {
    last_ = size_;
    out_ << line << '\n';
    out_.flush();  // a crash in the action keeps the line that led to it
    size_ += line.size() + 1;
  }

  // Goes back one line only, to where the last add began. The stream is closed before the file is
  // cut and reopened for appending at the new end.
  void take_last_out() {
    out_.close();
    std::error_code failed;
    std::filesystem::resize_file(path_, last_, failed);
    out_.open(path_, std::ios::binary | std::ios::app);
    // Set after the open, since a successful open clears the stream's state and good() would miss
    // the failed cut.
    if (failed) out_.setstate(std::ios::failbit);
    size_ = last_;
  }

  bool good() const { return static_cast<bool>(out_); }

 private:
  std::string path_;
  std::ofstream out_;
  size_t size_ = 0, last_ = 0;
};

class RandomUser {
 public:
  RandomUser(Host& host, std::mt19937_64& random, SessionFile& script, const std::string& dir)
      : h_(host),
        random_(random),
        script_(script),
        answerer_(tamrel_host::make_dialog_answerer(host, false)),
        target_{host, answerer_.get(), dir, nullptr} {}

  // Goes through perform so that the file creates the object too, and a replay finds it.
  void add_object(const std::string& name, int32_t width, int32_t height) {
    perform(act::AddGridObject{name, width, height, 0.5});
    objects_.push_back(name);
  }

  // One action that the user can do now, or two for a dialog's answer and the press that opens
  // it; none when the one drawn cannot be done.
  std::vector<UserAction> next() {
    // Needs at least one object added before. Each draw moves the generator on, so a draw added,
    // dropped or reordered changes the session every seed gives.
    const std::string& name = objects_[pick(objects_.size())];
    const Handle object = h_.find_object(name);
    const Handle panel = h_.panel_object();
    const bool panel_live = panel != nullptr && h_.has_effect(panel);
    // Actions with two case labels come up twice as often; 13 falls to the default.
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
        // The answer goes first, so that it is in place when the press opens the dialog.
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
        // From -200 to 200 across and -10 to 10 down: a pick of 0 gives -200, one of 400 gives
        // 200.
        drag.dx = static_cast<int32_t>(pick(401)) - 200;
        drag.dy = static_cast<int32_t>(pick(21)) - 10;
        return {drag};
      }
      case 11: {
        const size_t points = h_.mesh(object).point_count();
        if (points == 0) return {};
        // From 1 to the present number of points, never 0.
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

  // Writes the action's line, then delivers it; takes the line out again when it was not done.
  void perform(const UserAction& action) {
    script_.add(tamrel_host::action_line(action));
    if (!tamrel_host::deliver(action, target_).error.empty()) script_.take_last_out();
  }

 private:
  // n must not be 0. A plain remainder rather than a standard distribution, whose results differ
  // between libraries: the same seed draws the same numbers everywhere.
  size_t pick(size_t n) { return static_cast<size_t>(random_() % n); }

  // The radius or the falloff handle, or a point's handle (perhaps of a point the mesh lacks).
  EditHandle edit_handle(Handle object) {
    const size_t choice = pick(6);
    if (choice == 0) return EditHandle::radius();
    if (choice == 1) return EditHandle::falloff();
    // With 12 points the index runs from 0 to 13, the last two beyond the mesh; the + 2 also keeps
    // pick from a 0 on an empty mesh.
    return EditHandle::of_point(static_cast<int32_t>(pick(h_.mesh(object).point_count() + 2)));
  }

  Host& h_;
  std::mt19937_64& random_;
  SessionFile& script_;
  // Declared before target_, which takes its pointer during construction.
  std::unique_ptr<tamrel_host::DialogAnswerer> answerer_;
  tamrel_host::ActionTarget target_;  // the host, with the examples' folder for relative paths
  std::vector<std::string> objects_;
};

}  // namespace

bool play_random_session(Host& host, uint64_t seed, uint64_t number, const std::string& dir,
                         const std::string& script_path, const std::string& header) {
  SessionFile script(script_path, header);
  // Seed 1, session 3 starts from 7922. Different seeds share no start while session numbers stay
  // below 7920.
  std::mt19937_64 random(seed * 7919u + number);
  RandomUser user(host, random, script, dir);
  user.add_object("Grid", 4, 3);
  user.add_object("Small", 2, 2);
  // The bound of 1200 tries ends a session whose draws keep coming up empty.
  for (int done = 0, tries = 0; done < kActions && tries < 20 * kActions && host.failures().empty(); ++tries) {
    const std::vector<UserAction> actions = user.next();
    for (const UserAction& action : actions) user.perform(action);
    if (!actions.empty()) ++done;
  }
  // Tells only whether the file was written; failures of the play stay with the host for the
  // caller to check.
  return script.good();
}

}  // namespace tamrel_validate
