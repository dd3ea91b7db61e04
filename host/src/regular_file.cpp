#include "tamrel_host/regular_file.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamrel_host {

namespace {
#if defined(_WIN32)
using StatInfo = struct _stat;
bool is_folder(const StatInfo& info) { return (info.st_mode & _S_IFMT) == _S_IFDIR; }
bool is_regular(const StatInfo& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
#else
using StatInfo = struct stat;
bool is_folder(const StatInfo& info) { return S_ISDIR(info.st_mode); }
bool is_regular(const StatInfo& info) { return S_ISREG(info.st_mode); }
#endif

std::string kind_problem(const StatInfo& info) {
  if (is_folder(info)) return "it is a folder";
  if (!is_regular(info)) return "it is a device or a pipe, not a file";
  return {};
}
}  // namespace

std::FILE* open_regular_file(const std::string& path, std::string* why) {
  std::string problem;
  std::FILE* file = nullptr;
#if defined(_WIN32)
  // A folder does not open here; NUL and CON do, and show as character devices.
  file = std::fopen(path.c_str(), "rb");
  StatInfo info{};
  if (file == nullptr) {
    if (_stat(path.c_str(), &info) == 0) problem = kind_problem(info);
  } else if (_fstat(_fileno(file), &info) != 0) {
    problem = "it cannot be read";
  } else {
    problem = kind_problem(info);
  }
#else
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  StatInfo info{};
  if (fd >= 0) {
    if (fstat(fd, &info) != 0) {
      problem = "it cannot be read";
    } else {
      problem = kind_problem(info);
    }
    if (problem.empty()) {
      const int flags = fcntl(fd, F_GETFL);
      if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) problem = "it cannot be read";
    }
    if (problem.empty()) file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
  }
#endif
  if (file != nullptr && !problem.empty()) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr && problem.empty()) problem = "it cannot be opened";
  if (file == nullptr && why != nullptr) *why = problem;
  return file;
}

std::string regular_file_problem(const std::string& path) {
  std::string why;
  std::FILE* file = open_regular_file(path, &why);
  if (file != nullptr) std::fclose(file);
  return why;
}

std::FILE* create_regular_file(const std::string& path, std::string* why) {
  std::string problem;
  std::FILE* file = nullptr;
  StatInfo info{};
#if defined(_WIN32)
  file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    problem = _fstat(_fileno(file), &info) == 0 ? kind_problem(info) : "it cannot be written";
  } else {
    if (_stat(path.c_str(), &info) == 0) problem = kind_problem(info);
  }
#else
  // A device or a pipe is neither emptied nor waited for.
  if (stat(path.c_str(), &info) == 0) problem = kind_problem(info);
  const int fd = problem.empty() ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666) : -1;
  if (fd >= 0) {
    problem = fstat(fd, &info) == 0 ? kind_problem(info) : "it cannot be written";
    if (problem.empty()) {
      const int flags = fcntl(fd, F_GETFL);
      if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) problem = "it cannot be written";
    }
    if (problem.empty()) file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
  }
#endif
  if (file != nullptr && !problem.empty()) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr && problem.empty()) problem = "it cannot be written";
  if (file == nullptr && why != nullptr) *why = problem;
  return file;
}

}  // namespace tamrel_host
