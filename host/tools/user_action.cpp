// The user's actions: read from and written to the session language, and delivered to a host.
// See user_action.h.
#include "user_action.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "tamrel_host/picture.h"
#include "tamrel_host/text.h"
#include "tamrel_host/weight_table.h"
#include "tamrel_host/whole_file.h"
#include "weight_record.h"

namespace tamrel_host {

namespace act {

// Compares the nested actions by value. Parsing the same line twice makes two separate shared
// objects, so comparing the pointers would call equal actions different. The first test also
// settles that both have a nested action or neither has, which is why looking at a.during alone is
// enough before both are dereferenced.
bool operator==(const AnswerDialog& a, const AnswerDialog& b) {
  if (a.file != b.file || (a.during == nullptr) != (b.during == nullptr)) return false;
  return a.during == nullptr || *a.during == *b.during;
}

}  // namespace act

namespace {

using Args = std::vector<Token>;

// The most points a mesh holds: the host functions give point indices and counts as 32-bit
// numbers. A size is checked against it before anything is allocated.
constexpr uint64_t kMostPoints = 2147483647;

std::string too_many_points(uint64_t points) {
  return "a mesh of " + std::to_string(points) + " points is more than the host holds (at most " +
         std::to_string(kMostPoints) + ")";
}

// Joins several lambdas into one visitor: the using line brings the call operator of each base
// into a single overload set, and std::visit picks by the alternative's type. An alternative
// without a matching lambda fails to compile.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets the compiler work out the lambda types from the braces, as they cannot be written down by
// name.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// ---- reading a line -----------------------------------------------------------------------------

// Reads the words after the command (their count already checked against the syntax).
using ActionParser = std::optional<UserAction> (*)(const CommandSyntax& syntax, const Args& a, std::string* error);

// Returns the empty result itself, so a parser can set the error and leave in one return
// statement.
std::optional<UserAction> usage(const CommandSyntax& syntax, std::string* error, const char* more = "") {
  *error = usage_error(syntax) + more;
  return std::nullopt;
}

// The second word after the command picks the form, and each form has its own exact count, because
// the table only bounds the count to 3 to 5 for all of them together. Counting the command itself,
// "object floor grid 4 3 1" has 6 words, an obj form 4, and an lwo form 4 or 5.
std::optional<UserAction> parse_object(const CommandSyntax& syntax, const Args& a, std::string* error) {
  const size_t n = a.size();
  if (n == 6 && a[2].text == "grid") {
    act::AddGridObject grid{a[1].text};
    if (!parse_number(a[3].text, &grid.width) || !parse_number(a[4].text, &grid.height) ||
        !parse_number(a[5].text, &grid.spacing) || grid.width < 1 || grid.height < 1)
      return usage(syntax, error, " (WIDTH and HEIGHT: whole numbers of points, at least 1)");
    return grid;
  }
  if (n == 4 && a[2].text == "obj") return act::AddObjObject{a[1].text, a[3].text};
  if ((n == 4 || n == 5) && a[2].text == "lwo") {
    act::AddLwoObject lwo{a[1].text, a[3].text, std::nullopt};
    if (n == 5) {
      int32_t layer = 0;
      // Parsed into a wider type first, so that -1 or 65536 is refused here instead of being cut
      // to some other layer number.
      if (!parse_number(a[4].text, &layer) || layer < 0 || layer > 0xFFFF)
        return usage(syntax, error, " (LAYER: the layer's number, 0 to 65535)");
      lwo.layer = layer;
    }
    return lwo;
  }
  return usage(syntax, error);
}

// Only the form of the numbers is checked here. Whether the point exists depends on the mesh at
// the moment the action is delivered, so that test is in Delivery.
std::optional<UserAction> parse_move_point(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::MovePoint move;
  move.object = a[1].text;
  if (!parse_number(a[2].text, &move.index) || !parse_number(a[3].text, &move.to.x) ||
      !parse_number(a[4].text, &move.to.y) || !parse_number(a[5].text, &move.to.z))
    return usage(syntax, error);
  return move;
}

// The upper limit on the points is tested at delivery, where an action built without this parser
// passes too.
std::optional<UserAction> parse_resize_mesh(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::ResizeMesh resize{a[1].text};
  if (!parse_number(a[2].text, &resize.points)) return usage(syntax, error);
  return resize;
}

// For actions whose first member is the object's name. The table's count of exactly 1 guarantees
// that a[1] is there.
template <typename Kind>
std::optional<UserAction> parse_object_only(const CommandSyntax& /*syntax*/, const Args& a, std::string* /*error*/) {
  return Kind{a[1].text};
}

// The label of a panel control, then `values` words, then an optional "force": false after a
// usage error.
bool control_words(const CommandSyntax& syntax, const Args& a, size_t values, bool* force, std::string* error) {
  // The command and the label make the 2. For toggle, values is 1, so words is 3 and a "force" can
  // only be a[3], the fourth word.
  const size_t words = 2 + values;
  *force = a.size() == words + 1 && a[words].text == "force";
  // An extra word other than force leaves *force false while the size is not words, so it ends as
  // a usage error too. The label has to be quoted even when it is a single word.
  if (!a[1].quoted || (a.size() != words && !*force)) {
    *error = usage_error(syntax);
    return false;
  }
  return true;
}

std::optional<UserAction> parse_press(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::Press press{a[1].text};
  if (!control_words(syntax, a, 0, &press.force, error)) return std::nullopt;
  return press;
}

// Reads the on or off only after control_words has accepted the count and the label; any other
// word there is a usage error, not taken as off.
std::optional<UserAction> parse_toggle(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::Toggle toggle{a[1].text};
  if (!control_words(syntax, a, 1, &toggle.force, error)) return std::nullopt;
  if (a[2].text != "on" && a[2].text != "off") return usage(syntax, error);
  toggle.on = a[2].text == "on";
  return toggle;
}

// An unquoted none leaves choose.object unset, which delivery passes to the host as a null handle.
std::optional<UserAction> parse_choose(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::Choose choose;
  choose.label = a[1].text;
  if (!control_words(syntax, a, 1, &choose.force, error)) return std::nullopt;
  // A quoted "none" is an object of that name.
  if (a[2].quoted || a[2].text != "none") choose.object = a[2].text;
  return choose;
}

// dialog PATH|cancel [during ACTION...]: the action is done while the dialog is open.
std::optional<UserAction> parse_dialog(const CommandSyntax& syntax, const Args& a, std::string* error) {
  const size_t n = a.size();
  // At least 4 words: "dialog a.wt during" alone has 3, so it fails the next test and gives the
  // usage text.
  const bool during = n >= 4 && a[2].text == "during" && !a[2].quoted;
  if (n != 2 && !during) return usage(syntax, error);
  act::AnswerDialog answer;
  // An unset file stands for cancel. A file really named cancel has to be quoted, and words_of
  // writes it that way.
  if (a[1].quoted || a[1].text != "cancel") answer.file = a[1].text;
  if (during) {
    const CommandSyntax* inner = a[3].quoted ? nullptr : find_action_command(a[3].text);
    // A dialog inside a dialog is refused, which also keeps the recursion through parse_action to
    // one level.
    if (inner == nullptr || inner->name == syntax.name) {
      *error = "during takes a user action, not \"" + escaped(a[3].text) + "\"";
      return std::nullopt;
    }
    // Hands on everything from the fourth word, so the inner action meets the same count checks as
    // on a line of its own: for dialog a.wt during press "Load" the inner words are press and
    // "Load".
    std::optional<UserAction> meanwhile = parse_action(Args(a.begin() + 3, a.end()), error);
    if (!meanwhile) return std::nullopt;
    // Held by pointer because a UserAction can contain an AnswerDialog and so cannot contain
    // itself by value. It is shared and const, so copies of the action and the delivered callback
    // can use the same object.
    answer.during = std::make_shared<const UserAction>(std::move(*meanwhile));
  }
  return answer;
}

// Writes *handle only on success; on failure the error names the word that was not understood.
bool handle_word(const Token& word, EditHandle* handle, std::string* error) {
  const std::optional<EditHandle> named = parse_edit_handle(word.text);
  if (!named) {
    *error = "expected radius, falloff or a point index, not \"" + escaped(word.text) + "\"";
    return false;
  }
  *handle = *named;
  return true;
}

std::optional<UserAction> parse_pick(const CommandSyntax& /*syntax*/, const Args& a, std::string* error) {
  act::Pick pick;
  pick.object = a[1].text;
  if (!handle_word(a[2], &pick.handle, error)) return std::nullopt;
  return pick;
}

// The handle is read before the offsets, so when both are wrong the error is about the handle.
std::optional<UserAction> parse_drag(const CommandSyntax& syntax, const Args& a, std::string* error) {
  act::Drag drag;
  drag.object = a[1].text;
  if (!handle_word(a[2], &drag.handle, error)) return std::nullopt;
  if (!parse_number(a[3].text, &drag.dx) || !parse_number(a[4].text, &drag.dy)) return usage(syntax, error);
  return drag;
}

// Fills the first two members of Kind in the order they are declared, so that order has to match
// the order of the words in the table's usage text.
template <typename Kind>
std::optional<UserAction> parse_two_words(const CommandSyntax& /*syntax*/, const Args& a, std::string* /*error*/) {
  return Kind{a[1].text, a[2].text};
}

std::optional<UserAction> parse_save(const CommandSyntax& /*syntax*/, const Args& a, std::string* /*error*/) {
  return act::SaveScene{a[1].text};
}

std::optional<UserAction> parse_load(const CommandSyntax& /*syntax*/, const Args& a, std::string* /*error*/) {
  return act::LoadScene{a[1].text};
}

// One row of the language: the syntax that gives the name, the counts and the help, and the
// function that reads the words once the count is right.
struct ActionCommand {
  CommandSyntax syntax;
  ActionParser parse;
};

// The one list behind parsing, help and usage errors. The counts leave out the command word
// itself. The rows are built on the first call and not changed afterwards, so pointers into them
// stay valid. A new action needs a row here, a name in action_name, a words_of and a call operator
// in Delivery.
const std::vector<ActionCommand>& table() {
  static const std::vector<ActionCommand> commands = {
      {{"object", 3, 5, "NAME grid WIDTH HEIGHT SPACING | NAME obj PATH | NAME lwo PATH [LAYER]",
        "adds a mesh object: a flat grid of points SPACING apart, a Wavefront OBJ mesh, or a layer of a "
        "LightWave object"},
       parse_object},
      {{"move-point", 5, 5, "OBJECT INDEX X Y Z", "moves a point of the mesh"}, parse_move_point},
      {{"resize-mesh", 2, 2, "OBJECT POINT_COUNT",
        "keeps the first points of the mesh, dropping polygons that use the others"},
       parse_resize_mesh},
      {{"add-effect", 1, 1, "OBJECT", "gives the object the effect and shows its panel"},
       parse_object_only<act::AddEffect>},
      {{"remove-effect", 1, 1, "OBJECT", "takes the effect from the object"}, parse_object_only<act::RemoveEffect>},
      {{"panel", 1, 1, "OBJECT", "brings up the panel of the object's effect"}, parse_object_only<act::OpenPanel>},
      {{"press", 1, 2, "\"LABEL\" [force]", "presses a button of the panel; force: even when greyed"}, parse_press},
      {{"toggle", 2, 3, "\"LABEL\" on|off [force]", "sets an on/off button of the panel"}, parse_toggle},
      {{"choose", 2, 3, "\"LABEL\" OBJECT|none [force]", "chooses an object in an object popup"}, parse_choose},
      {{"dialog", 1, kAnyCount, "PATH|cancel [during ACTION...]",
        "queues the answer of the next open-file dialog; during: a user action done while it is open"},
       parse_dialog},
      {{"pick", 2, 2, "OBJECT POINT|radius|falloff", "picks a handle of the edit armature"}, parse_pick},
      {{"drag", 4, 4, "OBJECT POINT|radius|falloff DX DY", "drags a handle by a mouse offset"}, parse_drag},
      {{"save", 1, 1, "FILE", "saves the scene: every object with its effect data"}, parse_save},
      {{"load", 1, 1, "FILE", "loads a scene: its objects, then each effect's data"}, parse_load},
      {{"weight-tool", 2, 2, "OBJECT TARGET", "asks the object's effect for its weights for the target"},
       parse_two_words<act::WeightTool>},
      {{"picture", 2, 2, "OBJECT FILE.png", "writes the picture of the object's edit view"},
       parse_two_words<act::WritePicture>},
      {{"export-wt", 2, 2, "OBJECT FILE.wt",
        "writes the weights the weight tool receives from the object's effect as a weight table"},
       parse_two_words<act::ExportWeights>},
  };
  return commands;
}

// Matches the whole name exactly, case included, and gives null when there is none.
const ActionCommand* find_in_table(std::string_view name) {
  for (const ActionCommand& command : table()) {
    if (command.syntax.name == name) return &command;
  }
  return nullptr;
}

// ---- writing a line -----------------------------------------------------------------------------

std::string quoted(const std::string& text) { return "\"" + escaped(text) + "\""; }

// A word that the parser would take for a keyword in this place is quoted.
std::string word_unless(const std::string& text, std::string_view keyword) {
  // An object named none is written as "none" in quotes, which parse_choose reads as a name;
  // without the quotes, reading the line back would choose no object.
  return text == keyword ? quoted(text) : session_word(text);
}

std::string number_text(double value) {
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string force_word(bool force) { return force ? " force" : ""; }

// Each words_of writes the words after the command in the order its parser reads them, so a change
// to one side needs the same change to the other for written lines to be read back.
std::string words_of(const act::AddGridObject& a) {
  return session_word(a.name) + " grid " + std::to_string(a.width) + " " + std::to_string(a.height) + " " +
         number_text(a.spacing);
}
std::string words_of(const act::AddObjObject& a) { return session_word(a.name) + " obj " + session_word(a.path); }
std::string words_of(const act::AddLwoObject& a) {
  return session_word(a.name) + " lwo " + session_word(a.path) + (a.layer ? " " + std::to_string(*a.layer) : "");
}
std::string words_of(const act::MovePoint& a) {
  return session_word(a.object) + " " + std::to_string(a.index) + " " + number_text(a.to.x) + " " +
         number_text(a.to.y) + " " + number_text(a.to.z);
}
std::string words_of(const act::ResizeMesh& a) { return session_word(a.object) + " " + std::to_string(a.points); }
std::string words_of(const act::AddEffect& a) { return session_word(a.object); }
std::string words_of(const act::RemoveEffect& a) { return session_word(a.object); }
std::string words_of(const act::OpenPanel& a) { return session_word(a.object); }
std::string words_of(const act::Press& a) { return quoted(a.label) + force_word(a.force); }
std::string words_of(const act::Toggle& a) { return quoted(a.label) + (a.on ? " on" : " off") + force_word(a.force); }
std::string words_of(const act::Choose& a) {
  return quoted(a.label) + " " + (a.object ? word_unless(*a.object, "none") : "none") + force_word(a.force);
}
std::string words_of(const act::AnswerDialog& a) {
  std::string words = a.file ? word_unless(*a.file, "cancel") : "cancel";
  // The nested action comes last because the parser gives it all the words up to the end of the
  // line.
  if (a.during != nullptr) words += " during " + action_line(*a.during);
  return words;
}
std::string words_of(const act::Pick& a) { return session_word(a.object) + " " + edit_handle_word(a.handle); }
std::string words_of(const act::Drag& a) {
  return session_word(a.object) + " " + edit_handle_word(a.handle) + " " + std::to_string(a.dx) + " " +
         std::to_string(a.dy);
}
std::string words_of(const act::SaveScene& a) { return session_word(a.path); }
std::string words_of(const act::LoadScene& a) { return session_word(a.path); }
std::string words_of(const act::WeightTool& a) { return session_word(a.object) + " " + session_word(a.target); }
std::string words_of(const act::WritePicture& a) { return session_word(a.object) + " " + session_word(a.path); }
std::string words_of(const act::ExportWeights& a) { return session_word(a.object) + " " + session_word(a.path); }

// ---- delivering ---------------------------------------------------------------------------------

struct Delivery {
  // Only borrowed for the length of one deliver call. Anything that runs later, such as the action
  // done during a dialog, has to take its own copy.
  const ActionTarget& target;
  Host& host;
  // Filled by the call operators. An action that fails before reaching the host sets the error and
  // leaves the other fields as they were made.
  ActionOutcome outcome;

  // Always false, so a helper can record the error and report failure in one return.
  bool fail(std::string error) {
    outcome.error = std::move(error);
    return false;
  }
  // On failure the error is already in the outcome, so callers just return.
  bool object(const std::string& name, Handle* object) {
    *object = find_named_object(host, name, &outcome.error);
    return *object != nullptr;
  }
  // A control of the open panel.
  bool control(const std::string& label) {
    // Tested before the label, so that with no panel open the user is told to open one rather than
    // that the control is missing.
    if (host.panel_object() == nullptr) return fail("no panel is open (use add-effect or panel first)");
    if (host.control(label) == nullptr) return fail("the panel has no control \"" + escaped(label) + "\"");
    return true;
  }
  bool handle(Handle object, const EditHandle& which, Handle* handle) {
    *handle = find_edit_handle(host, object, which, &outcome.error);
    return *handle != nullptr;
  }
  // Objects are addressed by name in the session language, so the three ways of adding one refuse
  // a name already in use.
  bool name_free(const std::string& name) {
    if (host.find_object(name) == nullptr) return true;
    return fail("there is an object named \"" + escaped(name) + "\" already");
  }
  // An action that may open the dialog.
  template <typename Action>
  void operate(Action action) {
    // With a dialog answerer the host call is made through it, otherwise directly. Both give the
    // result of the call.
    const std::function<int32_t()> run = action;
    outcome.result = target.dialog != nullptr ? target.dialog->operate(run) : run();
  }

  void operator()(const act::AddGridObject& a) {
    // The parser has tested this already, but an action can also be built in code and delivered
    // without having been parsed.
    if (a.width < 1 || a.height < 1) {
      fail(usage_error(*find_action_command("object")) + " (WIDTH and HEIGHT: whole numbers of points, at least 1)");
      return;
    }
    // Multiplied in 64 bits: 46341 by 46341 is 2147488281, just over the limit, and would not fit
    // a signed 32-bit number. The test comes before the host is asked to add anything.
    const uint64_t points = static_cast<uint64_t>(a.width) * static_cast<uint64_t>(a.height);
    if (points > kMostPoints) {
      fail(too_many_points(points));
      return;
    }
    if (name_free(a.name)) host.add_grid_object(a.name, a.width, a.height, a.spacing);
  }
  void operator()(const act::AddObjObject& a) {
    if (!name_free(a.name)) return;
    std::string error;
    if (host.add_obj_object(a.name, target.path(a.path), &error) == nullptr)
      fail("cannot read " + a.path + ": " + error);
  }
  void operator()(const act::AddLwoObject& a) {
    if (!name_free(a.name)) return;
    std::string error;
    if (host.add_lwo_object(a.name, target.path(a.path), a.layer, &error) == nullptr) fail(error);
  }
  void operator()(const act::MovePoint& a) {
    Handle o = nullptr;
    if (!object(a.object, &o)) return;
    // Valid indices run from 0 to one below the count: a mesh of 12 points takes 0 to 11, and an
    // empty mesh none. Negative values are turned away before the cast to an unsigned type.
    if (a.index < 0 || static_cast<size_t>(a.index) >= host.mesh(o).point_count()) {
      fail("no point " + std::to_string(a.index));
      return;
    }
    host.move_point(o, a.index, a.to);
  }
  void operator()(const act::ResizeMesh& a) {
    // Tested before the cast below, so the count also fits a 32-bit size_t.
    if (a.points > kMostPoints) {
      fail(too_many_points(a.points));
      return;
    }
    Handle o = nullptr;
    if (object(a.object, &o)) host.resize_mesh(o, static_cast<size_t>(a.points));
  }
  void operator()(const act::AddEffect& a) {
    Handle o = nullptr;
    if (!object(a.object, &o)) return;
    // A host gives an object an effect once; the plug-in's guard against a second create is
    // tested by sending the message itself.
    if (host.has_effect(o)) {
      fail("\"" + escaped(a.object) + "\" carries the effect already");
      return;
    }
    outcome.result = host.add_effect(o);
  }
  void operator()(const act::RemoveEffect& a) {
    Handle o = nullptr;
    if (object(a.object, &o)) outcome.result = host.remove_effect(o);
  }
  void operator()(const act::OpenPanel& a) {
    Handle o = nullptr;
    if (object(a.object, &o)) host.open_panel(o);
  }
  void operator()(const act::Press& a) {
    // Without the control the host is not called and the outcome keeps its error without a result.
    if (control(a.label)) operate([&] { return host.press(a.label, a.force); });
  }
  void operator()(const act::Toggle& a) {
    if (control(a.label)) operate([&] { return host.set_toggle(a.label, a.on, a.force); });
  }
  void operator()(const act::Choose& a) {
    if (!control(a.label)) return;
    Handle chosen = nullptr;
    // A name that is not found ends the action. With no name given, chosen stays null and the host
    // is asked to clear the choice.
    if (a.object && !object(*a.object, &chosen)) return;
    operate([&] { return host.choose_object(a.label, chosen, a.force); });
  }
  void operator()(const act::AnswerDialog& a) {
    std::function<void()> meanwhile;
    if (a.during != nullptr) {
      // Runs when the dialog opens, after this delivery has ended, so it holds copies of the
      // target and of the shared pointer instead of references to this object or to the action.
      meanwhile = [target = target, during = a.during] {
        if (target.during) {
          target.during(*during);
        } else {
          // Without a hook to take the nested action it is delivered here, and its outcome is
          // dropped because there is nobody to hand it to.
          deliver(*during, target);
        }
      };
    }
    std::optional<std::string> file;
    // Resolved against the base folder when the answer is queued; an unset file stays unset and
    // means cancel.
    if (a.file) file = target.path(*a.file);
    // The answer goes to the same place that operate() uses: the dialog answerer when there is
    // one, whose error text becomes the outcome, or else the host's own queue.
    if (target.dialog != nullptr) {
      outcome.error = target.dialog->queue(file, std::move(meanwhile));
    } else if (file) {
      host.queue_dialog_file(*file, std::move(meanwhile));
    } else {
      host.queue_dialog_cancel(std::move(meanwhile));
    }
  }
  void operator()(const act::Pick& a) {
    Handle o = nullptr, h = nullptr;
    // The order of the conditions matters: the handle is looked up only on an object that was
    // found, and picked only if it was found itself.
    if (object(a.object, &o) && handle(o, a.handle, &h)) outcome.result = host.pick(h);
  }
  void operator()(const act::Drag& a) {
    Handle o = nullptr, h = nullptr;
    if (object(a.object, &o) && handle(o, a.handle, &h)) outcome.result = host.drag(h, a.dx, a.dy);
  }
  void operator()(const act::SaveScene& a) {
    std::string error;
    if (!host.save_scene(target.path(a.path), &error)) fail("cannot save " + a.path + ": " + error);
  }
  void operator()(const act::LoadScene& a) {
    std::string error;
    if (!host.load_scene(target.path(a.path), &error)) fail("cannot load " + a.path + ": " + error);
  }
  void operator()(const act::WeightTool& a) {
    Handle o = nullptr, t = nullptr;
    if (object(a.object, &o) && object(a.target, &t)) outcome.weight_tool = host.weight_tool(o, t);
  }
  void operator()(const act::WritePicture& a) {
    Handle o = nullptr;
    if (!object(a.object, &o)) return;
    std::string error;
    if (!write_picture(host, o, target.path(a.path), &error)) fail("cannot write " + a.path + ": " + error);
  }
  // Takes the name from the effect's record but the weights from what the weight tool is handed,
  // so the table shows what another tool would get. The outcome's exported part is set only once
  // the file has been written.
  void operator()(const act::ExportWeights& a) {
    Handle o = nullptr;
    if (!object(a.object, &o)) return;
    WeightRecord record;
    if (!read_weight_record(host, o, &record)) {
      fail("\"" + escaped(a.object) + "\" has no weight map to export");
      return;
    }
    // A short name line keeps its line end in the plug-in's record; the table writes its own.
    std::string name = record.name;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // The object serves as its own target, so the indices handed over are those of its own mesh.
    const WeightToolResult handed = host.weight_tool(o, o);
    ActionOutcome::Exported exported;
    exported.weights = host.mesh(o).point_count();
    // Points that are handed no weight are written as 0, and given tells them apart from points
    // handed a real 0.
    std::vector<float> weights(exported.weights, 0.0f);
    std::vector<bool> given(exported.weights, false);
    for (const auto& [index, weight] : handed.values) {
      // Values outside the mesh are skipped. With 4 points and the pairs 0: 0.5, 2: 1 and 7: 1,
      // the weights are 0.5, 0, 1, 0 and not_handed is 2. If an index comes twice the later value
      // stays, and the point still counts once.
      if (index < 0 || static_cast<size_t>(index) >= weights.size()) continue;
      weights[static_cast<size_t>(index)] = weight;
      given[static_cast<size_t>(index)] = true;
    }
    exported.not_handed = static_cast<size_t>(std::count(given.begin(), given.end(), false));
    // Asked before the file is touched, so a table that cannot be written properly leaves any
    // existing file as it was.
    if (const std::string problem = weight_table_problem(name, weights); !problem.empty()) {
      fail("cannot write " + a.path + ": " + problem);
      return;
    }
    std::string error;
    if (!write_whole_file(target.path(a.path), weight_table_text(name, weights), &error)) {
      fail("cannot write " + a.path + ": " + error);
      return;
    }
    // Only a warning: the file is written with the full name, and the action counts as done.
    if (name.size() > kKeptTableName)
      exported.name_warning = "the name \"" + escaped(name) + "\" has " + std::to_string(name.size()) +
                              " characters; the plug-in keeps the first " + std::to_string(kKeptTableName);
    outcome.exported = exported;
  }
};

// Accepts both kinds of slash and a drive letter on every platform, so a script is read alike by
// either build. C:\maps\a.wt counts as absolute, and so does C:a.wt, as only the colon in second
// place is tested.
bool is_absolute(const std::string& path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace

std::string usage_error(const CommandSyntax& command) {
  std::string text = "usage: " + std::string(command.name);
  if (!command.usage.empty()) text += " " + std::string(command.usage);
  return text;
}

// Copies of the table's syntaxes without the parsers, made on the first call, so code outside can
// list the commands without knowing ActionParser.
const std::vector<CommandSyntax>& action_commands() {
  static const std::vector<CommandSyntax> syntaxes = [] {
    std::vector<CommandSyntax> all;
    for (const ActionCommand& command : table()) all.push_back(command.syntax);
    return all;
  }();
  return syntaxes;
}

// The result points into the static table and stays valid for the rest of the run; callers do not
// own it.
const CommandSyntax* find_action_command(std::string_view name) {
  const ActionCommand* command = find_in_table(name);
  return command != nullptr ? &command->syntax : nullptr;
}

// These have to be the names in the table, or a line from action_line would not be parsed again.
// The three ways of adding an object share one command, and their words tell them apart. The views
// refer to string literals, so they outlive the action.
std::string_view action_name(const UserAction& action) {
  return std::visit(
      Overloaded{
          [](const act::AddGridObject&) { return "object"; }, [](const act::AddObjObject&) { return "object"; },
          [](const act::AddLwoObject&) { return "object"; }, [](const act::MovePoint&) { return "move-point"; },
          [](const act::ResizeMesh&) { return "resize-mesh"; }, [](const act::AddEffect&) { return "add-effect"; },
          [](const act::RemoveEffect&) { return "remove-effect"; }, [](const act::OpenPanel&) { return "panel"; },
          [](const act::Press&) { return "press"; }, [](const act::Toggle&) { return "toggle"; },
          [](const act::Choose&) { return "choose"; }, [](const act::AnswerDialog&) { return "dialog"; },
          [](const act::Pick&) { return "pick"; }, [](const act::Drag&) { return "drag"; },
          [](const act::SaveScene&) { return "save"; }, [](const act::LoadScene&) { return "load"; },
          [](const act::WeightTool&) { return "weight-tool"; }, [](const act::WritePicture&) { return "picture"; },
          [](const act::ExportWeights&) { return "export-wt"; }},
      action.step);
}

std::optional<UserAction> parse_action(const std::vector<Token>& words, std::string* error) {
  // A quoted first word is refused even when it spells a command.
  const ActionCommand* command = words.empty() || words[0].quoted ? nullptr : find_in_table(words[0].text);
  if (command == nullptr) {
    *error = words.empty() ? "no action" : "\"" + escaped(words[0].text) + "\" is no user action";
    return std::nullopt;
  }
  const size_t count = words.size() - 1;
  // This is what allows the parsers to read a[1] and the other required words without testing the
  // size. For drag both bounds are 4, so 3 or 5 words after the command are refused. kAnyCount
  // lifts the upper bound for dialog, whose nested action can have any length.
  if (count < command->syntax.min_args || (command->syntax.max_args != kAnyCount && count > command->syntax.max_args)) {
    *error = usage_error(command->syntax);
    return std::nullopt;
  }
  return command->parse(command->syntax, words, error);
}

std::optional<UserAction> parse_action_line(const std::string& line, std::string* error) {
  std::vector<Token> words;
  // A line without words gives no action and leaves the error empty, which is how a caller tells
  // it from a line that is wrong. Clearing first keeps an older message from being mistaken for a
  // new one.
  error->clear();
  if (!tokenize(line, &words, error) || words.empty()) return std::nullopt;
  return parse_action(words, error);
}

// The inverse of parse_action_line. It also writes the nested action of a dialog, through
// words_of.
std::string action_line(const UserAction& action) {
  return std::string(action_name(action)) + " " + std::visit([](const auto& a) { return words_of(a); }, action.step);
}

// Writes plain words bare and quotes the rest: Arm_L.001 stays as it is, "left arm" gets quotes
// because of the space, and an empty text becomes a pair of quotes, without which the word would
// vanish from the line.
std::string session_word(const std::string& text) {
  bool plain = !text.empty();
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c != '\0' && std::strchr("_-+./:", c) != nullptr);
    if (!ok) plain = false;
  }
  return plain ? text : quoted(text);
}

// With base_dir /work/runs, a.wt becomes /work/runs/a.wt. A separator is added only where the
// folder does not end in one, and an empty base_dir leaves the path relative to the current
// folder.
std::string ActionTarget::path(const std::string& written) const {
  if (is_absolute(written) || base_dir.empty()) return written;
  std::string base = base_dir;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  return base + written;
}

ActionOutcome deliver(const UserAction& action, const ActionTarget& target) {
  Delivery delivery{target, target.host, {}};
  // The visitor is passed as a named object, so the call operators fill this very delivery and the
  // outcome can be taken from it afterwards.
  std::visit(delivery, action.step);
  // A member of a local object is not moved by itself on return, so without the move the outcome
  // would be copied.
  return std::move(delivery.outcome);
}

// Writes *error only when the object is missing; a message already there survives a successful
// search.
Handle find_named_object(const Host& host, const std::string& name, std::string* error) {
  const Handle object = host.find_object(name);
  if (object == nullptr) *error = "no object named \"" + escaped(name) + "\"";
  return object;
}

}  // namespace tamrel_host
