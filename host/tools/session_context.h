// What the commands of a running session share: the host, the output, the dialog answerer and
// what the session has seen so far, with the readings of the arguments that several commands
// take.
#ifndef TAMREL_HOST_SESSION_CONTEXT_H
#define TAMREL_HOST_SESSION_CONTEXT_H

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>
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

  // Each gives an empty string, or what is wrong with the argument.
  std::string object_arg(const Token& token, Handle* object) const;
  // A handle of the object's edit armature: "radius", "falloff" or the index of a point.
  std::string handle_arg(Handle object, const Token& which, Handle* handle) const;
  // A script path, relative ones taken from the session's directory.
  std::string path(const std::string& written) const;
  // The result of a user action, shown with --trace.
  void show_result(int32_t result) const;
};

// A whole number or float written in full, with an optional leading '+'.
template <typename Number>
bool parse_number(const std::string& text, Number* value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const std::from_chars_result r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end && begin != end;
}

}  // namespace tamrel_host

#endif
