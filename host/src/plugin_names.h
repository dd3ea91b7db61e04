// What a name the plug-in gives the host may be: its own name, written into messiahEntry's
// buffer, and each module's name at fxModuleRegister. The buffer holds 255 bytes of name; the
// host shows the names and finds modules by them (an action names its module), so a name is
// 1 to 255 characters of printable ASCII: bytes from 0x80 are other letters in each code page,
// and control bytes are no letters at all.
#ifndef TAMREL_HOST_PLUGIN_NAMES_H
#define TAMREL_HOST_PLUGIN_NAMES_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tamrel_host {

constexpr size_t kMostNameBytes = 255;

// Why `name` is no name ("of 255 bytes has byte 0xFF at 0; a name is ..."), or empty when it is
// one. `longer`: the name went on past kMostNameBytes bytes (only its first ones were read).
std::string name_problem(std::string_view name, bool longer);

}  // namespace tamrel_host

#endif
