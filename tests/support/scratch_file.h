// Files the tests write for the plug-in to read.
#ifndef TAMREL_TESTS_SUPPORT_SCRATCH_FILE_H
#define TAMREL_TESTS_SUPPORT_SCRATCH_FILE_H

#include <string>

// Writes `bytes` to `path` as they stand, replacing the file: whether all were written.
bool write_file(const std::string& path, const std::string& bytes);

// The bytes of the file at `path`; empty when it cannot be read.
std::string file_text(const std::string& path);

// The text of a weight table named `name` with `count` weights of 0.5.
std::string halves_table_text(const std::string& name, int count);

#endif
