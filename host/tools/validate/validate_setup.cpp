#include "validate_setup.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "command_line.h"
#include "library_file.h"
#include "new_folder.h"
#include "system_path.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_validate {

// A whole number in decimal digits alone, from `least` to `most`: no sign, point, exponent or
// base, nothing after it, nothing beyond the range (CLI11 itself would wrap -1 and cut 1e30).
CLI::Validator whole_number(uint64_t least, uint64_t most) {
  return CLI::Validator(
      [least, most](const std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || stop != end || error != std::errc() || value < least || value > most)
          return "\"" + text + "\" is not a whole number from " + std::to_string(least) + " to " + std::to_string(most);
        return "";
      },
      "", "whole number");
}

// Seconds in decimal, more than 0 and at most a day.
CLI::Validator decimal_seconds() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        const bool decimal = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                             text.find('.') == text.rfind('.') && text != ".";
        const double value = decimal ? std::strtod(text.c_str(), nullptr) : 0;
        if (!decimal || !(value > 0) || value > kLongestTimeout)
          return "\"" + text + "\" is not a number of seconds above 0 and at most 86400";
        return "";
      },
      "", "seconds");
}

// This program's own file, wherever it was started from: a name found on the search path stays
// as it is, a path is made absolute.
std::string own_program(const std::string& self) {
#ifdef _WIN32
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length > 0 && length < sizeof path) return std::string(path, length);
#endif
  if (self.find('/') == std::string::npos) return self;
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(self, ignored);
  return absolute.empty() ? self : system_path(absolute.lexically_normal());
}

// Why files cannot be written in the work folder: a probe of 64 KiB written whole and removed.
std::string work_folder_problem(const std::string& dir) {
  const std::string probe = system_path(std::filesystem::path(dir) / ".work" / "probe");
  std::string why;
  tamrel_host::WholeFileWriter writer;
  if (!writer.open(probe, &why) || !writer.write(std::string(size_t{64} << 10, ' ')) || !writer.commit(&why))
    return why.empty() ? "it cannot be written" : why;
  std::remove(probe.c_str());
  return "";
}

// A path taken against the folder the validator started in, so that nothing depends on the working
// folder later (the system's open-file dialog changes it, and so may the plug-in).
std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : system_path(absolute.lexically_normal());
}

uint64_t fresh_seed() {
  std::random_device device;
  return (uint64_t{device()} << 20 ^
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) %
         1000000000u;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {
// The stem of the work folder's name: this process's number, which may well have been another
// run's (Wine gives the first process of each start the same one).
std::string default_out_stem() {
#ifdef _WIN32
  const unsigned long id = GetCurrentProcessId();
#else
  const unsigned long id = static_cast<unsigned long>(getpid());
#endif
  return "tamrel-validate-" + std::to_string(id);
}
}  // namespace

std::optional<int> set_up_work_folder(const std::string& program, std::string* out_dir, bool* own) {
  *own = out_dir->empty();
  if (*own) {
    std::error_code ignored;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    std::string why;
    const std::filesystem::path made = make_new_folder(base, default_out_stem(), &why);
    if (made.empty()) {
      std::cerr << program << ": cannot make a work folder in " << system_path(base) << ": " << why << "\n";
      return 1;
    }
    *out_dir = system_path(made);
  }
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(*out_dir) / ".work", ignored);
  if (const std::string why = work_folder_problem(*out_dir); !why.empty()) {
    std::cerr << program << ": cannot write in the work folder " << *out_dir << ": " << why << "\n";
    if (*own) std::filesystem::remove_all(*out_dir, ignored);
    return *own ? 1 : tamrel_host::kUsageExitCode;
  }
  return std::nullopt;
}

// Whether this program can load the file: its own kind of library.
bool loadable_here(const std::string& plugin, std::string* why) {
  LibraryFile file;
  if (!read_library_file(plugin, &file, why)) return false;
#ifdef _WIN32
  const LibraryFile::Format own = LibraryFile::Format::Pe;
  const char* other = "a Windows DLL loads only in tamrel-host.exe (on Windows, or under Wine)";
  const char* own_text = "this tamrel-host.exe loads only a Windows DLL";
#else
  const LibraryFile::Format own = LibraryFile::Format::Elf;
  const char* other = "a Windows DLL loads only in tamrel-host.exe (on Windows, or under Wine)";
  const char* own_text = "this tamrel-host loads only the Linux build";
#endif
  if (file.format == own && file.library) return true;
  *why = file.format == LibraryFile::Format::Pe ? other : own_text;
  return false;
}

}  // namespace tamrel_validate
