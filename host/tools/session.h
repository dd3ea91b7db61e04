// The session language of tamrel-host: one user action per line, '#' starts a comment.
#ifndef TAMREL_HOST_SESSION_H
#define TAMREL_HOST_SESSION_H

#include <iosfwd>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

struct SessionOptions {
  bool trace = false;            // print every host call
  bool times = false;            // print how long each line took, for the benchmarks
  bool external_dialog = false;  // leave the system's dialog to something outside the process
  std::string picture_path;      // write the picture of the edit view at the end, when set
  std::string base_dir;          // relative paths in the script are taken from here
};

// Runs the script on `host` (plug-in already loaded), printing to `out`. Gives the exit status:
// 0; 1 on a script error (reported with its line number), which stops the script; 2 when the
// host recorded a strictness failure.
int run_session(Host& host, std::istream& script, const SessionOptions& options, std::ostream& out);

}  // namespace tamrel_host

#endif
