#include "tamrel_host/regular_file.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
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

// `path` opened for reading when it is a regular file.
std::FILE* open_checked(const std::string& path, std::string* why) {
  std::string problem;
  std::FILE* file = nullptr;
  StatInfo info{};
#if defined(_WIN32)
  // A folder does not open here; NUL and CON do, and show as character devices.
  file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) {
    problem = _fstat(_fileno(file), &info) == 0 ? kind_problem(info) : "it cannot be read";
  } else {
    // _stat takes no folder written with a slash at its end; the attributes do.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      problem = "it is a folder";
  }
#else
  // Without O_NONBLOCK, opening a FIFO would wait for its other end.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    problem = fstat(fd, &info) == 0 ? kind_problem(info) : "it cannot be read";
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
}  // namespace

std::FILE* open_regular_file(const std::string& path, std::string* why) { return open_checked(path, why); }

std::string regular_file_problem(const std::string& path) {
  std::string why;
  std::FILE* file = open_regular_file(path, &why);
  if (file != nullptr) std::fclose(file);
  return why;
}

}  // namespace tamrel_host
