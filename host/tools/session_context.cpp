// The arguments that several session commands take: see session_context.h.
#include "session_context.h"

#include "user_action.h"

namespace tamrel_host {

std::string SessionContext::object_arg(const Token& token, Handle* object) const {
  std::string error;
  *object = find_named_object(host, token.text, &error);
  return error;
}

void SessionContext::show_result(int32_t result) const {
  if (options.trace) out << "result: " << result << '\n';
}

}  // namespace tamrel_host
