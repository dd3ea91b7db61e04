// The commands of the session language, in one table: each command's name, the arguments it
// takes, its usage and its handler. Dispatch, usage errors and the --help listing all come
// from the table.
#ifndef TAMREL_HOST_SESSION_COMMANDS_H
#define TAMREL_HOST_SESSION_COMMANDS_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "session_context.h"

namespace tamrel_host {

enum class CommandKind {
  Action,  // something the user does; may also be done while the dialog is open
  Dialog,  // queues the answer of the next dialog
  Check,   // expect-...: fails the script when the host does not show what it says
  Print,   // print-...: shows part of the host's state
};

struct Command;
// Gives an empty string, or what is wrong with the line.
using CommandHandler = std::string (*)(SessionContext& session, const Command& command, const Args& args);

constexpr size_t kAnyCount = static_cast<size_t>(-1);

struct Command {
  std::string_view name;
  CommandKind kind;
  size_t min_args;               // words after the name
  size_t max_args;               // or kAnyCount
  std::string_view usage;        // the arguments as a usage line shows them
  std::string_view description;  // what the command does, for --help
  CommandHandler handler;
};

// The command named so, or none.
const Command* find_command(std::string_view name);

// "usage: NAME ARGUMENTS", the error of a line that does not fit the command's arguments.
std::string usage_error(const Command& command);

// Runs the command of a script line (args[0] names it) after checking its argument count.
std::string run_command(SessionContext& session, const Args& args);

// Every command with its usage and description, as --help lists them.
void print_commands(std::ostream& out);

}  // namespace tamrel_host

#endif
