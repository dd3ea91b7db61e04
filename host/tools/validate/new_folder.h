// A folder made new for this run alone: never one that was there before, whoever left it.
#ifndef TAMREL_VALIDATE_NEW_FOLDER_H
#define TAMREL_VALIDATE_NEW_FOLDER_H

#include <filesystem>
#include <string>

namespace tamrel_validate {

// Makes a folder in `base` that did not exist: `stem`, or else `stem-2`, `stem-3` and on, each
// made exclusively (a name another run holds, as a folder or a file, is passed over, never
// entered). Gives its path, or an empty one with why in `*why` when none could be made.
std::filesystem::path make_new_folder(const std::filesystem::path& base, const std::string& stem, std::string* why);

}  // namespace tamrel_validate

#endif
