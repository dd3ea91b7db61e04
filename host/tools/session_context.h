// What the commands of a running session share: the host, the output, the dialog answerer and
// what the session has seen so far, with the reading of an object argument.
#ifndef TAMREL_HOST_SESSION_CONTEXT_H
#define TAMREL_HOST_SESSION_CONTEXT_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "script_tokens.h"
#include "session.h"
#include "tamrel_host/host.h"

namespace tamrel_host {

using Args = std::vector<Token>;  // a script line: the command, then its arguments

struct SessionContext {
  Host& host;
  const SessionOptions& options;
  std::ostream& out;
  DialogAnswerer& dialog;
  std::string during_error;     // what was wrong with an action done while a dialog was open
  size_t messages_checked = 0;  // messages before this index were matched or passed over
  // Held while the session runs: what outlives it (a dialog's answer still queued) sees it end.
  std::shared_ptr<const int> alive = std::make_shared<const int>(0);

  // Gives an empty string, or what is wrong with the argument.
  std::string object_arg(const Token& token, Handle* object) const;
  // The result of a user action, shown with --trace.
  void show_result(int32_t result) const;
};

}  // namespace tamrel_host

#endif
