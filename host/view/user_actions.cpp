// The user's actions, recorded and delivered: see user_actions.h.
#include "user_actions.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tamrel_view {

using tamrel_host::Handle;

// Passes each user action to the host, writes it as a session line and raises generation_ so that
// the view redraws. Most lines are written before the host call, so the recording holds the action
// even if that call never returns. Panel controls go through with_dialog instead, which holds the
// line back so that a dialog's answer can come before it. Handles are recorded by the name
// handle_word finds; a handle without one is neither recorded nor delivered.
std::string UserActions::object_word(Handle object) const { return SessionRecorder::word(host_.object_name(object)); }

template <typename Action>
void UserActions::with_dialog(const std::string& line, Action action) {
  // Set before the action runs, because dialog_answered may be called from inside it. If that
  // happens, the file holds the dialog line, then this one, and pending_line_ is empty on return,
  // so nothing is written twice. Without a dialog the line is written after the action.
  pending_line_ = line;
  action();
  if (pending_line_) recorder_.line(*pending_line_);
  pending_line_.reset();
  ++generation_;
}

void UserActions::dialog_answered(const std::optional<std::string>& path) {
  recorder_.line("dialog " + (path ? recorder_.path(*path) : std::string("cancel")));
  // Written now, not when the action returns, so both lines are on file before the plug-in works
  // on the answer. Clearing the pending line tells with_dialog that it is done.
  if (pending_line_) recorder_.line(*pending_line_);
  pending_line_.reset();
}

void UserActions::add_effect(Handle object) {
  recorder_.line("add-effect " + object_word(object));
  host_.add_effect(object);
  ++generation_;
}

void UserActions::remove_effect(Handle object) {
  recorder_.line("remove-effect " + object_word(object));
  host_.remove_effect(object);
  ++generation_;
}

void UserActions::open_panel(Handle object) {
  recorder_.line("panel " + object_word(object));
  host_.open_panel(object);
  ++generation_;
}

void UserActions::press(const std::string& label, bool force) {
  with_dialog("press " + SessionRecorder::label(label) + (force ? " force" : ""), [&] { host_.press(label, force); });
}

void UserActions::toggle(const std::string& label, bool on, bool force) {
  // The line gives the wanted state, not a flip, so a replay does not depend on the earlier one.
  with_dialog("toggle " + SessionRecorder::label(label) + (on ? " on" : " off") + (force ? " force" : ""),
              [&] { host_.set_toggle(label, on, force); });
}

void UserActions::choose(const std::string& label, Handle chosen, bool force) {
  const std::string which = chosen == nullptr ? "none" : object_word(chosen);
  with_dialog("choose " + SessionRecorder::label(label) + " " + which + (force ? " force" : ""),
              [&] { host_.choose_object(label, chosen, force); });
}

std::string UserActions::handle_word(Handle object, Handle handle) const {
  const Handle armature = host_.edit_armature_of(object);
  const tamrel_host::ArmatureRecord* record = armature != nullptr ? host_.armature(armature) : nullptr;
  const std::optional<tamrel_host::HandleRecord> info = host_.handle(handle);
  // No name without an edit armature on the object, or for a handle the host no longer knows.
  if (record == nullptr || !info) return {};
  if (info->position_type == 1) {
    // The control handles are renamed while dragged: they go by their place, radius first.
    for (Handle h : record->handles) {
      const std::optional<tamrel_host::HandleRecord> other = host_.handle(h);
      // The first control handle in the record settles it: for handles p, c1, c2 with c1 and c2 of
      // type 1, the loop stops at c1, so c1 is "radius" and c2 "falloff".
      if (other && other->position_type == 1) return h == handle ? "radius" : "falloff";
    }
    return {};
  }
  const std::string_view prefix = "MT_edit_handle_";
  // "MT_edit_handle_12" gives "12". Other names give an empty word, which makes pick and drag do
  // nothing.
  if (info->name.substr(0, prefix.size()) != prefix) return {};
  return std::string(info->name.substr(prefix.size()));
}

void UserActions::pick(Handle object, Handle handle) {
  const std::string which = handle_word(object, handle);
  if (which.empty()) return;
  recorder_.line("pick " + object_word(object) + " " + which);
  host_.pick(handle);
  ++generation_;
}

void UserActions::drag(Handle object, Handle handle, int32_t dx, int32_t dy) {
  const std::string which = handle_word(object, handle);
  if (which.empty()) return;
  recorder_.line("drag " + object_word(object) + " " + which + " " + std::to_string(dx) + " " + std::to_string(dy));
  host_.drag(handle, dx, dy);
  ++generation_;
}

bool UserActions::add_obj_object(const std::string& path, std::string* error) {
  // Named after the file, made unique as the session language needs.
  std::string base = std::filesystem::path(path).stem().string();
  if (base.empty()) base = "Object";
  std::string name = base;
  // Counting starts at 2: if "rock" and "rock_2" exist, the new object is "rock_3".
  for (int i = 2; host_.find_object(name) != nullptr; ++i) name = base + "_" + std::to_string(i);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file";
    return false;
  }
  if (host_.add_obj_object(name, path, error) == nullptr) return false;
  // Recorded only after success, unlike the other actions, so a file that could not be read leaves
  // no line that would fail in a replay.
  recorder_.line("object " + SessionRecorder::word(name) + " obj " + recorder_.path(path));
  ++generation_;
  return true;
}

bool UserActions::save(const std::string& path, std::string* error) {
  recorder_.line("save " + recorder_.path(path));
  const bool ok = host_.save_scene(path, error);
  // Raised whether or not the save worked; the line above stays in the recording either way.
  ++generation_;
  return ok;
}

bool UserActions::load(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "no such file";
    return false;
  }
  // A missing file returned before this, so it leaves no line and no new generation. A file that
  // exists but fails to load leaves both.
  recorder_.line("load " + recorder_.path(path));
  const bool ok = host_.load_scene(path, error);
  ++generation_;
  return ok;
}

}  // namespace tamrel_view
