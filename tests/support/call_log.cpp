/*
 * Turns a list of host calls into plain lists, counts and positions that a test can compare
 * directly, keeping no state between calls.
 */
#include "support/call_log.h"

using tamrel_host::HostCall;

std::vector<std::string> texts(const std::vector<HostCall>& calls) {
  std::vector<std::string> out;
  for (const HostCall& call : calls) out.push_back(call.text());
  return out;
}

std::vector<std::string> functions(const std::vector<HostCall>& calls) {
  std::vector<std::string> names;
  for (const HostCall& call : calls) names.push_back(call.function);
  return names;
}

int count_calls(const std::vector<HostCall>& calls, const std::string& function) {
  int n = 0;
  for (const HostCall& call : calls) n += call.function == function ? 1 : 0;
  return n;
}

// A `from` at or past the end gives -1. To find the next match, pass the last index plus one.
int index_of(const std::vector<HostCall>& calls, const std::string& function, size_t from) {
  for (size_t i = from; i < calls.size(); ++i) {
    if (calls[i].function == function) return static_cast<int>(i);
  }
  return -1;
}

// A refresh logged without arguments is passed over, since its code is read from the first.
std::vector<int32_t> refreshes(const std::vector<HostCall>& calls) {
  std::vector<int32_t> codes;
  for (const HostCall& call : calls) {
    if (call.function == "fxInterfaceUpdate" && !call.args.empty()) codes.push_back(std::stoi(call.args[0]));
  }
  return codes;
}

// Code 5 gives "fxInterfaceUpdate(5, 0)".
std::string refresh_call(int32_t code) { return "fxInterfaceUpdate(" + std::to_string(code) + ", 0)"; }
