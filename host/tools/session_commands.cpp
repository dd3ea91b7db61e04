// The session language's commands and their table: see session_commands.h.
#include "session_commands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tamrel_host/picture.h"
#include "tamrel_host/text.h"
#include "weight_record.h"

namespace tamrel_host {

namespace {

// ---- checks and printing ------------------------------------------------------------------------

std::string expect_summary(SessionContext& s, const Command& command, const Args& a) {
  // The text must stand in quotes: a bare word gets the usage message even when it equals the
  // summary line.
  if (!a[1].quoted) return usage_error(command.syntax);
  const std::string now = s.host.summary_line();
  if (now != a[1].text) return "the summary reads \"" + escaped(now) + "\", expected \"" + escaped(a[1].text) + "\"";
  return {};
}

// Matches a message box shown since the last expect-message; "none" wants none at all.
std::string expect_message(SessionContext& s, const Command& /*command*/, const Args& a) {
  const std::vector<MessageBox>& messages = s.host.messages();
  // Clamped to the size of the list, so that `messages[from]` below is read only where there is
  // such a message.
  const size_t from = s.messages_checked < messages.size() ? s.messages_checked : messages.size();
  // All messages count as passed over from here on, also when the check fails; only a match below
  // moves the mark back.
  s.messages_checked = messages.size();
  // Only the bare word is special: a quoted "none" is looked for as the text of a message box.
  if (!a[1].quoted && a[1].text == "none") {
    if (from == messages.size()) return {};
    return "a message was shown: " + messages[from].line();
  }
  for (size_t i = from; i < messages.size(); ++i) {
    if (messages[i].text == a[1].text) {
      // The messages after the match stay open for the next expect-message. With A, B and C new,
      // expecting B leaves the mark behind B: A is passed over and C can still be matched.
      s.messages_checked = i + 1;
      return {};
    }
  }
  std::string error = "no message \"" + escaped(a[1].text) + "\" was shown";
  if (from < messages.size()) error += "; the last one was " + messages.back().line();
  return error;
}

std::string expect_weight(SessionContext& s, const Command& command, const Args& a) {
  uint32_t index = 0;
  float value = 0;
  // Both must be numbers to their last character: an index of "-1" or "1.5" gets the usage
  // message, "+2" is read as 2. This comes before the object is looked up, so a bad number is
  // reported first.
  if (!parse_number(a[2].text, &index) || !parse_number(a[3].text, &value)) return usage_error(command.syntax);
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  WeightRecord record;
  if (!read_weight_record(s.host, object, &record))
    return "\"" + s.host.object_name(object) + "\" has no weight record";
  // Points count from 0: with a count of 4, index 3 is the last and 4 is refused. The test has to
  // come before `table` is read below.
  if (record.table == nullptr || index >= record.count) return "the weight map has no point " + a[2].text;
  // Compared exactly, without a tolerance. The script's value was read straight into a float, so
  // 0.1 matches a weight stored as the float nearest to 0.1. An expected nan never matches, since
  // it equals nothing.
  if (record.table[index] != value)
    return "weight " + a[2].text + " is " + float_text(record.table[index]) + ", expected " + float_text(value);
  return {};
}

std::string print_summary(SessionContext& s, const Command& /*command*/, const Args& /*args*/) {
  s.out << "summary: " << escaped(s.host.summary_line()) << '\n';
  return {};
}

std::string print_weights(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  WeightRecord record;
  // A missing record is something to print here and the script goes on, while expect-weight fails
  // on it.
  if (!read_weight_record(s.host, object, &record)) {
    s.out << "weights: " << s.host.object_name(object) << " has no record\n";
    return {};
  }
  // The count is printed signed: 4294967295 shows as -1.
  s.out << "weights: " << s.host.object_name(object) << " \"" << escaped(record.name) << "\" "
        << static_cast<int32_t>(record.count) << (record.table == nullptr ? " (no table)" : "") << '\n';
  if (record.table != nullptr) {
    for (uint32_t i = 0; i < record.count; ++i) s.out << "weight: " << i << ' ' << float_text(record.table[i]) << '\n';
  }
  return {};
}

// ---- the table ----------------------------------------------------------------------------------

using K = CommandKind;

// Handlers index their arguments unchecked, so the minimum count must cover the highest one a
// handler reads: expect_weight reads `a[3]` and has a minimum of 3.
constexpr Command kCommands[] = {
    {{"expect-summary", 1, 1, "\"TEXT\"", "the panel's summary line reads exactly this"}, K::Check, expect_summary},
    {{"expect-message", 1, 1, "\"TEXT\" | none",
      "such a message box was shown since the last expect-message (none: no message box)"},
     K::Check,
     expect_message},
    {{"expect-weight", 3, 3, "OBJECT INDEX VALUE", "a weight of the object's record is this float"},
     K::Check,
     expect_weight},
    {{"print-summary", 0, 0, "", "prints the panel's summary line"}, K::Print, print_summary},
    {{"print-weights", 1, 1, "OBJECT", "prints the record's name, count and every weight"}, K::Print, print_weights},
};

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.syntax.name == name) return &command;
  }
  return nullptr;
}

void print_command(std::ostream& out, const CommandSyntax& command) {
  out << "  " << command.name;
  if (!command.usage.empty()) out << ' ' << command.usage;
  out << "\n      " << command.description << '\n';
}

// The answer is shown only with --trace; the values and the ignored indices are printed without it
// too.
void show_weight_tool(const SessionContext& s, const WeightToolResult& result) {
  if (s.options.trace) s.out << "weight-tool: answer " << result.answer << '\n';
  for (const auto& value : result.values)
    s.out << "weight-tool: " << value.first << ' ' << float_text(value.second) << '\n';
  if (!result.ignored.empty()) {
    s.out << "weight-tool: ignored";
    for (int32_t index : result.ignored) s.out << ' ' << index;
    s.out << '\n';
  }
}

}  // namespace

std::string run_action(SessionContext& session, const UserAction& action) {
  ActionTarget target{session.host, &session.dialog, session.options.base_dir, nullptr};
  // An action done while a dialog is up: its error is the line's that opened the dialog.
  // A dialog answered after the session ended (its answer queued by the session's last lines,
  // the host used on) finds the session gone: what it was to do meanwhile is not done.
  target.during = [&session, alive = std::weak_ptr<const int>(session.alive)](const UserAction& during) {
    // This must come before any use of `session`, a reference that dangles once the session has
    // ended. The capture is weak because a shared one would itself keep `alive` from expiring.
    if (alive.expired()) return;
    if (session.options.trace) session.out << "during dialog: " << action_name(during) << '\n';
    // The action gets a target of its own, so one that opens a dialog in turn can have actions
    // done during that one too.
    const std::string error = run_action(session, during);
    // The first error is kept; run_line reports it when the line has no error of its own, then
    // clears it for the next line.
    if (!error.empty() && session.during_error.empty()) session.during_error = error;
  };
  const ActionOutcome outcome = deliver(action, target);
  if (outcome.result) session.show_result(*outcome.result);
  if (outcome.weight_tool) show_weight_tool(session, *outcome.weight_tool);
  if (outcome.exported) {
    // The warning is only printed: whether the line fails rests on `outcome.error`, returned after
    // everything else was shown.
    if (!outcome.exported->name_warning.empty())
      session.out << "export-wt: warning: " << outcome.exported->name_warning << '\n';
    session.out << "export-wt: " << outcome.exported->weights << " weights, " << outcome.exported->not_handed
                << " points given no weight (written as 0)\n";
  }
  return outcome.error;
}

std::string run_command(SessionContext& session, const Args& args) {
  // Actions are looked up first, so an action would hide a check or print of the same name.
  // parse_action gets the whole line and fills `error` when it gives no action.
  if (find_action_command(args[0].text) != nullptr) {
    std::string error;
    const std::optional<UserAction> action = parse_action(args, &error);
    return action ? run_action(session, *action) : error;
  }
  const Command* command = find_command(args[0].text);
  if (command == nullptr) return "unknown command \"" + escaped(args[0].text) + "\"";
  const size_t count = args.size() - 1;
  // `args` includes the command's name: "expect-weight Box 3 0.5" has 4 words and a count of 3.
  // `kAnyCount` lifts the upper limit only; the minimum still holds.
  if (count < command->syntax.min_args || (command->syntax.max_args != kAnyCount && count > command->syntax.max_args))
    return usage_error(command->syntax);
  return command->handler(session, *command, args);
}

void print_commands(std::ostream& out) {
  out << "session commands (one a line; '#' starts a comment; quoted strings take \\n \\r \\t \\\" \\\\ \\xHH):\n";
  for (const CommandSyntax& command : action_commands()) print_command(out, command);
  for (const Command& command : kCommands) print_command(out, command.syntax);
}

}  // namespace tamrel_host
