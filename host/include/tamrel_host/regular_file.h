// Files the host and its runner read (whole_file.h writes them): a folder, a device or a pipe where a file is expected
// is refused with a reason, before anything reads from it (a pipe could keep a reader waiting, and a folder reads as
// nothing on some systems).
#ifndef TAMREL_HOST_REGULAR_FILE_H
#define TAMREL_HOST_REGULAR_FILE_H

#include <cstdio>
#include <string>

namespace tamrel_host {

// `path` opened for reading in binary mode when it is a regular file; null otherwise, with the
// reason: "it is a folder", "it is a device or a pipe, not a file", "it cannot be opened".
std::FILE* open_regular_file(const std::string& path, std::string* why);

// Why `path` is not a regular file that can be read: empty when it is one.
std::string regular_file_problem(const std::string& path);

}  // namespace tamrel_host

#endif
