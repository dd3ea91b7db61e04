// The command lines of the host side's programs (tamrel-host, its validate subcommand,
// tamrel-view), read by CLI11 from the definitions of their options: one exit code for a command
// line that a program cannot read, and one way of saying what is wrong with it.
#ifndef TAMREL_HOST_COMMAND_LINE_H
#define TAMREL_HOST_COMMAND_LINE_H

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tamrel_host {

// What every program gives for a command line it cannot read.
constexpr int kUsageExitCode = 2;

// Something for a program to print after its usage when asked for help, such as the session
// language's commands; may be empty.
using MoreHelp = std::function<void(std::ostream& out)>;

// Reads `args`, the words after the program's name, into the options and subcommands defined on
// `app` (which keeps what was read, as CLI11 does). Gives none when they were read and the
// program goes on. Otherwise gives the program's exit code after saying why: -h or --help prints
// the usage (written by CLI11 from `app`'s definitions) to standard output, then `more_help`,
// and gives 0; words that do not fit the definitions print the usage error (see below) and give
// kUsageExitCode.
std::optional<int> read_command_line(CLI::App& app, const std::vector<std::string>& args,
                                     const MoreHelp& more_help = nullptr);

// The same for main's arguments.
std::optional<int> read_command_line(CLI::App& app, int argc, const char* const* argv,
                                     const MoreHelp& more_help = nullptr);

// Prints a usage error to standard error: "PROGRAM: WHAT", then the usage written from `app`'s
// definitions. Gives kUsageExitCode, for a program that finds the error after reading (two
// options that do not go together, say) to return.
int command_line_error(const CLI::App& app, const std::string& what);

}  // namespace tamrel_host

#endif
