// `tamrel-host validate`: runs the table of checks on a plug-in file, each case out of process.
#ifndef TAMREL_VALIDATE_VALIDATE_COMMAND_H
#define TAMREL_VALIDATE_VALIDATE_COMMAND_H

#include <string>
#include <vector>

namespace tamrel_validate {

// `words` are the arguments after "validate"; `self` is this program. Gives the exit status: 0
// when nothing failed or crashed, 1 otherwise, 2 for a usage error.
int validate_command(const std::vector<std::string>& words, const std::string& self);

}  // namespace tamrel_validate

#endif
