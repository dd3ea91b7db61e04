// The user's actions, recorded and delivered: see user_actions.h.
#include "user_actions.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace tamrel_view {

using tamrel_host::Handle;
namespace act = tamrel_host::act;

namespace {

// The actions that may open the open-file dialog.
bool may_open_dialog(const tamrel_host::UserAction& action) {
  return std::holds_alternative<act::Press>(action.step) || std::holds_alternative<act::Toggle>(action.step) ||
         std::holds_alternative<act::Choose>(action.step);
}

}  // namespace

tamrel_host::ActionTarget UserActions::target() const {
  return tamrel_host::ActionTarget{host_, nullptr, recorder_.folder(), nullptr};
}

bool UserActions::is_file(const std::string& path, std::string* error) const {
  std::error_code ec;
  if (std::filesystem::is_regular_file(target().path(path), ec)) return true;
  *error = "cannot read " + path + ": no such file";
  return false;
}

tamrel_host::ActionOutcome UserActions::perform(const tamrel_host::UserAction& action) {
  // Recorded once its outcome is known, and only when it was done: a failed save or load, or an
  // object that is not there, leaves nothing that the replay could not run.
  tamrel_host::ActionOutcome outcome;
  if (may_open_dialog(action)) {
    answered_.reset();
    outcome = tamrel_host::deliver(action, target());
    // The dialog's answer goes before the action that opened it, as the replay queues it.
    if (outcome.error.empty()) {
      if (answered_) recorder_.action(*answered_);
      recorder_.action(action);
    }
    answered_.reset();
  } else {
    outcome = tamrel_host::deliver(action, target());
    if (outcome.error.empty()) recorder_.action(action);
  }
  ++generation_;
  return outcome;
}

void UserActions::dialog_answered(const std::optional<std::string>& path) {
  act::AnswerDialog answer;
  if (path) answer.file = recorder_.path(*path);
  answered_ = answer;
}

void UserActions::add_effect(Handle object) { perform(act::AddEffect{host_.object_name(object)}); }

void UserActions::remove_effect(Handle object) { perform(act::RemoveEffect{host_.object_name(object)}); }

void UserActions::open_panel(Handle object) { perform(act::OpenPanel{host_.object_name(object)}); }

void UserActions::press(const std::string& label, bool force) { perform(act::Press{label, force}); }

void UserActions::toggle(const std::string& label, bool on, bool force) { perform(act::Toggle{label, on, force}); }

void UserActions::choose(const std::string& label, Handle chosen, bool force) {
  act::Choose choose;
  choose.label = label;
  if (chosen != nullptr) choose.object = host_.object_name(chosen);
  choose.force = force;
  perform(choose);
}

std::string UserActions::handle_word(Handle object, Handle handle) const {
  const std::optional<tamrel_host::EditHandle> name = tamrel_host::name_edit_handle(host_, object, handle);
  return name ? tamrel_host::edit_handle_word(*name) : std::string();
}

void UserActions::pick(Handle object, Handle handle) {
  const std::optional<tamrel_host::EditHandle> name = tamrel_host::name_edit_handle(host_, object, handle);
  if (!name) return;
  act::Pick pick;
  pick.object = host_.object_name(object);
  pick.handle = *name;
  perform(pick);
}

void UserActions::drag(Handle object, Handle handle, int32_t dx, int32_t dy) {
  const std::optional<tamrel_host::EditHandle> name = tamrel_host::name_edit_handle(host_, object, handle);
  if (name) drag(object, *name, dx, dy);
}

void UserActions::drag(Handle object, const tamrel_host::EditHandle& handle, int32_t dx, int32_t dy) {
  act::Drag drag;
  drag.object = host_.object_name(object);
  drag.handle = handle;
  drag.dx = dx;
  drag.dy = dy;
  perform(drag);
}

std::string UserActions::name_for_file(const std::string& path) const {
  std::string base = std::filesystem::path(path).stem().string();
  if (base.empty()) base = "Object";
  std::string name = base;
  for (int i = 2; host_.find_object(name) != nullptr; ++i) name = base + "_" + std::to_string(i);
  return name;
}

template <typename AddFromFile>
bool UserActions::add_file_object(const AddFromFile& add, std::string* error) {
  if (!is_file(add.path, error)) return false;
  // Recorded once the mesh was read: its replay reads it too.
  const tamrel_host::ActionOutcome outcome = tamrel_host::deliver(add, target());
  *error = outcome.error;
  if (!outcome.error.empty()) return false;
  recorder_.action(add);
  ++generation_;
  return true;
}

bool UserActions::add_obj_object(const std::string& path, std::string* error) {
  return add_file_object(act::AddObjObject{name_for_file(path), recorder_.path(path)}, error);
}

bool UserActions::add_lwo_object(const std::string& path, const std::string& layer, std::string* error) {
  std::optional<int32_t> number;
  if (!layer.empty()) {
    int32_t value = 0;
    const char* end = layer.data() + layer.size();
    const auto [stop, failed] = std::from_chars(layer.data(), end, value);
    if (failed != std::errc() || stop != end || value < 0 || value > 65535) {
      *error = "the layer \"" + layer + "\" is not a layer's number (0 to 65535)";
      return false;
    }
    number = value;
  }
  return add_file_object(act::AddLwoObject{name_for_file(path), recorder_.path(path), number}, error);
}

bool UserActions::save(const std::string& path, std::string* error) {
  const tamrel_host::ActionOutcome outcome = perform(act::SaveScene{recorder_.path(path)});
  *error = outcome.error;
  return outcome.error.empty();
}

bool UserActions::export_weights(Handle object, const std::string& path, std::string* error) {
  const tamrel_host::ActionOutcome outcome =
      perform(act::ExportWeights{host_.object_name(object), recorder_.path(path)});
  *error = outcome.error;
  return outcome.error.empty();
}

bool UserActions::load(const std::string& path, std::string* error) {
  const act::LoadScene load{recorder_.path(path)};
  if (!is_file(load.path, error)) return false;
  const tamrel_host::ActionOutcome outcome = perform(load);
  *error = outcome.error;
  if (!outcome.error.empty()) return false;
  // The load gives the effect its state anew (no object chosen), but the panel still shows the
  // choice before: a host draws the panel again, and so does the view (recorded, as the replay
  // must build the same panel).
  const Handle shown = host_.panel_object();
  if (shown != nullptr && host_.has_effect(shown)) open_panel(shown);
  return true;
}

}  // namespace tamrel_view
