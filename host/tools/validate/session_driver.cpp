#include "session_driver.h"

#include <sstream>

#include "example_files.h"
#include "session.h"

namespace tamrel_validate {

int run_script(tamrel_host::Host& host, const std::string& script, const std::string& dir, std::string* output) {
  std::ostringstream out;
  // A failed initialisation leaves this at 1, the status of a script error, and the script is not
  // run.
  int status = 1;
  if (host.initialise() != 0) {
    out << "error: messiahEntry did not initialise the plug-in\n";
  } else {
    tamrel_host::SessionOptions options;
    options.base_dir = dir;
    std::istringstream in(script);
    status = tamrel_host::run_session(host, in, options, out);
  }
  if (output != nullptr) *output = out.str();
  return status;
}

CaseHost initialised_host(CaseRun& run) {
  CaseHost host = run.host();
  if (!host || !run.expect(host->initialise() == 0, "messiahEntry did not initialise the plug-in")) return nullptr;
  return host;
}

tamrel_host::Handle add_with_created_map(tamrel_host::Host& host, const std::string& name, int width, int height) {
  const tamrel_host::Handle object = host.add_grid_object(name, width, height, 0.5);
  host.add_effect(object);
  host.choose_object("Obj", object);
  host.press("Create weightmap");
  return object;
}

std::string output_tail(const std::string& output, size_t lines) {
  size_t at = output.size();
  if (at > 0 && output[at - 1] == '\n') --at;
  // Each pass steps back over one line end: for "a\nb\nc\n" and 2 lines, `at` goes 5, 3, 1, and
  // what follows 1 is "b\nc\n".
  for (size_t n = 0; n < lines && at != std::string::npos && at > 0; ++n) at = output.rfind('\n', at - 1);
  std::string tail = at == std::string::npos || at == 0 ? output : output.substr(at + 1);
  while (!tail.empty() && tail.back() == '\n') tail.pop_back();
  return tail;
}

std::string examples_dir(CaseRun& run) {
  std::string dir = run.scratch("examples");
  run.expect(write_example_files(dir), "cannot write the example files to " + dir);
  return dir;
}

}  // namespace tamrel_validate
