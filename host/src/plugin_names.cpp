/*
 * Words the reason a plug-in's name is refused, stopping at the first problem: too long, empty, or
 * a byte outside printable ASCII. Each reason ends with the shared rule; an empty text accepts the
 * name.
 */
#include "plugin_names.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace tamrel_host {

namespace {
constexpr char kRule[] =
    "; a name is 1 to 255 characters of printable ASCII (0x20 to 0x7E): bytes from 0x80 are other letters in each "
    "code page, and the host finds a module by its name";

bool printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
}  // namespace

std::string name_problem(std::string_view name, bool longer) {
  // Tested first, because a cut name may hold 255 good bytes and would otherwise pass.
  if (longer) return std::string("is longer than ") + std::to_string(kMostNameBytes) + " bytes" + kRule;
  if (name.empty()) return std::string("is empty") + kRule;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (printable(c)) continue;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", c);
    return "of " + std::to_string(name.size()) + " bytes has byte " + byte + " at " + std::to_string(i) + kRule;
  }
  return "";
}

}  // namespace tamrel_host
