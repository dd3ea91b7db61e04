#include "new_folder.h"

#include <system_error>

namespace tamrel_validate {

namespace {
constexpr int kMostNames = 10000;  // names tried before giving up
}

std::filesystem::path make_new_folder(const std::filesystem::path& base, const std::string& stem, std::string* why) {
  for (int n = 1; n <= kMostNames; ++n) {
    std::filesystem::path folder = base / (n == 1 ? stem : stem + "-" + std::to_string(n));
    // The folder is made only where nothing of its name is: false for a folder that is there,
    // "file exists" for a file; either way the next name is tried.
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error && error != std::errc::file_exists) {
      *why = error.message();
      return {};
    }
  }
  *why = "every name from " + stem + " to " + stem + "-" + std::to_string(kMostNames) + " is taken";
  return {};
}

}  // namespace tamrel_validate
