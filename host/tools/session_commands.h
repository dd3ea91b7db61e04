// The commands of the session language: the actions (user_action.h) and, in one table here,
// the checks and prints, each with the arguments it takes, its usage and its handler.
// Dispatch, usage errors and the --help listing all come from the tables.
#ifndef TAMREL_HOST_SESSION_COMMANDS_H
#define TAMREL_HOST_SESSION_COMMANDS_H

#include <ostream>
#include <string>

#include "session_context.h"
#include "user_action.h"

namespace tamrel_host {

enum class CommandKind {
  Check,  // expect-...: fails the script when the host does not show what it says
  Print,  // print-...: shows part of the host's state
};

struct Command;
// Gives an empty string, or what is wrong with the line.
using CommandHandler = std::string (*)(SessionContext& session, const Command& command, const Args& args);

struct Command {
  CommandSyntax syntax;
  CommandKind kind;
  CommandHandler handler;
};

// Runs the command of a script line (args[0] names it) after checking its argument count: an
// action is read into a UserAction and delivered to the session's host, its outcome shown.
std::string run_command(SessionContext& session, const Args& args);

// Delivers an action to the session's host and shows its outcome (the plug-in's result with
// --trace, what the weight tool handed over); gives what was wrong, or an empty string.
std::string run_action(SessionContext& session, const UserAction& action);

// Every command with its usage and description, as --help lists them.
void print_commands(std::ostream& out);

}  // namespace tamrel_host

#endif
