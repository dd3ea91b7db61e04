// The host's record of what went wrong: strictness failures, each with the last host calls, and
// notes of requests it answered quietly.
#include <string>
#include <utility>

#include "host_impl.h"

namespace tamrel_host {

void Host::Impl::fail(const std::string& what) {
  std::string text = what;
  if (recent.size() != 0) {
    text += "\n  last host calls:";
    for (size_t i = 0; i < recent.size(); ++i) text += "\n    " + recent.at(i).line();
  }
  failures.push_back(std::move(text));
}

void Host::Impl::note(const std::string& what) { notes.push_back(what); }

}  // namespace tamrel_host
