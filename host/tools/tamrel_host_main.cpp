// tamrel-host: loads Tamrel.mp into the stand-in host and shows what the host saw, runs a
// session script of user actions on it, or checks a weight table before it is loaded.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dialog_answerer.h"
#include "session.h"
#include "session_commands.h"
#include "table_check.h"
#include "tamrel_host/file_version.h"
#include "tamrel_host/host.h"
#include "validate_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Lists --external-dialog only where kExternalDialogAvailable holds, the same constant that main
// tests before it accepts the option, so the two agree.
void print_usage(std::ostream& out) {
  out << "usage: tamrel-host PLUGIN\n"
         "         loads the plug-in, initialises it and prints what the host saw\n"
         "       tamrel-host PLUGIN SESSION [--trace] [--times] [--picture FILE.png]"
      << (tamrel_host::kExternalDialogAvailable ? " [--external-dialog]" : "")
      << "\n"
         "         runs the session script on the plug-in\n"
         "       tamrel-host check-wt FILE\n"
         "         tells what the plug-in would load from a weight table\n"
         "       tamrel-host validate PLUGIN [--list] [--only PATTERN] [--skip PATTERN] [--seed N] [--repeat N]\n"
         "                            [--timeout S] [--in-process] [--json FILE] [--out DIR]\n"
         "         runs the validator's checks on the plug-in, each in a child process\n";
}

// Shows the bits as unsigned, so -1 comes out as 0xFFFFFFFFFFFFFFFF; those 18 characters and the
// terminator fit the buffer.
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
  // True says only that the plug-in was loaded: it may still have refused to initialise, so the
  // callers test *status themselves.
  return true;
}

// Gives 0 only when the plug-in loads, initialises with status 0 and leaves no failure recorded in
// the host. Functions that were looked up and not found are listed, but do not change the result
// by themselves.
int show_plugin(const std::string& plugin) {
  // Before loading: a Windows DLL shows its version here even where it cannot be loaded.
  const std::optional<tamrel_host::FileVersion> version = tamrel_host::plugin_file_version(plugin);
  std::cout << "version: " << (version ? tamrel_host::version_text(*version) : "none") << "\n";
  tamrel_host::Host host;
  // Set before start(), so that messages shown while the plug-in loads and initialises are printed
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

struct SessionArgs {
  std::string plugin, script;
  tamrel_host::SessionOptions options;
};

int run_script(const SessionArgs& args) {
  // Opened before the plug-in is loaded, so an unreadable script ends the run without starting it.
  // Binary mode hands the line endings to the session unchanged.
  std::ifstream script(args.script, std::ios::binary);
  if (!script) {
    std::cout << "cannot read " << args.script << "\n";
    return 1;
  }
  tamrel_host::Host host;
  host.on_message([](const tamrel_host::MessageBox& message) { std::cout << "message: " << message.line() << "\n"; });
  // Also set ahead of start(), so that --trace shows the calls made during initialisation.
  if (args.options.trace)
    host.on_call([](const tamrel_host::HostCall& call) { std::cout << "call: " << call.text() << "\n"; });
  int32_t status = 0;
  if (!start(host, args.plugin, &status)) return 1;
  if (status != 0) {
    std::cout << "error: messiahEntry gave " << status << ", the plug-in is not initialised\n";
    return 1;
  }
  tamrel_host::SessionOptions options = args.options;
  std::error_code ignored;
  // A script /work/s.txt gives the base "/work". If the absolute path cannot be formed, the error
  // is dropped and the result is empty; base_dir is then empty too, and SessionContext::path
  // leaves relative names as they are written.
  const std::filesystem::path script_path = std::filesystem::absolute(args.script, ignored);
  options.base_dir = script_path.parent_path().string();
  const int result = tamrel_host::run_session(host, script, options, std::cout);
  std::cout.flush();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The same bytes as the native build: no carriage returns added to the output.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> words(argv + 1, argv + argc);
  // Both cases print the usage, but a call without arguments counts as a usage error (2), while a
  // request for help adds the command table and gives 0.
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    print_usage(std::cout);
    if (words.empty()) return 2;
    std::cout << '\n';
    tamrel_host::print_commands(std::cout);
    return 0;
  }
  // check-wt and validate are tested before the first word is taken as a plug-in path, so a
  // plug-in file of either name has to be given with a directory, such as ./validate.
  if (words[0] == "check-wt") {
    if (words.size() != 2) {
      print_usage(std::cerr);
      return 2;
    }
    return check_weight_table(words[1], std::cout);
  }
  if (words[0] == "validate") {
    return tamrel_validate::validate_command(std::vector<std::string>(words.begin() + 1, words.end()), argv[0]);
  }
  if (words.size() == 1) return show_plugin(words[0]);

  SessionArgs args;
  args.plugin = words[0];
  args.script = words[1];
  for (size_t i = 2; i < words.size(); ++i) {
    if (words[i] == "--trace") {
      args.options.trace = true;
    } else if (words[i] == "--times") {
      args.options.times = true;
    } else if (words[i] == "--picture" && i + 1 < words.size()) {
      // The file name is the next word, taken here so that the loop does not read it as an option.
      // A --picture in last place has none and ends in the unknown option error.
      args.options.picture_path = words[++i];
    } else if (words[i] == "--external-dialog" && tamrel_host::kExternalDialogAvailable) {
      args.options.external_dialog = true;
    } else {
      std::cerr << "tamrel-host: unknown option " << words[i] << "\n";
      print_usage(std::cerr);
      return 2;
    }
  }
  return run_script(args);
}
