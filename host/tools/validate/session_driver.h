// Running a session script of the runner's language on a stand-in host from inside a check,
// with the dialog answered the way this build's runner answers it.
#ifndef TAMREL_VALIDATE_SESSION_DRIVER_H
#define TAMREL_VALIDATE_SESSION_DRIVER_H

#include <string>

#include "check.h"

namespace tamrel_validate {

// Initialises the plug-in in `host` and runs `script`, relative paths taken from `dir`. Gives
// the runner's exit status (0, 1 for a script error, 2 for a strictness failure); `output` gets
// what the runner printed.
int run_script(tamrel_host::Host& host, const std::string& script, const std::string& dir, std::string* output);

// A stand-in host with the plug-in loaded and initialised; null after a failed expectation.
CaseHost initialised_host(CaseRun& run);

// A grid object carrying the effect, chosen as its own mesh, with a created map (every weight 0).
tamrel_host::Handle add_with_created_map(tamrel_host::Host& host, const std::string& name, int width, int height);

// The last lines of a runner's output, for the details of a failed case.
std::string output_tail(const std::string& output, size_t lines = 8);

// The folder of the example files under the output folder, written on first use.
std::string examples_dir(CaseRun& run);

}  // namespace tamrel_validate

#endif
