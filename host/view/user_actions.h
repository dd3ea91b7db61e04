// The user's actions in the view: each one is recorded as a line of the session language and
// then delivered to the stand-in host, as tamrel-host would deliver that line.
#ifndef TAMREL_VIEW_USER_ACTIONS_H
#define TAMREL_VIEW_USER_ACTIONS_H

#include <cstdint>
#include <optional>
#include <string>

#include "session_recorder.h"
#include "tamrel_host/host.h"

namespace tamrel_view {

class UserActions {
 public:
  UserActions(tamrel_host::Host& host, SessionRecorder& recorder) : host_(host), recorder_(recorder) {}

  void add_effect(tamrel_host::Handle object);
  void remove_effect(tamrel_host::Handle object);
  void open_panel(tamrel_host::Handle object);
  // Panel controls; `force` operates a greyed one. These may open the open-file dialog.
  void press(const std::string& label, bool force);
  void toggle(const std::string& label, bool on, bool force);
  void choose(const std::string& label, tamrel_host::Handle chosen, bool force);
  void pick(tamrel_host::Handle object, tamrel_host::Handle handle);
  void drag(tamrel_host::Handle object, tamrel_host::Handle handle, int32_t dx, int32_t dy);
  // False with the reason when the file cannot be read or written.
  bool add_obj_object(const std::string& path, std::string* error);
  bool save(const std::string& path, std::string* error);
  bool load(const std::string& path, std::string* error);

  // The answer the user gave the open-file dialog of the action under way: recorded before it,
  // at once, as the session language has it.
  void dialog_answered(const std::optional<std::string>& path);

  // Counts the actions done: what the window shows is out of date when this changed.
  uint64_t generation() const { return generation_; }

  // The session language's name of a handle of the object's edit armature: radius, falloff or a
  // point index; empty for a handle it cannot name.
  std::string handle_word(tamrel_host::Handle object, tamrel_host::Handle handle) const;

 private:
  // Runs an action that may open the dialog: its line waits for the dialog's answer, or is
  // written when the action returns.
  template <typename Action>
  void with_dialog(const std::string& line, Action action);
  std::string object_word(tamrel_host::Handle object) const;

  tamrel_host::Host& host_;
  SessionRecorder& recorder_;
  std::optional<std::string> pending_line_;  // the line of the action whose dialog may open
  uint64_t generation_ = 0;
};

}  // namespace tamrel_view

#endif
