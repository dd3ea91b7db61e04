// The recording of a live session: every user action as a line of the session language, written
// at once, so that `tamrel-host PLUGIN FILE` replays it even after the view went down.
#ifndef TAMREL_VIEW_SESSION_RECORDER_H
#define TAMREL_VIEW_SESSION_RECORDER_H

#include <cstdio>
#include <string>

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

  // A word of a line: as it stands when it is a plain word, else quoted with escapes.
  static std::string word(const std::string& text);
  // A quoted label.
  static std::string label(const std::string& text);
  // A path as the replay takes it: relative to the recording's folder when it lies inside it.
  std::string path(const std::string& file) const;

 private:
  std::FILE* file_ = nullptr;
  std::string folder_;  // absolute, with a trailing separator
};

}  // namespace tamrel_view

#endif
