// Where the tests and the fuzzers put the files they write: the system's folder for temporary
// files (TMPDIR, else TEMP, else /tmp), each name after "tamrel-" and the process's number, so
// that tests run at once (CTest runs each in a process of its own), and the same tests of other
// builds on the machine, keep apart. Header-only: programs that link no test support use it too.
#ifndef TAMREL_TESTS_SUPPORT_SCRATCH_PATH_H
#define TAMREL_TESTS_SUPPORT_SCRATCH_PATH_H

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::string scratch_path(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = std::getenv("TEMP");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  if (path.back() != '/' && path.back() != '\\') path += '/';
#if defined(_WIN32)
  const long process = _getpid();
#else
  const long process = static_cast<long>(getpid());
#endif
  return path + "tamrel-" + std::to_string(process) + "." + name;
}

#endif
