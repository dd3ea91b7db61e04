// How the tests read the stand-in host's call log.
#ifndef TAMREL_TESTS_CALL_TEXT_H
#define TAMREL_TESTS_CALL_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

// The text the host gives a handle in its call log: kind in the top four bits of the word.
inline std::string handle_text(tamrel_host::Handle h) {
  if (h == nullptr) return "null";
  static const char* const kinds[] = {"none",    "object", "armature", "handle", "action",
                                      "control", "block",  "scene",    "format"};
  const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
  return std::string(kinds[word >> 28]) + "#" + std::to_string(word & 0x0FFFFFFFu);
}

inline std::vector<std::string> texts(const std::vector<tamrel_host::HostCall>& calls) {
  std::vector<std::string> out;
  for (const tamrel_host::HostCall& call : calls) out.push_back(call.text());
  return out;
}

inline std::vector<std::string> functions(const std::vector<tamrel_host::HostCall>& calls) {
  std::vector<std::string> names;
  for (const tamrel_host::HostCall& call : calls) names.push_back(call.function);
  return names;
}

#endif
