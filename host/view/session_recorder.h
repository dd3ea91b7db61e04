// The recording of a live session: every user action as a line of the session language, written
// at once, so that `tamrel-host PLUGIN FILE` replays it even after the view went down. Every path
// in it is relative to the recording's own folder or absolute, so that the replay runs from any
// folder. A write that fails (a full disk) ends the recording at its last whole line and is kept
// for the window to show.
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

  // Starts the recording in `path` (made anew); false with the reason (a folder, a device or a
  // pipe is refused). Without a recording the lines go nowhere.
  bool open(const std::string& path, std::string* error);
  bool recording() const { return file_ != nullptr; }

  // Writes one line and hands it to the system before returning; false once a write failed.
  bool line(const std::string& text);
  // The action's line.
  bool action(const tamrel_host::UserAction& action) { return line(tamrel_host::action_line(action)); }
  // A line of a setup script read from `setup_folder`: an action's paths made the recording's,
  // any other line as it is.
  bool setup_line(const std::string& text, const std::string& setup_folder);
  // Why the recording could not be written on; empty while it can.
  const std::string& failure() const { return failure_; }

  // A path as an action names it for the replay: relative to the recording's folder when it lies
  // inside it, otherwise absolute. The actions are delivered from folder().
  std::string path(const std::string& file) const;
  // The recording's folder, absolute, with a trailing separator; empty without a recording.
  const std::string& folder() const { return folder_; }
  // The recording's file name, without its folder; empty without a recording.
  std::string file_name() const;

 private:
  std::FILE* file_ = nullptr;
  std::string folder_, path_;
  long long written_ = 0;  // bytes of whole lines
  std::string failure_;
};

}  // namespace tamrel_view

#endif
