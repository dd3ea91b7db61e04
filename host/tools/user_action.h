// One thing a person (or a script standing in for one) does to the host: add an object, give it
// the effect, operate a control of the panel, answer the open-file dialog, pick or drag an edit
// handle, save or load the scene, ask for the weights, write a picture.
//
// A UserAction is a plain value: it names objects, controls and files by the texts a person
// sees, never by handles, so that it means the same in every host and every run. Every program
// that makes actions (the runner reading a script, the view's clicks, the validator's and the
// tests' random users) makes this type; every program that does them calls deliver(); every
// program that writes them down writes action_line(). A line written is read back by
// parse_action_line() as the same action, and an action delivered does what its line does when
// tamrel-host runs it.
#ifndef TAMREL_HOST_USER_ACTION_H
#define TAMREL_HOST_USER_ACTION_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "dialog_answerer.h"
#include "edit_handle.h"
#include "script_tokens.h"
#include "tamrel_host/host.h"

namespace tamrel_host {

struct UserAction;

// The kinds of action, one struct each, named for the session language's command. Objects are
// named by their names (any text; the session language quotes what needs it), controls by their
// labels, files by their paths as written: a relative path is taken from the folder the action
// is delivered from (ActionTarget::base_dir). Each has fields() for comparing.
namespace act {

// object NAME grid WIDTH HEIGHT SPACING: a flat grid of WIDTH by HEIGHT points SPACING apart.
struct AddGridObject {
  std::string name;    // of the new object; no object may have it yet
  int32_t width = 1;   // points across, at least 1
  int32_t height = 1;  // points down, at least 1
  double spacing = 1;  // between neighbouring points
  auto fields() const { return std::tie(name, width, height, spacing); }
};

// object NAME obj PATH: a mesh read from a Wavefront OBJ file.
struct AddObjObject {
  std::string name;  // of the new object; no object may have it yet
  std::string path;  // the OBJ file
  auto fields() const { return std::tie(name, path); }
};

// object NAME lwo PATH [LAYER]: one layer of a LightWave object, its points in file order.
struct AddLwoObject {
  std::string name;              // of the new object; no object may have it yet
  std::string path;              // the LWO file
  std::optional<int32_t> layer;  // the layer's number (0 to 65535); none: the file's only layer
  auto fields() const { return std::tie(name, path, layer); }
};

// move-point OBJECT INDEX X Y Z
struct MovePoint {
  std::string object;  // an object there is
  int32_t index = 0;   // a point its mesh has
  Point to;            // where the point goes, in the object's coordinates
  auto fields() const { return std::tie(object, index, to.x, to.y, to.z); }
};

// resize-mesh OBJECT POINT_COUNT: keeps the first points, dropping the polygons that used others.
struct ResizeMesh {
  std::string object;   // an object there is
  uint64_t points = 0;  // at most what the host holds (2^31 - 1)
  auto fields() const { return std::tie(object, points); }
};

// add-effect OBJECT: the object must not carry the effect yet.
struct AddEffect {
  std::string object;  // an object there is, without the effect
  auto fields() const { return std::tie(object); }
};

// remove-effect OBJECT
struct RemoveEffect {
  std::string object;  // an object there is; one without the effect gets the message all the same
  auto fields() const { return std::tie(object); }
};

// panel OBJECT: the panel shows the object's effect.
struct OpenPanel {
  std::string object;  // an object there is
  auto fields() const { return std::tie(object); }
};

// press "LABEL" [force]: a button of the open panel. May open the open-file dialog.
struct Press {
  std::string label;   // of a control of the panel
  bool force = false;  // operates it even when greyed
  auto fields() const { return std::tie(label, force); }
};

// toggle "LABEL" on|off [force]
struct Toggle {
  std::string label;   // of a control of the panel
  bool on = false;     // the state it is set to
  bool force = false;  // operates it even when greyed
  auto fields() const { return std::tie(label, on, force); }
};

// choose "LABEL" OBJECT|none [force]: an object popup of the panel.
struct Choose {
  std::string label;                  // of a control of the panel
  std::optional<std::string> object;  // an object there is; none: the popup's "none"
  bool force = false;                 // operates it even when greyed
  auto fields() const { return std::tie(label, object, force); }
};

// dialog PATH|cancel [during ACTION...]: the answer of the next open-file dialog, queued before
// the action that opens it.
struct AnswerDialog {
  std::optional<std::string> file;  // the file chosen; none: cancelled
  // What the person does while the dialog is up, before answering it: null, or one action that
  // is no AnswerDialog itself. Shared, never changed once made.
  std::shared_ptr<const UserAction> during;
};
bool operator==(const AnswerDialog& a, const AnswerDialog& b);

// pick OBJECT POINT|radius|falloff: picks a handle of the object's edit armature.
struct Pick {
  std::string object;  // an object in edit mode
  EditHandle handle;   // a handle its edit armature has
  auto fields() const { return std::tie(object, handle); }
};

// drag OBJECT POINT|radius|falloff DX DY: drags the handle by a mouse offset in pixels.
struct Drag {
  std::string object;      // an object in edit mode
  EditHandle handle;       // a handle its edit armature has
  int32_t dx = 0, dy = 0;  // the mouse's offset: right and down are positive
  auto fields() const { return std::tie(object, handle, dx, dy); }
};

// save FILE: the scene, every object with its effect's data.
struct SaveScene {
  std::string path;  // the scene file, written anew
  auto fields() const { return std::tie(path); }
};

// load FILE: a scene, its objects, then each effect's data.
struct LoadScene {
  std::string path;  // a scene file saved by the host
  auto fields() const { return std::tie(path); }
};

// weight-tool OBJECT TARGET: the host's weight tool asks the object's effect for its weights
// for the target's points.
struct WeightTool {
  std::string object;  // carries the effect
  std::string target;  // any object there is, the same one too
  auto fields() const { return std::tie(object, target); }
};

// picture OBJECT FILE.png: writes the picture of the object's edit view.
struct WritePicture {
  std::string object;  // an object there is; in edit mode its handles are drawn too
  std::string path;    // the PNG file, written anew
  auto fields() const { return std::tie(object, path); }
};

// export-wt OBJECT FILE.wt: writes the weights the host's weight tool receives from the object's
// effect, one for each of the object's points, as a weight table named as the map.
struct ExportWeights {
  std::string object;  // carries the effect
  std::string path;    // the weight table, written anew
  auto fields() const { return std::tie(object, path); }
};

// Two actions of one kind are equal when their fields are.
template <typename A>
auto operator==(const A& a, const A& b) -> decltype(a.fields() == b.fields()) {
  return a.fields() == b.fields();
}

}  // namespace act

struct UserAction {
  using Step = std::variant<act::AddGridObject, act::AddObjObject, act::AddLwoObject, act::MovePoint, act::ResizeMesh,
                            act::AddEffect, act::RemoveEffect, act::OpenPanel, act::Press, act::Toggle, act::Choose,
                            act::AnswerDialog, act::Pick, act::Drag, act::SaveScene, act::LoadScene, act::WeightTool,
                            act::WritePicture, act::ExportWeights>;

  Step step;  // what is done: always one of the kinds above

  // From any kind of action: UserAction(act::Pick{"Grid", EditHandle::radius()}).
  template <typename Kind, typename = std::enable_if_t<std::is_constructible_v<Step, Kind&&>>>
  UserAction(Kind&& kind) : step(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

  bool operator==(const UserAction& other) const { return step == other.step; }
  bool operator!=(const UserAction& other) const { return !(step == other.step); }
};

// ---- the session language ------------------------------------------------------------------------

// The name and arguments of a command of the session language, as usage errors and --help show
// them.
struct CommandSyntax {
  std::string_view name;         // the line's first word; the texts are the program's own
  size_t min_args;               // words after the name
  size_t max_args;               // or kAnyCount
  std::string_view usage;        // the arguments as a usage line shows them
  std::string_view description;  // what the command does, for --help
};

constexpr size_t kAnyCount = static_cast<size_t>(-1);  // a max_args: no limit

// "usage: NAME ARGUMENTS", the error of a line that does not fit the command's arguments.
std::string usage_error(const CommandSyntax& command);

// The commands that make actions, in the order --help lists them. The table lives as long as
// the program.
const std::vector<CommandSyntax>& action_commands();

// The action command named so, or null: whether a script line starting with this word is an
// action.
const CommandSyntax* find_action_command(std::string_view name);

// The command name of an action's line ("pick", "object", ...).
std::string_view action_name(const UserAction& action);

// The action a script line's words make (words[0] its command, unquoted, which must name an
// action command: see find_action_command). None, with `*error` set to the message a script
// error shows, when the words do not fit the command: a usage error, a grid of no points, a
// "during" followed by no action. Looks at no host: whether the objects and controls named are
// there is for deliver() to find.
std::optional<UserAction> parse_action(const std::vector<Token>& words, std::string* error);

// The same from a whole line, split as the session language splits it. An empty line or a
// comment gives none with `*error` empty.
std::optional<UserAction> parse_action_line(const std::string& line, std::string* error);

// The line of the session language that does the action (no line end): words as they stand
// when plain, quoted and escaped otherwise, numbers in the shortest text that reads back as the
// same number, so that parse_action_line() gives the same action again.
std::string action_line(const UserAction& action);

// A word of a line as the session language reads it back: as it stands when it is a plain word
// (letters, digits, _-+./:), quoted with escapes otherwise.
std::string session_word(const std::string& text);

// ---- delivering ----------------------------------------------------------------------------------

// Where, and how, actions are delivered. Copied into the answer of a dialog that is done later,
// so every member it refers to must outlive the actions delivered to it.
struct ActionTarget {
  Host& host;  // the host the actions are done on, the plug-in loaded and initialised
  // Answers the open-file dialog and runs the actions that may open it. Null: an AnswerDialog
  // goes into the host's own dialog queue, and the actions run as they are (a dialog that opens
  // with nothing queued is the host's dialog hook's to answer).
  DialogAnswerer* dialog = nullptr;
  std::string base_dir;  // relative paths are taken from here; empty: as they are written
  // Does an action that a dialog's answer holds (AnswerDialog::during), when that dialog is up.
  // Unset: it is delivered to this target and its outcome dropped.
  std::function<void(const UserAction&)> during;

  // A path as written in an action, relative ones taken from base_dir.
  std::string path(const std::string& written) const;
};

// What happened when an action was delivered.
struct ActionOutcome {
  std::string error;  // empty when it was done; otherwise why it was not, as a script error says it
  // The plug-in's answer, for the actions that send it one message and give its result
  // (add-effect, remove-effect, press, toggle, choose, pick, drag); none for the others.
  std::optional<int32_t> result;
  std::optional<WeightToolResult> weight_tool;  // what a WeightTool handed over; none for the others
  // What an ExportWeights wrote; none for the others.
  struct Exported {
    size_t weights = 0;        // one a point of the object
    size_t not_handed = 0;     // points the effect gave no weight, written as 0
    std::string name_warning;  // the name is longer than the plug-in keeps, or empty
  };
  std::optional<Exported> exported;
};

// Does the action on the target's host as the runner does its line: looks up the objects,
// controls and handles it names (an error and nothing done when one is not there, or when the
// action cannot be done: a name taken, an effect added twice, a mesh larger than the host holds),
// then makes the host's calls. An AnswerDialog is only queued: the next action that opens the
// dialog gets it.
ActionOutcome deliver(const UserAction& action, const ActionTarget& target);

// The object named so, or null with `*error` saying there is none.
Handle find_named_object(const Host& host, const std::string& name, std::string* error);

}  // namespace tamrel_host

#endif
