// A path as the narrow text this system's file functions take: on Windows in the system's code
// page (the C++ library's path::string() gives UTF-8 there, which those functions misread).
#ifndef TAMREL_VALIDATE_SYSTEM_PATH_H
#define TAMREL_VALIDATE_SYSTEM_PATH_H

#include <filesystem>
#include <string>

namespace tamrel_validate {

std::string system_path(const std::filesystem::path& path);

// A text of the system's code page (a path, a plug-in's text) as UTF-8; as it is elsewhere.
std::string utf8_from_system(const std::string& text);

}  // namespace tamrel_validate

#endif
