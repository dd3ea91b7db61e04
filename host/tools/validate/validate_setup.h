// What a run of the validator sets up before anything runs, shared by its commands: its numbers
// read whole and within range, its paths made absolute, its work folder checked, its seed.
#ifndef TAMREL_VALIDATE_VALIDATE_SETUP_H
#define TAMREL_VALIDATE_VALIDATE_SETUP_H

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tamrel_validate {

constexpr uint64_t kMostJobs = 256;            // -j
constexpr double kLongestTimeout = 24 * 3600;  // the most seconds an option of seconds takes

// A whole number in decimal digits alone, from `least` to `most`: no sign, point, exponent or
// base, nothing after it, nothing beyond the range (CLI11 itself would wrap -1 and cut 1e30).
CLI::Validator whole_number(uint64_t least, uint64_t most);
// Seconds in decimal, more than 0 and at most a day.
CLI::Validator decimal_seconds();

// This program's own file, wherever it was started from: a name found on the search path stays
// as it is, a path is made absolute.
std::string own_program(const std::string& self);
// A path taken against the folder the validator started in, so that nothing depends on the
// working folder later (the system's open-file dialog changes it, and so may the plug-in).
std::string absolute_path(const std::string& path);
// Why files cannot be written in the work folder: a probe of 64 KiB written whole and removed;
// empty when they can.
std::string work_folder_problem(const std::string& dir);
uint64_t fresh_seed();
// Seconds of the steady clock since `start`.
double seconds_since(std::chrono::steady_clock::time_point start);
// The work folder: `*out_dir` (--out's), or when it is empty a new one in the system's
// temporary folder, named after this process and made afresh (never one that was there;
// `*own` then true); made with its .work folder and checked. When files cannot be written in it, gives the exit status
// (1 for a folder of its own, the usage error's for --out's) after `program` said why on standard error.
std::optional<int> set_up_work_folder(const std::string& program, std::string* out_dir, bool* own);
// Whether this program can load the file: its own kind of library; why not otherwise.
bool loadable_here(const std::string& plugin, std::string* why);

}  // namespace tamrel_validate

#endif
