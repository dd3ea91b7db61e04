// The recording of a live session: see session_recorder.h.
#include "session_recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <type_traits>
#include <variant>

#include "tamrel_host/regular_file.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tamrel_view {

SessionRecorder::~SessionRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, std::string* error) {
  // A pipe would keep the view waiting before its window, a device or a folder take no file.
  std::error_code ec;
  // A path that does not exist yet skips this check and is created by fopen below; a regular file
  // that is there already is emptied.
  if (std::filesystem::exists(path, ec)) {
    if (const std::string why = tamrel_host::regular_file_problem(path); !why.empty()) {
      *error = why;
      return false;
    }
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  // Every line reaches the system as it is written: nothing waits in a buffer for a crash.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  path_ = path;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  folder_ = ec ? std::string() : absolute.parent_path().generic_string();
  // The trailing slash makes the prefix test in path() stop at a folder boundary: with "/a/rec/"
  // the file "/a/record/x" is not taken as inside. A root folder ends in one already.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  if (!line("# recorded by tamrel-view; replay: tamrel-host PLUGIN THIS-FILE")) {
    *error = failure_;
    return false;
  }
  return true;
}

// Without a recording this counts as success, so callers need not ask first. After the first
// failure nothing more is written, and failure_ keeps the first reason.
bool SessionRecorder::line(const std::string& text) {
  if (file_ == nullptr) return true;
  if (!failure_.empty()) return false;
  const std::string whole = text + "\n";
  // Cleared so that an error left by an earlier call is not given as the reason for this write.
  errno = 0;
  const size_t put = std::fwrite(whole.data(), 1, whole.size(), file_);
  if (put == whole.size() && std::fflush(file_) == 0) {
    // Raised only after a whole line went out, so it is the length to cut back to. With 120 bytes
    // of whole lines and 30 bytes of a longer line written, the file returns to 120.
    written_ += static_cast<long long>(whole.size());
    return true;
  }
  failure_ = errno == ENOSPC ? "the disk is full" : errno != 0 ? std::strerror(errno) : "it cannot be written";
  // A line cut short is taken back: the recording ends with its last whole line.
  std::fflush(file_);
#if defined(_WIN32)
  _chsize_s(_fileno(file_), written_);
#else
  if (ftruncate(fileno(file_), static_cast<off_t>(written_)) != 0) failure_ += " (its last line may be cut)";
#endif
  return false;
}

bool SessionRecorder::setup_line(const std::string& text, const std::string& setup_folder) {
  std::string error;
  const std::optional<tamrel_host::UserAction> parsed = tamrel_host::parse_action_line(text, &error);
  // Comments, blank lines and whatever else does not parse as an action go in unchanged; the parse
  // error is dropped on purpose.
  if (!parsed) return line(text);
  // The setup's paths are taken from its folder; the recording's from its own.
  const auto moved = [&](const std::string& written) {
    // A relative path is joined to the setup's folder, then named by path(): "a.obj" from "/s"
    // becomes "/s/a.obj", and "a.obj" again if the recording lies in "/s".
    std::string base = setup_folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    return path(std::filesystem::path(written).is_absolute() || base.empty() ? written : base + written);
  };
  // A std::function rather than a plain lambda, because it calls itself for the action nested in a
  // dialog's answer.
  std::function<tamrel_host::UserAction(const tamrel_host::UserAction&)> rebase;
  rebase = [&](const tamrel_host::UserAction& action) {
    tamrel_host::UserAction out = action;
    std::visit(
        [&](auto& step) {
          using Step = std::decay_t<decltype(step)>;
          if constexpr (std::is_same_v<Step, tamrel_host::act::AddObjObject> ||
                        std::is_same_v<Step, tamrel_host::act::SaveScene> ||
                        std::is_same_v<Step, tamrel_host::act::LoadScene> ||
                        std::is_same_v<Step, tamrel_host::act::WritePicture>) {
            step.path = moved(step.path);
          } else if constexpr (std::is_same_v<Step, tamrel_host::act::AnswerDialog>) {
            if (step.file) step.file = moved(*step.file);
            // The nested action is shared and const, so a changed copy takes its place and the
            // parsed one stays as it was.
            if (step.during) step.during = std::make_shared<const tamrel_host::UserAction>(rebase(*step.during));
          }
        },
        out.step);
    return out;
  };
  return action(rebase(*parsed));
}

std::string SessionRecorder::file_name() const {
  return path_.empty() ? std::string() : std::filesystem::path(path_).filename().string();
}

std::string SessionRecorder::path(const std::string& file) const {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(file, ec).lexically_normal().generic_string();
  if (ec) return file;
  // The size test keeps the folder itself absolute; cutting its prefix off would leave an empty
  // path.
  if (!folder_.empty() && absolute.compare(0, folder_.size(), folder_) == 0 && absolute.size() > folder_.size())
    return absolute.substr(folder_.size());
  return absolute;
}

}  // namespace tamrel_view
