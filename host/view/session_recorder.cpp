// The recording of a live session: see session_recorder.h.
#include "session_recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tamrel_view {

SessionRecorder::~SessionRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  // Every line reaches the system as it is written: nothing waits in a buffer for a crash.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  folder_ = ec ? std::string() : absolute.parent_path().generic_string();
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  line("# recorded by tamrel-view; replay: tamrel-host PLUGIN THIS-FILE");
  return true;
}

void SessionRecorder::line(const std::string& text) {
  if (file_ == nullptr) return;
  const std::string whole = text + "\n";
  std::fwrite(whole.data(), 1, whole.size(), file_);
  std::fflush(file_);
}

std::string SessionRecorder::path(const std::string& file) const {
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(file, ec).lexically_normal().generic_string();
  if (ec) return file;
  if (!folder_.empty() && absolute.compare(0, folder_.size(), folder_) == 0 && absolute.size() > folder_.size())
    return absolute.substr(folder_.size());
  return absolute;
}

}  // namespace tamrel_view
