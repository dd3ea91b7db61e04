// The programs' command lines: see command_line.h.
#include "command_line.h"

#include <algorithm>
#include <iostream>

namespace tamrel_host {

namespace {

// A word starting with '/' is a path on every build, never an option as Windows programs
// may read it.
void no_windows_style_options(CLI::App& app) {
  app.allow_windows_style_options(false);
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) no_windows_style_options(*sub);
}

}  // namespace

std::optional<int> read_command_line(CLI::App& app, const std::vector<std::string>& args, const MoreHelp& more_help) {
  no_windows_style_options(app);
  // CLI11 takes the words last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    if (more_help) more_help(std::cout);
    return 0;
  } catch (const CLI::ParseError& e) {
    return command_line_error(app, e.what());
  }
  return std::nullopt;
}

std::optional<int> read_command_line(CLI::App& app, int argc, const char* const* argv, const MoreHelp& more_help) {
  return read_command_line(app, std::vector<std::string>(argv + std::min(argc, 1), argv + argc), more_help);
}

int command_line_error(const CLI::App& app, const std::string& what) {
  std::cerr << app.get_name() << ": " << what << "\n" << app.help();
  return kUsageExitCode;
}

}  // namespace tamrel_host
