// The recording of a live session: every user action as a line of the session language, written
// at once, so that `tamrel-host PLUGIN FILE` replays it even after the view went down.
#ifndef TAMREL_VIEW_SESSION_RECORDER_H
#define TAMREL_VIEW_SESSION_RECORDER_H

#include <cstdio>
#include <string>

#include "user_action.h"

namespace tamrel_view {

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Starts the recording in `path` (made anew); false with the reason. Without a recording the
  // lines go nowhere.
  bool open(const std::string& path, std::string* error);
  bool recording() const { return file_ != nullptr; }

  // Writes one line and hands it to the system before returning.
  void line(const std::string& text);
  // The action's line.
  void action(const tamrel_host::UserAction& action) { line(tamrel_host::action_line(action)); }

  // A path as an action names it for the replay: relative to the recording's folder when it lies
  // inside it, otherwise absolute. The actions are delivered from folder().
  std::string path(const std::string& file) const;
  // The recording's folder, absolute, with a trailing separator; empty without a recording.
  const std::string& folder() const { return folder_; }

 private:
  std::FILE* file_ = nullptr;
  std::string folder_;
};

}  // namespace tamrel_view

#endif
