// The stand-in host: a strict model of everything the plug-in relies on from the animation
// host, with a log of the host calls. Tests, the command-line runner and the Windows runner
// all drive the plug-in through this class.
//
// One Host exists at a time in a process: the host functions handed to the plug-in are plain C
// functions, and they act on the current Host. The plug-in is called one call at a time and
// never re-entered; a refresh that the plug-in asks for runs after its call has returned.
//
// Strictness: a handle that is dead, of the wrong kind or never given out, a call of a host
// function the plug-in must never call, an out-of-range request, a re-entrant call: each is
// recorded as a failure (with the last host calls) and answered harmlessly, never a crash.
#ifndef TAMREL_HOST_HOST_H
#define TAMREL_HOST_HOST_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tamrel/host_api.h"
#include "tamrel_host/failure.h"
#include "tamrel_host/mesh.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

// The models a Host owns (host/src): the call log, the scene, the panel, the link to the
// plug-in and the open-file dialog.
class CallCapture;
class CallLog;
class SceneModel;
class PanelModel;
class PluginLink;
class DialogModel;
struct HostModels;

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- the plug-in ----------------------------------------------------------------------------
  // Loads a fresh instance of a built Tamrel.mp (a private copy, so that module state starts
  // anew) and checks that the three exports are there. False with a reason otherwise.
  bool load(const std::string& path, std::string* error);
  // Uses a plug-in linked into this program (unit tests, fuzzers, benchmarks).
  void use_linked(messiah_api_fn api, messiah_entry_fn entry, messiah_exit_fn exit);
  int32_t call_api();  // messiahAPI
  // messiahEntry with the host's lookup; the name buffer is the host's own 256 bytes unless given.
  int32_t call_entry(uint32_t word3 = HOST_API_VERSION, uint32_t word4 = ENTRY_WORD4_VALUE,
                     char* name_buffer = nullptr);
  // messiahExit. From its call on the host answers none of the plug-in's calls: each is a
  // failure of kind AfterExit, answered none or 0 (a load or messiahEntry welcomes it again).
  void call_exit();
  // Unloads the plug-in's library now, as the host does after messiahExit: its static
  // destructors and unload path run while the host still records their calls (each an
  // AfterExit failure). The exports are not called again. The Host does it when it ends, too.
  void unload();
  // messiahAPI, then messiahEntry with words that pass: the status messiahEntry gave.
  int32_t initialise();
  // The host's buffer after call_entry: its 256 bytes are filled with '*' before each call, so the
  // bytes the plug-in wrote show; a 257th byte always ends the text.
  const char* name_buffer() const;

  void lack_function(const std::string& name);  // the lookup answers null for this name
  const std::vector<Lookup>& lookups() const;
  // The function the lookup hands out for this name (null for a name not listed), for tests
  // that drive the host functions directly. Does not count as a lookup.
  void* lookup_function(const std::string& name) const;
  const std::vector<ModuleRecord>& modules() const;
  const ModuleRecord* module(const std::string& name) const;

  // Delivers a message to the effect module or the action module, as the masks allow: none when
  // the module did not ask for this kind and sub-code (or is not registered).
  std::optional<int32_t> send_effect(Handle context, Handle object, int32_t kind, int64_t subcode);
  std::optional<int32_t> send_action(Handle context, Handle action, int32_t kind, int64_t subcode);
  // Calls a control's callback directly with any event, as a host may.
  int32_t call_control(Handle control, int64_t event, Handle object = nullptr);

  // ---- scene objects --------------------------------------------------------------------------
  Handle add_object(const std::string& name, Mesh mesh);
  Handle add_grid_object(const std::string& name, int width, int height, double spacing);
  // A Wavefront OBJ file, its vertex order and each face's point order kept. Null on failure.
  Handle add_obj_object(const std::string& name, const std::string& path, std::string* error);
  // One layer of a LightWave object, the one numbered `layer` or else the file's only one: its
  // points in file order and its FACE polygons. Null on failure.
  Handle add_lwo_object(const std::string& name, const std::string& path, std::optional<int> layer, std::string* error);
  Handle find_object(const std::string& name) const;
  std::vector<Handle> objects() const;
  const std::string& object_name(Handle object) const;
  const Mesh& mesh(Handle object) const;
  // A number that changes with every change of the object's mesh and that no other mesh of this
  // host ever has: what a drawing kept of a mesh is checked against. 0 for no object.
  uint64_t mesh_revision(Handle object) const;
  void move_point(Handle object, int32_t index, Point to);
  void resize_mesh(Handle object, size_t point_count);  // drops the polygons that use lost points
  void set_mesh(Handle object, Mesh mesh);              // points and polygons anew, as a modeller may
  void* type_data(Handle object) const;
  bool has_effect(Handle object) const;

  // ---- user actions: each delivers what the real host would, then runs any refresh asked for --
  int32_t add_effect(Handle object);     // MSG_STATE STATE_CREATE; the panel now shows object
  int32_t remove_effect(Handle object);  // MSG_STATE STATE_DESTROY
  void open_panel(Handle object);        // MSG_INTERFACE sub-code 1; the panel shows object
  Handle panel_object() const;
  // Operates the panel control with this label (of the set built last) for the panel's object.
  // A greyed control is refused (a failure) unless `force`.
  int32_t press(const std::string& label, bool force = false);
  int32_t set_toggle(const std::string& label, bool on, bool force = false);
  int32_t choose_object(const std::string& label, Handle chosen, bool force = false);
  // An armature that the user (or another plug-in) made, not the plug-in under test: one handle
  // carrying an action of the action module the plug-in registered, and, when `data_object` is
  // given, a data block of key `data_key` holding that object. Gives the handle. Its host calls
  // are not logged.
  Handle add_user_handle(const std::string& armature_name, const std::string& data_key,
                         std::optional<Handle> data_object);
  int32_t pick(Handle handle);                                   // ACTION_SELECT on the handle's action
  int32_t drag(Handle handle, int32_t dx, int32_t dy);           // ACTION_DRAG with these mouse offsets
  bool save_scene(const std::string& path, std::string* error);  // STATE_SAVE for every effect
  bool load_scene(const std::string& path, std::string* error);  // objects, STATE_CREATE, STATE_LOAD
  WeightToolResult weight_tool(Handle object, Handle target);    // MSG_WEIGHT_TOOL sub-code 1
  // The same request with the values kept in `kept` (see KeptWeights) rather than listed: the
  // effect callback's result.
  int32_t weight_tool_kept(Handle object, Handle target, KeptWeights* kept);
  void run_pending_refresh();  // what runs after every plug-in call that asked for a refresh

  // ---- the open-file dialog (native builds; Windows shows its own) ----------------------------
  // Answers for the dialogs to come, in order. The host stays live while its dialog is open:
  // `meanwhile`, when given, runs when the dialog opens and before it is answered, and may do
  // anything a user can (remove the effect, switch edit mode on, ...); the plug-in is called
  // from inside its own call then, as the real host's message loop would.
  void queue_dialog_file(const std::string& path, std::function<void()> meanwhile = nullptr);
  void queue_dialog_cancel(std::function<void()> meanwhile = nullptr);
  const std::vector<DialogRecord>& dialogs() const;
  // Asked for the answer of a dialog that opens with nothing queued, as an interactive host asks
  // its user: the path, or none for a cancel. The dialog's record so far is handed over. Without
  // a hook such a dialog is answered as a cancel and recorded as a failure.
  void on_dialog(std::function<std::optional<std::string>(const DialogRecord&)> hook);

  // ---- what the host saw ----------------------------------------------------------------------
  // Every host call as text, kept while record_calls is on.
  const std::vector<HostCall>& calls() const;
  // The last host calls as the context of a failure shows them, oldest first: kept whether or
  // not calls are recorded, without taking any call off its quick path.
  std::vector<std::string> last_calls() const;
  void clear_calls();  // also forgets the refresh requests
  // Whether calls() keeps every host call: off by default, for tests to turn on. Either way the
  // host checks every call and keeps the last ones, compactly, for the context of failures.
  void record_calls(bool on);
  // Makes a host function answer as a failing host does (none or 0, nothing written to the
  // plug-in's memory, nothing changed in the model) at its `occurrence`-th call, counted from 1
  // from the first fail_call or count_calls of this Host; occurrence 0 makes every later call of
  // it fail.
  void fail_call(const std::string& function, uint64_t occurrence = 0);
  // Starts counting the host calls (call_counts) without failing any, as fail_call does.
  void count_calls();
  void clear_call_failures();  // no call fails from now on
  // How often each host function has been called since counting began (its calls that reached
  // the host's model: those refused for a bad handle first are not counted), by name.
  const std::map<std::string, uint64_t>& call_counts() const;
  // Every call answered with a failure on request, as "fxDataCreate #2".
  const std::vector<std::string>& failed_calls() const;
  const std::vector<MessageBox>& messages() const;
  void clear_messages();
  const std::vector<std::string>& failures() const;     // strictness failures, each with its context
  const std::vector<Failure>& failure_records() const;  // the same, each with its kind
  std::vector<FailureKind> failure_kinds() const;       // the kind of each, in order
  void clear_failures();                                // for tests that provoke a failure on purpose
  // Out-of-range requests answered without touching the caller's memory, an allocation that
  // failed inside a host function (answered as a failing host does), and the like: what a real
  // host would answer quietly, kept for tests to look at. Not failures.
  const std::vector<std::string>& notes() const;
  std::vector<int32_t> refresh_requests() const;  // the codes of every fxInterfaceUpdate

  const std::vector<BlockRecord>& blocks() const;
  const std::vector<ControlRecord>& controls() const;  // every control of every set built
  // The set built last, which the panel shows: valid until the plug-in builds another control.
  ControlSet current_controls() const;
  const ControlRecord* control(const std::string& label) const;  // of the set built last
  const std::vector<Placement>& placements() const;
  std::string summary_line() const;  // what the first text control of the set built last shows now

  std::vector<Handle> armatures() const;  // live ones, in creation order
  const ArmatureRecord* armature(Handle armature) const;
  std::optional<HandleRecord> handle(Handle handle) const;     // none unless a live handle
  std::optional<HandleLook> handle_look(Handle handle) const;  // the same, its look alone
  Handle handle_named(Handle armature, const std::string& name) const;
  // The first live armature with a data block that holds `object`'s handle: the one the plug-in
  // made to edit it. Null when there is none.
  Handle edit_armature_of(Handle object) const;
  // A window that redraws only the handles whose look changed: with tracking on (off by
  // default), each colour or place the plug-in sets that differs from the one kept (bit for bit)
  // lists its handle. take_handle_look_changes gives the live handles listed since the last
  // take, each once (those whose colour changed with the colour they have now, those whose place
  // changed), and false when they are not all that changed (a handle was made or died, its kind
  // of place was set, tracking began, or the list could not grow): any look may differ then.
  void track_handle_looks(bool on);
  bool take_handle_look_changes(HandleLookChanges* changes);
  // A handle's number, counted from 1 in the order handles are made (dead ones keep theirs),
  // for a caller's own tables; 0 for anything but a handle.
  static uint32_t handle_number(Handle handle);
  std::optional<ActionRecord> action(Handle action) const;         // none unless its handle lives
  std::map<Handle, std::vector<SceneBlock>> scene_blocks() const;  // of the last save or load

  // Every host call from now on, whole, into `into` (null stops), grouped by the plug-in call
  // that made it: the calls take the full path while it is set.
  void capture_calls(CallCapture* into);
  // From now on, no call of the plug-in is made: in place of each the host makes the host calls
  // that the same call (the first from now on as the first) of `capture` made, through its
  // function table, and answers as it answered. Each argument is rebuilt from its record:
  // handles and numbers as they were, texts and triples as the plug-in passed them, the plug-in's
  // callbacks and pointers as this host knows them by the ids it gave them, out pointers into
  // buffers of the host's own. What the calls answer is not looked at. Null stops; left on
  // until the host ends, the plug-in never runs on a state it did not make.
  void replay_plugin_calls(const CallCapture* capture);
  // Why a call could not be made again, or the host called the plug-in more often than the
  // capture holds ("" when every call could be made).
  const std::string& replay_problem() const;
  // The time spent in the plug-in's calls (messages, control callbacks, its entry and exit), its
  // host calls included, since the host was made.
  double plugin_seconds() const;

  // Hooks for the runner: called with every message box and host call as they happen.
  void on_message(std::function<void(const MessageBox&)> hook);
  void on_call(std::function<void(const HostCall&)> hook);

  // Every host function answers what a failing host answers (none or 0) rather than let an
  // exception out into the plug-in: an allocation that fails is a note, anything else a failure
  // of kind HostError.

 private:
  HostModels models() const;

  std::unique_ptr<CallLog> log_;
  std::unique_ptr<SceneModel> scene_;
  std::unique_ptr<PanelModel> panel_;
  std::unique_ptr<PluginLink> link_;
  std::unique_ptr<DialogModel> dialog_;
  Host* previous_;  // the current host when this one was made
};

}  // namespace tamrel_host

#endif
