// `tamrel-host validate`: runs the table of checks on a plug-in file, each case out of process.
#ifndef TAMREL_VALIDATE_VALIDATE_COMMAND_H
#define TAMREL_VALIDATE_VALIDATE_COMMAND_H

#include <string>
#include <vector>

#include "case_progress.h"
#include "check.h"

namespace tamrel_validate {

// `words` are the arguments after "validate"; `self` is this program. Gives the exit status: 0
// when nothing failed or crashed, 1 otherwise, 2 for a usage error.
int validate_command(const std::vector<std::string>& words, const std::string& self);

constexpr int kCannotWriteStatus = 4;  // a child's exit status when it cannot write its results

// In a child process: runs cases [from, to) of the check, each result written to `result_file`
// as it ends, a line "INDEX<tab>OUTCOME<tab>SECONDS<tab>DETAILS" (the details' line ends and
// tabs escaped). Every case runs as a case does: its last host calls and a crash's place kept in
// `progress`, a fork in it or a standard stream closed by it failing it. Gives the exit status.
int run_cases(const Settings& settings, const Check& check, const std::vector<std::string>& names, size_t from,
              size_t to, const std::string& result_file, Progress* progress);
// A field of that line, escaped and read back; an outcome's name read back.
std::string escaped_field(const std::string& s);
std::string unescaped_field(const std::string& s);
Outcome outcome_of(const std::string& word);

}  // namespace tamrel_validate

#endif
