// The user's actions in the view: each one is made a tamrel_host::UserAction, recorded as its
// line of the session language and delivered to the stand-in host, as tamrel-host delivers that
// line, so that what is recorded is what is replayed.
#ifndef TAMREL_VIEW_USER_ACTIONS_H
#define TAMREL_VIEW_USER_ACTIONS_H

#include <cstdint>
#include <optional>
#include <string>

#include "session_recorder.h"
#include "tamrel_host/host.h"
#include "user_action.h"

namespace tamrel_view {

class UserActions {
 public:
  UserActions(tamrel_host::Host& host, SessionRecorder& recorder) : host_(host), recorder_(recorder) {}

  // Delivers the action and records it once done (after the dialog's answer, when it opened the
  // dialog: see dialog_answered). Gives what happened.
  tamrel_host::ActionOutcome perform(const tamrel_host::UserAction& action);

  void add_effect(tamrel_host::Handle object);
  void remove_effect(tamrel_host::Handle object);
  void open_panel(tamrel_host::Handle object);
  // Panel controls; `force` operates a greyed one. These may open the open-file dialog.
  void press(const std::string& label, bool force);
  void toggle(const std::string& label, bool on, bool force);
  void choose(const std::string& label, tamrel_host::Handle chosen, bool force);
  // A handle of the object's edit armature; nothing is done for one it does not name.
  void pick(tamrel_host::Handle object, tamrel_host::Handle handle);
  void drag(tamrel_host::Handle object, tamrel_host::Handle handle, int32_t dx, int32_t dy);
  // The same for a handle named already (a drag's many moves name it once).
  void drag(tamrel_host::Handle object, const tamrel_host::EditHandle& handle, int32_t dx, int32_t dy);
  // False with what went wrong ("cannot read PATH: ...", as a script error says it) when the
  // file cannot be read or written.
  bool add_obj_object(const std::string& path, std::string* error);
  // A LightWave object's only layer (one of several is named in the session language).
  // LAYER: the layer's number as text, or empty for the file's only layer.
  bool add_lwo_object(const std::string& path, const std::string& layer, std::string* error);
  bool save(const std::string& path, std::string* error);
  // A load that worked opens the panel again, so that it shows the loaded state.
  bool load(const std::string& path, std::string* error);
  // The object's weights, as the weight tool receives them, written as a weight table.
  bool export_weights(tamrel_host::Handle object, const std::string& path, std::string* error);

  // The answer the user gave the open-file dialog of the action under way: recorded before it,
  // as the session language has it, once the action is done.
  void dialog_answered(const std::optional<std::string>& path);

  // Counts the actions done: what the window shows is out of date when this changed.
  uint64_t generation() const { return generation_; }

  // The session language's name of a handle of the object's edit armature: radius, falloff or a
  // point index; empty for a handle it cannot name.
  std::string handle_word(tamrel_host::Handle object, tamrel_host::Handle handle) const;

 private:
  // Where the actions are delivered: the host, with paths from the recording's folder.
  tamrel_host::ActionTarget target() const;
  // Whether the file an action names is there to read; false with what a script error says.
  bool is_file(const std::string& path, std::string* error) const;
  // An object named after its file, made unique as the session language needs.
  std::string name_for_file(const std::string& path) const;
  // Adds an object read from a file (AddObjObject, AddLwoObject) and records it once read.
  template <typename AddFromFile>
  bool add_file_object(const AddFromFile& add, std::string* error);

  tamrel_host::Host& host_;
  SessionRecorder& recorder_;
  // The answer of the dialog the action under way opened.
  std::optional<tamrel_host::act::AnswerDialog> answered_;
  uint64_t generation_ = 0;
};

}  // namespace tamrel_view

#endif
