// The version that a plug-in file carries in its Windows version resource.
#ifndef TAMREL_HOST_FILE_VERSION_H
#define TAMREL_HOST_FILE_VERSION_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel_host {

struct FileVersion {
  uint16_t major = 0, minor = 0, patch = 0, build = 0;
};

// "1.2.3", or "1.2.3.4" when the fourth number is not 0.
std::string version_text(const FileVersion& version);

// The file version of the fixed part of the version resource of a PE image (a Windows DLL or
// program) held in `image`; none when the bytes are not such an image or carry no resource.
// Reads nothing outside `image`, whatever the bytes say.
std::optional<FileVersion> pe_file_version(const std::vector<unsigned char>& image);

// The file version of the plug-in file at `path`: on Windows as the system's version API reads
// it, elsewhere read from the file when it is a PE image. None for a file without one.
std::optional<FileVersion> plugin_file_version(const std::string& path);

}  // namespace tamrel_host

#endif
