// `tamrel-host validate fuzz`: random user sessions in child processes until a duration runs
// out; each distinct failure shrunk to a minimal session and written as a .session file, which
// `--reproduce FILE` replays with its host-call trace and verdict.
#ifndef TAMREL_VALIDATE_FUZZ_COMMAND_H
#define TAMREL_VALIDATE_FUZZ_COMMAND_H

#include <string>
#include <vector>

namespace tamrel_validate {

// `words` are the arguments after "fuzz"; `self` is this program. Gives the exit status: 0 when
// nothing failed, 1 when a failure was found (or the replayed session failed), 2 for a usage
// error.
int fuzz_command(const std::vector<std::string>& words, const std::string& self);

}  // namespace tamrel_validate

#endif
