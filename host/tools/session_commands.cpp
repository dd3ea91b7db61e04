// The session language's commands and their table: see session_commands.h.
#include "session_commands.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "tamrel_host/picture.h"
#include "tamrel_host/text.h"
#include "weight_record.h"

namespace tamrel_host {

namespace {

// ---- scene objects ------------------------------------------------------------------------------

std::string no_such_name_yet(const SessionContext& s, const Token& name) {
  // An empty string stands for "nothing wrong", as in the handlers below, so a caller can return a
  // non-empty one as its own error.
  if (s.host.find_object(name.text) != nullptr)
    return "there is an object named \"" + escaped(name.text) + "\" already";
  return {};
}

// The most points a mesh holds: the host functions give point indices and counts as 32-bit
// numbers. A size is checked against it before anything is allocated.
constexpr uint64_t kMostPoints = 2147483647;

std::string too_many_points(uint64_t points) {
  return "a mesh of " + std::to_string(points) + " points is more than the host holds (at most " +
         std::to_string(kMostPoints) + ")";
}

// The two forms are told apart by the number of words, the command included, and by the third
// word: six for a grid, four for an OBJ file. Five words pass the table's limits of 3 to 5
// arguments but fit neither form, and end in the usage text.
std::string object_command(SessionContext& s, const Command& command, const Args& a) {
  const size_t n = a.size();
  if (n == 6 && a[2].text == "grid") {
    int width = 0, height = 0;
    double spacing = 0;
    if (!parse_number(a[3].text, &width) || !parse_number(a[4].text, &height) || !parse_number(a[5].text, &spacing) ||
        width < 1 || height < 1)
      return usage_error(command) + " (WIDTH and HEIGHT: whole numbers of points, at least 1)";
    // Both sides are widened before they are multiplied: 65536 by 65536 is 4294967296, which a
    // 32-bit int cannot hold, and the limit check needs the true product.
    const uint64_t points = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (points > kMostPoints) return too_many_points(points);
    if (auto e = no_such_name_yet(s, a[1]); !e.empty()) return e;
    s.host.add_grid_object(a[1].text, width, height, spacing);
    return {};
  }
  if (n == 4 && a[2].text == "obj") {
    if (auto e = no_such_name_yet(s, a[1]); !e.empty()) return e;
    std::string error;
    if (s.host.add_obj_object(a[1].text, s.path(a[3].text), &error) == nullptr)
      return "cannot read " + a[3].text + ": " + error;
    return {};
  }
  return usage_error(command);
}

std::string move_point(SessionContext& s, const Command& command, const Args& a) {
  int32_t index = 0;
  Point to;
  if (!parse_number(a[2].text, &index) || !parse_number(a[3].text, &to.x) || !parse_number(a[4].text, &to.y) ||
      !parse_number(a[5].text, &to.z))
    return usage_error(command);
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  // Points count from 0, so a mesh of 4 points takes 0 to 3. The check comes before the move, so
  // the host is handed only an index that the mesh has.
  if (index < 0 || static_cast<size_t>(index) >= s.host.mesh(object).points.size()) return "no point " + a[2].text;
  s.host.move_point(object, index, to);
  return {};
}

std::string resize_mesh(SessionContext& s, const Command& command, const Args& a) {
  uint64_t count = 0;
  if (!parse_number(a[2].text, &count)) return usage_error(command);
  // Checked before the object is looked up, so a count that is too large is reported even when the
  // name is wrong too. The limit also keeps the cast to size_t below from losing anything where
  // size_t has 32 bits.
  if (count > kMostPoints) return too_many_points(count);
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  s.host.resize_mesh(object, static_cast<size_t>(count));
  return {};
}

// ---- the effect and the panel -------------------------------------------------------------------

std::string add_effect(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  // A host gives an object an effect once; the plug-in's guard against a second create is tested
  // by sending the message itself.
  if (s.host.has_effect(object)) return "\"" + escaped(a[1].text) + "\" carries the effect already";
  // The result is shown, not judged: the line succeeds whatever comes back, and a script that
  // cares follows it with a check command.
  s.show_result(s.host.add_effect(object));
  return {};
}

std::string remove_effect(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  s.show_result(s.host.remove_effect(object));
  return {};
}

std::string open_panel(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  s.host.open_panel(object);
  return {};
}

// The label of a panel control, then `values` words, then an optional "force".
std::string control_args(const SessionContext& s, const Command& command, const Args& a, size_t values, bool* force) {
  // The checks run from the general to the particular: the label has to be a quoted string, a
  // panel has to be open before a control is looked up in it, and only then are the remaining
  // words counted.
  if (!a[1].quoted) return usage_error(command);
  if (s.host.panel_object() == nullptr) return "no panel is open (use add-effect or panel first)";
  if (s.host.control(a[1].text) == nullptr) return "the panel has no control \"" + escaped(a[1].text) + "\"";
  // The command, the label and the values: for toggle that is 2 + 1 = 3 words, so a fourth is
  // accepted only when it is force. For press it is 2, and the third word is the optional one.
  const size_t words = 2 + values;
  *force = a.size() == words + 1 && a[words].text == "force";
  if (a.size() != words && !*force) return usage_error(command);
  return {};
}

std::string press(SessionContext& s, const Command& command, const Args& a) {
  bool force = false;
  if (auto e = control_args(s, command, a, 0, &force); !e.empty()) return e;
  const std::string& label = a[1].text;
  // The press goes through the dialog answerer because a button may open the open-file dialog. The
  // action captures by reference, which holds because operate gives back the action's result, so
  // the action has run before label and force go away.
  s.show_result(s.dialog.operate([&] { return s.host.press(label, force); }));
  return {};
}

std::string toggle(SessionContext& s, const Command& command, const Args& a) {
  bool force = false;
  if (auto e = control_args(s, command, a, 1, &force); !e.empty()) return e;
  // Tested after control_args, so a missing panel or control is reported ahead of a wrong on/off
  // word.
  if (a[2].text != "on" && a[2].text != "off") return usage_error(command);
  const std::string& label = a[1].text;
  const bool on = a[2].text == "on";
  s.show_result(s.dialog.operate([&] { return s.host.set_toggle(label, on, force); }));
  return {};
}

std::string choose(SessionContext& s, const Command& command, const Args& a) {
  bool force = false;
  if (auto e = control_args(s, command, a, 1, &force); !e.empty()) return e;
  // For none no object is looked up, and the host gets this null handle as the choice.
  Handle chosen = nullptr;
  if (a[2].text != "none") {
    if (auto e = s.object_arg(a[2], &chosen); !e.empty()) return e;
  }
  const std::string& label = a[1].text;
  s.show_result(s.dialog.operate([&] { return s.host.choose_object(label, chosen, force); }));
  return {};
}

// dialog PATH|cancel [during ACTION...]: the action is done while the dialog is open.
std::string dialog(SessionContext& s, const Command& command, const Args& a) {
  const size_t n = a.size();
  // At least one action word has to follow during: dialog PATH during ACTION is the shortest form,
  // with four words. Three words, or another third word, give the usage text.
  const bool during = n >= 4 && a[2].text == "during" && !a[2].quoted;
  if (n != 2 && !during) return usage_error(command);
  std::function<void()> meanwhile;
  if (during) {
    const Command* inner = a[3].quoted ? nullptr : find_command(a[3].text);
    // The inner command is checked now, when the answer is queued, not when the dialog opens. Only
    // Action rows pass, so checks, prints and a further dialog command are refused here.
    if (inner == nullptr || inner->kind != CommandKind::Action)
      return "during takes a user action, not \"" + escaped(a[3].text) + "\"";
    // The closure is kept until the dialog opens, which may be on a later script line, so it owns
    // a copy of its words. The session is held by reference and has to outlive the queued answer.
    // Skipping three words drops dialog, the path and during, which puts the inner command at
    // action[0], where run_command looks for it.
    meanwhile = [&s, action = Args(a.begin() + 3, a.end())] {
      if (s.options.trace) s.out << "during dialog: " << action[0].text << '\n';
      const std::string error = run_command(s, action);
      // This runs inside the dialog, with no caller to return an error to, so the first one is
      // kept in the session. run_line reports it once the command of the current line has
      // finished, unless that command failed with an error of its own, and then clears it.
      if (!error.empty() && s.during_error.empty()) s.during_error = error;
    };
  }
  std::optional<std::string> file;
  // Only the bare word cancel leaves file empty, which the answerer takes as a cancel; in quotes,
  // "cancel" is a file of that name.
  if (a[1].quoted || a[1].text != "cancel") file = s.path(a[1].text);
  return s.dialog.queue(file, std::move(meanwhile));
}

// ---- edit mode ----------------------------------------------------------------------------------

std::string pick(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr, handle = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  // The object has to be resolved first, since the handle's name is looked up among the handles of
  // that object.
  if (auto e = s.handle_arg(object, a[2], &handle); !e.empty()) return e;
  s.show_result(s.host.pick(handle));
  return {};
}

std::string drag(SessionContext& s, const Command& command, const Args& a) {
  Handle object = nullptr, handle = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  if (auto e = s.handle_arg(object, a[2], &handle); !e.empty()) return e;
  int32_t dx = 0, dy = 0;
  if (!parse_number(a[3].text, &dx) || !parse_number(a[4].text, &dy)) return usage_error(command);
  s.show_result(s.host.drag(handle, dx, dy));
  return {};
}

// ---- scenes, the weight tool, pictures ----------------------------------------------------------

std::string save(SessionContext& s, const Command& /*command*/, const Args& a) {
  std::string error;
  // The message names the file as the script wrote it, not the path that s.path made of it; load
  // and picture do the same.
  if (!s.host.save_scene(s.path(a[1].text), &error)) return "cannot save " + a[1].text + ": " + error;
  return {};
}

std::string load(SessionContext& s, const Command& /*command*/, const Args& a) {
  std::string error;
  if (!s.host.load_scene(s.path(a[1].text), &error)) return "cannot load " + a[1].text + ": " + error;
  return {};
}

std::string weight_tool(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr, target = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  if (auto e = s.object_arg(a[2], &target); !e.empty()) return e;
  const WeightToolResult result = s.host.weight_tool(object, target);
  // The answer is printed only when tracing, whereas the values and the ignored indices below are
  // printed on every run.
  if (s.options.trace) s.out << "weight-tool: answer " << result.answer << '\n';
  for (const auto& value : result.values)
    s.out << "weight-tool: " << value.first << ' ' << float_text(value.second) << '\n';
  if (!result.ignored.empty()) {
    s.out << "weight-tool: ignored";
    for (int32_t index : result.ignored) s.out << ' ' << index;
    s.out << '\n';
  }
  return {};
}

std::string picture(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  std::string error;
  if (!write_picture(s.host, object, s.path(a[2].text), &error)) return "cannot write " + a[2].text + ": " + error;
  return {};
}

// ---- checks and printing ------------------------------------------------------------------------

std::string expect_summary(SessionContext& s, const Command& command, const Args& a) {
  if (!a[1].quoted) return usage_error(command);
  const std::string now = s.host.summary_line();
  // The raw texts are compared, character for character; escaping is only for the message, so that
  // a line break inside a summary does not split the error line.
  if (now != a[1].text) return "the summary reads \"" + escaped(now) + "\", expected \"" + escaped(a[1].text) + "\"";
  return {};
}

// Matches a message box shown since the last expect-message; "none" wants none at all.
std::string expect_message(SessionContext& s, const Command& /*command*/, const Args& a) {
  const std::vector<MessageBox>& messages = s.host.messages();
  // Held to the length of the list, so from is never past its end. The reads of messages[from] and
  // messages.back() below rely on this once from is known to differ from the size.
  const size_t from = s.messages_checked < messages.size() ? s.messages_checked : messages.size();
  // By default everything shown so far counts as checked, also when the command fails. A match
  // moves the mark back to just after the matched box: with 5 boxes, 2 of them checked, a match at
  // index 3 sets it to 4, so box 2 is skipped and box 4 is left for the next expect-message.
  s.messages_checked = messages.size();
  if (!a[1].quoted && a[1].text == "none") {
    if (from == messages.size()) return {};
    return "a message was shown: " + messages[from].line();
  }
  for (size_t i = from; i < messages.size(); ++i) {
    // Only the text of the box has to match, and it has to match whole; the errors show the fuller
    // line() of a box instead.
    if (messages[i].text == a[1].text) {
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
  if (!parse_number(a[2].text, &index) || !parse_number(a[3].text, &value)) return usage_error(command);
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  WeightRecord record;
  if (!read_weight_record(s.host, object, &record))
    return "\"" + s.host.object_name(object) + "\" has no weight record";
  // Both tests guard the read of the table below: a record may have a count but no table, and
  // valid indices end at count - 1.
  if (record.table == nullptr || index >= record.count) return "the weight map has no point " + a[2].text;
  // An exact comparison with no tolerance. The expected number was parsed into a float, the type
  // it is compared as, so a script has to give enough digits to name that very float.
  if (record.table[index] != value)
    return "weight " + a[2].text + " is " + float_text(record.table[index]) + ", expected " + float_text(value);
  return {};
}

std::string print_summary(SessionContext& s, const Command& /*command*/, const Args& /*args*/) {
  // Printed whether or not it has changed, unlike the summary line that the session prints by
  // itself after a script line that altered it.
  s.out << "summary: " << escaped(s.host.summary_line()) << '\n';
  return {};
}

std::string print_weights(SessionContext& s, const Command& /*command*/, const Args& a) {
  Handle object = nullptr;
  if (auto e = s.object_arg(a[1], &object); !e.empty()) return e;
  WeightRecord record;
  // A missing record is a result to print here and the line succeeds, whereas expect-weight fails
  // on it.
  if (!read_weight_record(s.host, object, &record)) {
    s.out << "weights: " << s.host.object_name(object) << " has no record\n";
    return {};
  }
  // The count is shown as a signed 32-bit number, so one with the top bit set reads as negative:
  // 4294967295 prints as -1. A record without a table gets this heading and no weight lines.
  s.out << "weights: " << s.host.object_name(object) << " \"" << escaped(record.name) << "\" "
        << static_cast<int32_t>(record.count) << (record.table == nullptr ? " (no table)" : "") << '\n';
  if (record.table != nullptr) {
    for (uint32_t i = 0; i < record.count; ++i) s.out << "weight: " << i << ' ' << float_text(record.table[i]) << '\n';
  }
  return {};
}

// ---- the table ----------------------------------------------------------------------------------

using K = CommandKind;

// The one list of commands: find_command searches it and print_commands prints it in this order.
// The two numbers are the fewest and most words after the command's name. run_command enforces
// them before it calls the handler, so handlers read a[1] up to the minimum without a test of
// their own; lowering a minimum therefore means adding one. The kind decides whether a command may
// follow during.
constexpr Command kCommands[] = {
    {"object", K::Action, 3, 5, "NAME grid WIDTH HEIGHT SPACING | NAME obj PATH",
     "adds a mesh object: a flat grid of points SPACING apart, or a Wavefront OBJ mesh", object_command},
    {"move-point", K::Action, 5, 5, "OBJECT INDEX X Y Z", "moves a point of the mesh", move_point},
    {"resize-mesh", K::Action, 2, 2, "OBJECT POINT_COUNT",
     "keeps the first points of the mesh, dropping polygons that use the others", resize_mesh},
    {"add-effect", K::Action, 1, 1, "OBJECT", "gives the object the effect and shows its panel", add_effect},
    {"remove-effect", K::Action, 1, 1, "OBJECT", "takes the effect from the object", remove_effect},
    {"panel", K::Action, 1, 1, "OBJECT", "brings up the panel of the object's effect", open_panel},
    {"press", K::Action, 1, 2, "\"LABEL\" [force]", "presses a button of the panel; force: even when greyed", press},
    {"toggle", K::Action, 2, 3, "\"LABEL\" on|off [force]", "sets an on/off button of the panel", toggle},
    {"choose", K::Action, 2, 3, "\"LABEL\" OBJECT|none [force]", "chooses an object in an object popup", choose},
    {"dialog", K::Dialog, 1, kAnyCount, "PATH|cancel [during ACTION...]",
     "queues the answer of the next open-file dialog; during: a user action done while it is open", dialog},
    {"pick", K::Action, 2, 2, "OBJECT POINT|radius|falloff", "picks a handle of the edit armature", pick},
    {"drag", K::Action, 4, 4, "OBJECT POINT|radius|falloff DX DY", "drags a handle by a mouse offset", drag},
    {"save", K::Action, 1, 1, "FILE", "saves the scene: every object with its effect data", save},
    {"load", K::Action, 1, 1, "FILE", "loads a scene: its objects, then each effect's data", load},
    {"weight-tool", K::Action, 2, 2, "OBJECT TARGET", "asks the object's effect for its weights for the target",
     weight_tool},
    {"picture", K::Action, 2, 2, "OBJECT FILE.png", "writes the picture of the object's edit view", picture},
    {"expect-summary", K::Check, 1, 1, "\"TEXT\"", "the panel's summary line reads exactly this", expect_summary},
    {"expect-message", K::Check, 1, 1, "\"TEXT\" | none",
     "such a message box was shown since the last expect-message (none: no message box)", expect_message},
    {"expect-weight", K::Check, 3, 3, "OBJECT INDEX VALUE", "a weight of the object's record is this float",
     expect_weight},
    {"print-summary", K::Print, 0, 0, "", "prints the panel's summary line", print_summary},
    {"print-weights", K::Print, 1, 1, "OBJECT", "prints the record's name, count and every weight", print_weights},
};

}  // namespace

// Matches the whole name, case included, and gives nullptr for an unknown one. The pointer leads
// into the constant table, so it stays good for as long as the program runs.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string usage_error(const Command& command) {
  std::string text = "usage: " + std::string(command.name);
  if (!command.usage.empty()) text += " " + std::string(command.usage);
  return text;
}

// args must not be empty, as args[0] is read at once: run_line returns early for a line without
// words, and the closure made by dialog holds at least one. That closure calls this again while an
// outer command is still running, so a handler can be entered in the middle of another.
std::string run_command(SessionContext& session, const Args& args) {
  const Command* command = find_command(args[0].text);
  if (command == nullptr) return "unknown command \"" + escaped(args[0].text) + "\"";
  const size_t count = args.size() - 1;
  // The command's own name is not counted: move-point, with 5 and 5, takes six words in all.
  // kAnyCount lifts only the upper limit, which dialog needs because the action after during has a
  // length of its own.
  if (count < command->min_args || (command->max_args != kAnyCount && count > command->max_args))
    return usage_error(*command);
  return command->handler(session, *command, args);
}

void print_commands(std::ostream& out) {
  out << "session commands (one a line; '#' starts a comment; quoted strings take \\n \\r \\t \\\" \\\\ \\xHH):\n";
  for (const Command& command : kCommands) {
    out << "  " << command.name;
    if (!command.usage.empty()) out << ' ' << command.usage;
    out << "\n      " << command.description << '\n';
  }
}

}  // namespace tamrel_host
