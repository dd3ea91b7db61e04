// tamrel-host: loads Tamrel.mp into the stand-in host and shows what the host saw, runs a
// session script of user actions on it, or checks a weight table before it is loaded.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "dialog_answerer.h"
#include "session.h"
#include "session_commands.h"
#include "table_check.h"
#include "tamrel_host/file_version.h"
#include "tamrel_host/host.h"
#include "tamrel_host/regular_file.h"
#include "validate_command.h"
#include "weight_map_commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The cast makes a negative value print as its 64-bit pattern: -1 becomes 0xFFFFFFFFFFFFFFFF,
// which is 18 characters and a terminator, so 24 bytes hold the longest result.
std::string hex(int64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

// Loads and initialises the plug-in; false after telling why.
bool start(tamrel_host::Host& host, const std::string& plugin, int32_t* status) {
  std::string error;
  if (!host.load(plugin, &error)) {
    std::cout << "cannot load " << plugin << ": " << error << "\n";
    return false;
  }
  *status = host.initialise();
  return true;
}

// Prints all it has gathered even when the plug-in refuses to initialise, since the lookups that
// found nothing may be what the user needs to see. Gives 0 only when the status is 0 and the host
// recorded no failure; a plug-in that cannot be loaded ends early with 1.
int show_plugin(const std::string& plugin) {
  // Before loading: a Windows DLL shows its version here even where it cannot be loaded.
  const std::optional<tamrel_host::FileVersion> version = tamrel_host::plugin_file_version(plugin);
  std::cout << "version: " << (version ? tamrel_host::version_text(*version) : "none") << "\n";
  tamrel_host::Host host;
  // Set before start(), so that a message shown while the plug-in loads or initialises is printed
  // too.
  host.on_message([](const tamrel_host::MessageBox& message) { std::cout << "message: " << message.line() << "\n"; });
  int32_t status = 0;
  if (!start(host, plugin, &status)) return 1;
  std::cout << "status: " << status << (status == 0 ? " (initialised)" : " (refused)") << "\n";
  std::cout << "name: \"" << host.name_buffer() << "\"\n";
  size_t unanswered = 0;
  for (const tamrel_host::Lookup& lookup : host.lookups()) {
    if (!lookup.answered) {
      ++unanswered;
      std::cout << "not found: " << lookup.name << " (group " << hex(lookup.group) << ")\n";
    }
  }
  std::cout << "host functions looked up: " << host.lookups().size() << ", not found: " << unanswered << "\n";
  for (const tamrel_host::ModuleRecord& module : host.modules()) {
    std::cout << "module \"" << module.name << "\": type " << module.type << ", options " << hex(module.options)
              << "\n";
    std::cout << "  description: \"" << module.description << "\"\n";
    for (const auto& mask : module.masks)
      std::cout << "  messages " << mask.first << ": mask " << hex(mask.second) << "\n";
  }
  for (const std::string& failure : host.failures()) std::cout << "failure: " << failure << "\n";
  return status == 0 && host.failures().empty() ? 0 : 1;
}

// run() binds its command line options to these fields by address, so the struct has to live until
// the parsing is done.
struct SessionArgs {
  std::string plugin, script;
  tamrel_host::SessionOptions options;
};

// The script is checked and opened before the plug-in is loaded, so a wrong path is told without
// running any plug-in code. Past that point the result is that of run_session.
int run_script(const SessionArgs& args) {
  // A folder would read as an empty session, a pipe or a device as whatever it gives.
  if (const std::string why = tamrel_host::regular_file_problem(args.script); !why.empty()) {
    std::cout << "cannot read " << args.script << ": " << why << "\n";
    return 1;
  }
  std::ifstream script(args.script, std::ios::binary);
  // A regular file may still refuse to open, for instance for want of read permission.
  if (!script) {
    std::cout << "cannot read " << args.script << "\n";
    return 1;
  }
  tamrel_host::Host host;
  host.on_message([](const tamrel_host::MessageBox& message) { std::cout << "message: " << message.line() << "\n"; });
  if (args.options.trace)
    host.on_call([](const tamrel_host::HostCall& call) { std::cout << "call: " << call.text() << "\n"; });
  int32_t status = 0;
  if (!start(host, args.plugin, &status)) return 1;
  // Unlike show_plugin, a session stops here: its actions need an initialised plug-in.
  if (status != 0) {
    std::cout << "error: messiahEntry gave " << status << ", the plug-in is not initialised\n";
    return 1;
  }
  // A copy, because args is const and the base folder is known only here.
  tamrel_host::SessionOptions options = args.options;
  // With an error code, absolute() reports a failure there instead of throwing; the code is not
  // looked at.
  std::error_code ignored;
  const std::filesystem::path script_path = std::filesystem::absolute(args.script, ignored);
  // The script's own folder, not the current one: for runs/a.txt started in /work it is
  // /work/runs.
  options.base_dir = script_path.parent_path().string();
  const int result = tamrel_host::run_session(host, script, options, std::cout);
  std::cout.flush();
  return result;
}

// Declares the options, lets read_command_line parse them, then tries the subcommands before the
// plain PLUGIN [SESSION] form. A new subcommand has to be handled above the check for an empty
// PLUGIN, or it would be answered with that error.
int run(int argc, char** argv) {
  CLI::App app(
      "Loads Tamrel.mp into the stand-in host: shows what the host saw, or runs a session script of user "
      "actions on it.",
      "tamrel-host");
  SessionArgs args;
  app.add_option("PLUGIN", args.plugin, "the plug-in: Tamrel.mp (a Windows DLL), or the Linux build's")->type_name("");
  app.add_option("SESSION", args.script, "a session script to run on the plug-in (--help lists its commands)")
      ->type_name("");
  app.add_flag("--trace", args.options.trace, "prints every host call, and the result of each action");
  app.add_flag("--times", args.options.times, "prints how long each line took");
  app.add_option("--picture", args.options.picture_path, "writes the picture of the edit view at the end")
      ->option_text("FILE.png");
  // Where the external dialog is not available the flag is not declared at all, so it is also
  // missing from the help.
  if (tamrel_host::kExternalDialogAvailable)
    app.add_flag("--external-dialog", args.options.external_dialog,
                 "leaves the system's open-file dialog to something outside the process");

  CLI::App* check = app.add_subcommand("check-wt", "tells what the plug-in would load from a weight table");
  std::string table;
  check->add_option("FILE", table, "the weight table")->required()->type_name("");

  const tamrel_host::WeightMapCommands weight_map_commands(app);

  // The validator reads its own options.
  CLI::App* validate = app.add_subcommand("validate",
                                          "runs the validator's checks on the plug-in, each in a child process "
                                          "(tamrel-host validate --help tells its options)");
  // Without arguments set_help_flag takes the help flag away, so that --help after validate is
  // left among the remaining words and reaches the validator instead of printing this program's
  // help.
  validate->prefix_command()->set_help_flag();

  const auto session_commands = [](std::ostream& out) { tamrel_host::print_commands(out); };
  // A value means the run ends here with that exit status; without one the parsed options are in
  // place and the work goes on.
  if (const std::optional<int> status = tamrel_host::read_command_line(app, argc, argv, session_commands))
    return *status;

  if (check->parsed()) return check_weight_table(table, std::cout);
  if (const std::optional<int> status = weight_map_commands.run(std::cout, std::cerr)) return *status;
  // The words that were left unparsed go on to the validator, along with the name this program was
  // started by.
  if (validate->parsed()) return tamrel_validate::validate_command(validate->remaining(), argv[0]);
  if (args.plugin.empty()) return tamrel_host::command_line_error(app, "which plug-in? PLUGIN is needed");
  if (args.script.empty()) {
    // These options act on a session only, so giving one without a script is an error rather than
    // being silently ignored.
    if (args.options.trace || args.options.times || !args.options.picture_path.empty() || args.options.external_dialog)
      return tamrel_host::command_line_error(app, "--trace, --times, --picture and --external-dialog need a SESSION");
    return show_plugin(args.plugin);
  }
  return run_script(args);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as the native build: no carriage returns added to the output.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  try {
    // The value becomes the exit status of the process, so each branch of run() has to give a
    // meaningful one.
    return run(argc, argv);
  } catch (const std::exception& e) {
    // Nothing is thrown on purpose: the sessions report what fails on their lines.
    std::cerr << "tamrel-host: " << e.what() << "\n";
    return 1;
  }
}
