// The example sessions and tables, built into the validator so that it needs no source tree:
// written out to the output folder where a check runs them.
#ifndef TAMREL_VALIDATE_EXAMPLE_FILES_H
#define TAMREL_VALIDATE_EXAMPLE_FILES_H

#include <string>
#include <vector>

namespace tamrel_validate {

struct ExampleFile {
  std::string name;  // "paint.session", "check-wt/odd.wt"
  std::string bytes;
};

const std::vector<ExampleFile>& example_files();

// Writes every example file under `dir` (kept as they are when already there); false when one
// cannot be written.
bool write_example_files(const std::string& dir);

}  // namespace tamrel_validate

#endif
