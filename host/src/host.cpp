/*
 * Drives one simulated host around a plug-in: a call made here looks up scene or panel records,
 * hands a message or callback to the plug-in through the link, and gives back its answer. The five
 * models are owned by Host and share one call log, where requests that cannot be met are put down
 * as failures. The plug-in reaches the same models from its side through current_models, which the
 * newest host takes over when made and hands back when destroyed. A user action sets the state the
 * plug-in will read, delivers the message, then runs link_->refresh(). A plug-in that gave no
 * answer shows as -1 where a plain integer is returned.
 */
#include "tamrel_host/host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "call_log.h"
#include "captured_calls.h"
#include "current_models.h"
#include "dialog_model.h"
#include "host_functions.h"
#include "host_text.h"
#include "mesh_files.h"
#include "panel_model.h"
#include "plugin_link.h"
#include "scene_file.h"
#include "scene_model.h"
#include "tamrel_host/call_capture.h"
#include "tamrel_host/lwo_object.h"

namespace tamrel_host {

namespace {
// The host that current_models stands for. Each Host remembers in previous_ the one it replaced,
// so nested hosts form a stack.
Host* the_host = nullptr;

// Answers for a handle that names no object: object_name() and mesh() return references, so they
// need something that outlives the call.
const std::string kNoName;
const Mesh kNoMesh;
}  // namespace

// Plain pointers into the current host's models, read by the host functions when the plug-in calls
// them. With no host the log here is null, and a bound host function answers zero without running
// its body.
HostModels current_models;

// ---- Host -------------------------------------------------------------------------------------

Host::Host()
    : log_(std::make_unique<CallLog>()),
      scene_(std::make_unique<SceneModel>(*log_)),
      panel_(std::make_unique<PanelModel>(*log_)),
      link_(std::make_unique<PluginLink>(*log_, *panel_, *scene_)),
      dialog_(std::make_unique<DialogModel>()),
      previous_(the_host) {
  // The initialiser list has already saved the old value in previous_, so it can be overwritten
  // here. models() needs the five models made, which the body of the constructor guarantees.
  the_host = this;
  current_models = models();
}

// The steps go in order: STATE_DESTROY to the objects, then the unload, then the hand-over of
// current_models. When this is the current host, the plug-in's calls during the first two still
// find this host's models, which are freed only after the body, as members.
Host::~Host() {
  // Closing the scene removes the effect from every object that still carries it, as the
  // application does when a scene is closed, so that the plug-in frees its records.
  // A plug-in the host let go (messiahExit) is sent nothing more.
  for (Handle object : link_->let_go() ? std::vector<Handle>() : scene_->object_handles()) {
    // A test may have delivered STATE_CREATE itself: a record in the type data counts too.
    ObjectEntry* entry = scene_->find_object(object);
    // Skipped only when both signs are missing. An object with has_effect false but type_data set
    // is still sent STATE_DESTROY.
    if (!entry->has_effect && entry->type_data == nullptr) continue;
    // Cleared before the delivery, unlike in remove_effect(), so nothing is read through `entry`
    // once the plug-in has run.
    entry->has_effect = false;
    link_->deliver_effect(nullptr, object, MSG_STATE, STATE_DESTROY);
  }
  // Unloaded after the loop, since the deliveries above run the plug-in's code.
  link_->unload();
  // A host made while another lived (a test loading a saved scene into a second host) hands
  // the process back to the one before it.
  if (the_host == this) {
    // Only the current host hands over. Destroying a host that a newer one has replaced leaves the
    // newer one's models in place.
    the_host = previous_;
    current_models = the_host ? the_host->models() : HostModels{};
  }
}

// Filled by position, so the order must match the fields of HostModels. The pointers are borrowed:
// they are good only while this Host lives.
HostModels Host::models() const {
  return HostModels{log_.get(), scene_.get(), panel_.get(), link_.get(), dialog_.get()};
}

bool Host::load(const std::string& path, std::string* error) { return link_->open(path, error); }

void Host::use_linked(messiah_api_fn api, messiah_entry_fn entry, messiah_exit_fn exit) {
  link_->use_linked(api, entry, exit);
}

int32_t Host::call_api() { return link_->call_api(); }

// The plug-in is handed tamrel_host_lookup, the function through which it asks for host functions
// by name.
int32_t Host::call_entry(uint32_t word3, uint32_t word4, char* name_buffer) {
  return link_->call_entry(&tamrel_host_lookup, word3, word4, name_buffer);
}

void Host::call_exit() { link_->call_exit(); }

void Host::unload() { link_->unload(); }

// The API call comes first and its answer is dropped; the entry call's answer is the one returned.
int32_t Host::initialise() {
  call_api();
  return call_entry();
}

const char* Host::name_buffer() const { return link_->name_buffer(); }

void Host::lack_function(const std::string& name) { link_->lack(name); }
const std::vector<Lookup>& Host::lookups() const { return link_->lookups(); }
const std::vector<ModuleRecord>& Host::modules() const { return link_->modules(); }
const ModuleRecord* Host::module(const std::string& name) const { return link_->module_named(name); }
void* Host::lookup_function(const std::string& name) const { return host_function(name); }

// Keeps the optional as it came, so a caller can tell no answer from an answer of -1, which
// add_effect() and the other user actions merge into one.
std::optional<int32_t> Host::send_effect(Handle context, Handle object, int32_t kind, int64_t subcode) {
  std::optional<int32_t> result = link_->deliver_effect(context, object, kind, subcode);
  link_->refresh();
  return result;
}

// The receiving module is looked for in two steps: the one named by the action's own record, then,
// failing that, the one registered for the action type. An action the scene does not know
// therefore still goes to the action module.
std::optional<int32_t> Host::send_action(Handle context, Handle action, int32_t kind, int64_t subcode) {
  const ModuleRecord* module = nullptr;
  if (const std::optional<ActionEntry> entry = scene_->find_action(action))
    module = link_->module_named(scene_->module_text(entry->module));
  // Reached with null both when the action is unknown and when its record names a module the link
  // does not have.
  if (module == nullptr) module = link_->module_of_type(MODULE_TYPE_ACTION);
  std::optional<int32_t> result = link_->deliver(module, context, action, kind, subcode);
  link_->refresh();
  return result;
}

// Calls a control by handle with whatever event and object the caller gives, unlike press() and
// its kin, which find the control by label, send CON_EVENT_CHANGED and pass the object the panel
// shows.
int32_t Host::call_control(Handle control, int64_t event, Handle object) {
  ControlRecord* record = panel_->find_control(control);
  if (record == nullptr || record->callback == nullptr) {
    log_->fail(FailureKind::BadRequest, "call_control: " + handle_text(control) + " is not a control with a callback");
    return -1;
  }
  // Copied out first, so that the record is not read once the plug-in is running and may be
  // changing the panel.
  control_callback_fn callback = record->callback;
  std::optional<int32_t> result =
      link_->call_plugin("control callback", [&] { return callback(control, object, nullptr, event); });
  link_->refresh();
  return result.value_or(-1);
}

// ---- scene objects ------------------------------------------------------------------------------

Handle Host::add_object(const std::string& name, Mesh mesh) { return scene_->add_object(name, std::move(mesh)); }

Handle Host::add_grid_object(const std::string& name, int width, int height, double spacing) {
  return add_object(name, grid_mesh(width, height, spacing));
}

// On a failed read no object is added: the reader fills in `error` and the answer is null.
Handle Host::add_obj_object(const std::string& name, const std::string& path, std::string* error) {
  Mesh mesh;
  if (!read_obj_mesh(path, &mesh, error)) return nullptr;
  return add_object(name, std::move(mesh));
}

// Reading, parsing and the choice of layer all report trouble by throwing InputError, which is
// turned here into a null handle and a text. `error` may be null when the caller does not want the
// text. Exceptions of other types pass through to the caller.
Handle Host::add_lwo_object(const std::string& name, const std::string& path, std::optional<int> layer,
                            std::string* error) {
  try {
    const LwoObject object = parse_lwo(path, read_input_file(path));
    return add_object(name, lwo_layer_mesh(lwo_layer(object, layer)));
  } catch (const InputError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

Handle Host::find_object(const std::string& name) const { return scene_->object_named(name); }

std::vector<Handle> Host::objects() const { return scene_->object_handles(); }

// The reference points into the scene's own entry, so copy the name before doing anything that may
// change the scene.
const std::string& Host::object_name(Handle object) const {
  ObjectEntry* entry = scene_->find_object(object);
  return entry ? entry->name : kNoName;
}

const Mesh& Host::mesh(Handle object) const {
  ObjectEntry* entry = scene_->find_object(object);
  return entry ? entry->mesh : kNoMesh;
}

// An unknown object answers 0 and logs no failure.
uint64_t Host::mesh_revision(Handle object) const {
  const ObjectEntry* entry = scene_->find_object(object);
  return entry ? entry->mesh_revision : 0;
}

void Host::move_point(Handle object, int32_t index, Point to) {
  ObjectEntry* entry = scene_->find_object(object);
  // The negative test must come before the cast: -1 as a size_t would be a huge number. With 4
  // points, indexes 0 to 3 pass and 4 is refused.
  if (entry == nullptr || index < 0 || static_cast<size_t>(index) >= entry->mesh.point_count()) {
    log_->fail(FailureKind::BadRequest, "move_point: no point " + int_text(index) + " on " + handle_text(object));
    return;
  }
  entry->mesh.point(static_cast<size_t>(index)) = to;
  // The point was written straight into the mesh, which the scene cannot notice by itself, so a
  // change to entry->mesh has to be followed by this call.
  scene_->mesh_changed(*entry);
}

void Host::set_mesh(Handle object, Mesh mesh) {
  ObjectEntry* entry = scene_->find_object(object);
  if (entry == nullptr) {
    log_->fail(FailureKind::BadRequest, "set_mesh: " + handle_text(object) + " is not an object");
    return;
  }
  entry->mesh = std::move(mesh);
  scene_->mesh_changed(*entry);
}

void Host::resize_mesh(Handle object, size_t point_count) {
  ObjectEntry* entry = scene_->find_object(object);
  if (entry == nullptr) {
    log_->fail(FailureKind::BadRequest, "resize_mesh: " + handle_text(object) + " is not an object");
    return;
  }
  // Changes the point count of the mesh in place, where set_mesh() replaces the whole mesh.
  entry->mesh.keep_points(point_count);
  scene_->mesh_changed(*entry);
}

void* Host::type_data(Handle object) const {
  ObjectEntry* entry = scene_->find_object(object);
  return entry ? entry->type_data : nullptr;
}

bool Host::has_effect(Handle object) const {
  ObjectEntry* entry = scene_->find_object(object);
  return entry && entry->has_effect;
}

// ---- user actions -------------------------------------------------------------------------------

int32_t Host::add_effect(Handle object) {
  ObjectEntry* entry = scene_->find_object(object);
  if (entry == nullptr) {
    log_->fail(FailureKind::BadRequest, "add_effect: " + handle_text(object) + " is not an object");
    return -1;
  }
  // Marked and shown before the message goes out, so that host functions the plug-in calls while
  // handling STATE_CREATE already see the effect and the panel's object. The mark stays whatever
  // the plug-in answers.
  entry->has_effect = true;
  panel_->show(object);
  std::optional<int32_t> result = link_->deliver_effect(nullptr, object, MSG_STATE, STATE_CREATE);
  link_->refresh();
  return result.value_or(-1);
}

int32_t Host::remove_effect(Handle object) {
  ObjectEntry* entry = scene_->find_object(object);
  if (entry == nullptr) {
    log_->fail(FailureKind::BadRequest, "remove_effect: " + handle_text(object) + " is not an object");
    return -1;
  }
  // The object still counts as having the effect while the plug-in handles STATE_DESTROY; the mark
  // goes only afterwards, and whatever the answer was.
  std::optional<int32_t> result = link_->deliver_effect(nullptr, object, MSG_STATE, STATE_DESTROY);
  scene_->find_object(object)->has_effect = false;  // looked up again: the delivery may add objects
  link_->refresh();
  return result.value_or(-1);
}

void Host::open_panel(Handle object) {
  if (scene_->find_object(object) == nullptr) {
    log_->fail(FailureKind::BadRequest, "open_panel: " + handle_text(object) + " is not an object");
    return;
  }
  // The panel is pointed at the object first, so that INTERFACE_BUILD is handled with that object
  // as the shown one.
  panel_->show(object);
  link_->deliver_effect(nullptr, object, MSG_INTERFACE, INTERFACE_BUILD);
  link_->refresh();
}

Handle Host::panel_object() const { return panel_->shown_object(); }

namespace {
// The shared end of press(), set_toggle() and choose_object(): runs the control's callback as a
// change made by the user. A null control means the lookup by label gave none, and answers -1
// without a call.
int32_t operate(PluginLink& m, const PanelModel& panel, ControlRecord* control) {
  if (control == nullptr) return -1;
  // The callback, the handle and the shown object are all read before the call, as the plug-in may
  // rebuild the panel while it runs.
  control_callback_fn callback = control->callback;
  Handle handle = control->handle;
  Handle shown = panel.shown_object();
  std::optional<int32_t> result =
      m.call_plugin("control callback", [&] { return callback(handle, shown, nullptr, CON_EVENT_CHANGED); });
  m.refresh();
  return result.value_or(-1);
}
}  // namespace

int32_t Host::press(const std::string& label, bool force) {
  return operate(*link_, *panel_, panel_->operated(label, force, "press"));
}

int32_t Host::set_toggle(const std::string& label, bool on, bool force) {
  ControlRecord* control = panel_->operated(label, force, "set_toggle");
  // A null control skips this test and the write below, and operate() turns it into -1. A control
  // of another kind is left unchanged and its callback is not run.
  if (control != nullptr && control->kind != ControlKind::BoolButton) {
    log_->fail(FailureKind::WrongControlKind, "set_toggle \"" + label + "\": not an on/off button");
    return -1;
  }
  // Stored before operate(), so that the callback reads the new state when it asks for the
  // control's value. The state is kept as 1 or 0.
  if (control != nullptr) control->int_value = on ? 1 : 0;
  return operate(*link_, *panel_, control);
}

int32_t Host::choose_object(const std::string& label, Handle chosen, bool force) {
  ControlRecord* control = panel_->operated(label, force, "choose_object");
  if (control != nullptr && control->kind != ControlKind::ObjectPopup) {
    log_->fail(FailureKind::WrongControlKind, "choose_object \"" + label + "\": not an object popup");
    return -1;
  }
  // Stored before the callback runs, as in set_toggle(). The chosen handle is not checked here
  // against the scene's objects.
  if (control != nullptr) control->object_value = chosen;
  return operate(*link_, *panel_, control);
}

namespace {
// The id of the first action of a live handle, or 0 after a failure.
uint32_t action_of(const SceneModel& scene, CallLog& log, Handle handle, const char* what) {
  // Two different failures end in 0: a handle that is not live, and a live one with no action. The
  // log text tells them apart, with `what` naming the caller.
  const HandleEntry* entry = scene.live_handle(handle);
  if (entry == nullptr) {
    log.fail(FailureKind::BadRequest, std::string(what) + ": " + handle_text(handle) + " is not a live handle");
    return 0;
  }
  // Action ids count from 1, which leaves 0 free to mean none.
  if (const uint32_t first = scene.actions_of(handle).first) return first;
  log.fail(FailureKind::BadRequest, std::string(what) + ": " + handle_text(handle) + " has no action");
  return 0;
}
}  // namespace

Handle Host::add_user_handle(const std::string& armature_name, const std::string& data_key,
                             std::optional<Handle> data_object) {
  // Made through the host's own functions, with the call log and its hooks left out.
  const CallLog::Paused paused(*log_);
  // Found by name as the plug-in would find them. Such functions work on current_models, not on
  // `this`, so this host must be the current one.
  auto armature_create = reinterpret_cast<fxArmatureCreate_fn>(host_function("fxArmatureCreate"));
  auto handle_create = reinterpret_cast<fxHandleCreate_fn>(host_function("fxHandleCreate"));
  auto action_create = reinterpret_cast<fxActionCreate_fn>(host_function("fxActionCreate"));
  auto data_create = reinterpret_cast<fxDataCreate_fn>(host_function("fxDataCreate"));
  Handle armature = armature_create(armature_name.c_str(), 0);
  Handle handle = handle_create("user_handle", armature, armature, 0);
  const ModuleRecord* action_module = link_->module_of_type(MODULE_TYPE_ACTION);
  // The action is tied to the module registered for actions, or to an empty name when there is
  // none.
  action_create(handle, DRAG_ACTION_A, DRAG_ACTION_B, action_module != nullptr ? action_module->name.c_str() : "", 0);
  // An absent data_object stores no block at all, while a present but null handle stores a block
  // holding null.
  if (data_object) {
    void* block = data_create(armature, data_key.c_str(), 0, static_cast<int32_t>(sizeof(Handle)));
    // The block holds the handle word itself, not what it points to, which is why its size is
    // sizeof(Handle).
    if (block != nullptr) std::memcpy(block, &*data_object, sizeof(Handle));
  }
  return handle;
}

// Selects the first action of the handle only. The id from action_of() is one more than the number
// inside an action handle, so id 1 becomes make_handle(Kind::Action, 0).
int32_t Host::pick(Handle handle) {
  const uint32_t action = action_of(*scene_, *log_, handle, "pick");
  if (action == 0) return -1;
  const ModuleRecord* module =
      link_->module_named(scene_->module_text(scene_->find_action(make_handle(Kind::Action, action - 1))->module));
  std::optional<int32_t> result =
      link_->deliver(module, nullptr, make_handle(Kind::Action, action - 1), MSG_ACTION, ACTION_SELECT);
  link_->refresh();
  return result.value_or(-1);
}

// Finds the action and its module as pick() does, but sends the movement in a DragRequest through
// deliver_drag(). Both give -1 when there is no action or no answer.
int32_t Host::drag(Handle handle, int32_t dx, int32_t dy) {
  const uint32_t action = action_of(*scene_, *log_, handle, "drag");
  if (action == 0) return -1;
  const ModuleRecord* module =
      link_->module_named(scene_->module_text(scene_->find_action(make_handle(Kind::Action, action - 1))->module));
  std::optional<int32_t> result =
      link_->deliver_drag(module, make_handle(Kind::Action, action - 1), DragRequest{dx, dy});
  link_->refresh();
  return result.value_or(-1);
}

// Runs in three phases: begin_save() gives the objects to ask, each is sent STATE_SAVE with its
// own save context so the plug-in can add its data, and finish_save() then writes the file. The
// plug-in's answers do not stop the save.
bool Host::save_scene(const std::string& path, std::string* error) {
  for (Handle object : scene_->begin_save()) {
    link_->deliver_effect(scene_->save_scene_of(object), object, MSG_STATE, STATE_SAVE);
    link_->refresh();
  }
  return scene_->finish_save(path, error);
}

bool Host::load_scene(const std::string& path, std::string* error) {
  // A failure here returns before the plug-in has been sent anything.
  if (!scene_->begin_load(path, error)) return false;
  while (const std::optional<SceneModel::LoadedObject> loaded = scene_->load_next()) {
    // Objects saved without the effect are loaded by the scene alone; the plug-in hears nothing of
    // them.
    if (!loaded->effect) continue;
    // STATE_LOAD needs a record to load into, so an object without one first goes through
    // STATE_CREATE, with the panel showing it as in add_effect().
    if (!loaded->has_record) {
      panel_->show(loaded->object);
      link_->deliver_effect(nullptr, loaded->object, MSG_STATE, STATE_CREATE);
      link_->refresh();
    }
    // Sent with the object's load context, where STATE_CREATE above has a null one. The next
    // object is taken only after this delivery and its refresh.
    link_->deliver_effect(scene_->load_scene_of(loaded->object), loaded->object, MSG_STATE, STATE_LOAD);
    link_->refresh();
  }
  scene_->finish_load();
  return true;
}

WeightToolResult Host::weight_tool(Handle object, Handle target) {
  WeightToolRequest request;
  request.target = target;
  const ObjectEntry* target_entry = scene_->find_object(target);
  // An unknown target gives 0 points and no failure here; the request is still delivered.
  request.target_points = target_entry ? static_cast<uint32_t>(target_entry->mesh.point_count()) : 0;
  // Room for a value a point, so that the common case takes no allocation a call.
  request.result.values.reserve(request.target_points);
  // The values gathered in request.result go back to the caller even when the answer is -1.
  request.result.answer = link_->deliver_weight_tool(object, request).value_or(-1);
  link_->refresh();
  return request.result;
}

// As weight_tool(), but the weights go into the caller's `kept` and only the answer is returned.
// `kept` must not be null.
int32_t Host::weight_tool_kept(Handle object, Handle target, KeptWeights* kept) {
  WeightToolRequest request;
  request.target = target;
  const ObjectEntry* target_entry = scene_->find_object(target);
  request.target_points = target_entry ? static_cast<uint32_t>(target_entry->mesh.point_count()) : 0;
  request.kept = kept;
  // begin() is told the target's point count before the delivery, and end() follows it whatever
  // the answer, so the two stay paired around the plug-in's run.
  kept->begin(request.target_points);
  request.result.answer = link_->deliver_weight_tool(object, request).value_or(-1);
  kept->end();
  link_->refresh();
  return request.result.answer;
}

void Host::run_pending_refresh() {
  // Refused while a plug-in call is still on the stack, as when a hook asks for it: refreshing
  // then would enter the plug-in again from inside its own call.
  if (link_->in_plugin()) {
    log_->fail(FailureKind::ReEntered,
               "run_pending_refresh while the plug-in is running: the refresh waits for its call to return");
    return;
  }
  link_->refresh();
}

// ---- dialog -------------------------------------------------------------------------------------

void Host::queue_dialog_file(const std::string& path, std::function<void()> meanwhile) {
  // An answer with a path stands for a chosen file; the one without, queued by
  // queue_dialog_cancel(), stands for a cancelled dialog. `meanwhile` travels with either.
  dialog_->queue(DialogModel::Answer{path, std::move(meanwhile)});
}
void Host::queue_dialog_cancel(std::function<void()> meanwhile) {
  dialog_->queue(DialogModel::Answer{std::nullopt, std::move(meanwhile)});
}
const std::vector<DialogRecord>& Host::dialogs() const { return dialog_->shown(); }
void Host::on_dialog(std::function<std::optional<std::string>(const DialogRecord&)> hook) {
  dialog_->on_dialog(std::move(hook));
}

// ---- what the host saw --------------------------------------------------------------------------

const std::vector<HostCall>& Host::calls() const { return log_->calls(); }
std::vector<std::string> Host::last_calls() const { return log_->last_calls(); }
// Also forgets the panel's refresh requests, so that refresh_requests() starts afresh together
// with calls().
void Host::clear_calls() {
  log_->clear_calls();
  panel_->forget_refresh_requests();
}
void Host::record_calls(bool on) { log_->set_recording(on); }
// The log is given a pointer to the capture's own list, and null when `into` is null.
void Host::capture_calls(CallCapture* into) { log_->set_capture(into != nullptr ? &into->calls() : nullptr); }
double Host::plugin_seconds() const { return link_->plugin_seconds(); }
// Passes the capture's list to the link by pointer; a null capture passes null.
void Host::replay_plugin_calls(const CallCapture* capture) {
  link_->replay(capture != nullptr ? &capture->calls() : nullptr);
}
const std::string& Host::replay_problem() const { return link_->replay_problem(); }
void Host::fail_call(const std::string& function, uint64_t occurrence) { log_->fail_call(function, occurrence); }
void Host::count_calls() { log_->count_calls(); }
void Host::clear_call_failures() { log_->clear_call_failures(); }
const std::map<std::string, uint64_t>& Host::call_counts() const { return log_->call_counts(); }
const std::vector<std::string>& Host::failed_calls() const { return log_->failed_calls(); }
const std::vector<MessageBox>& Host::messages() const { return panel_->messages(); }
void Host::clear_messages() { panel_->clear_messages(); }
const std::vector<std::string>& Host::failures() const { return log_->failure_texts(); }
const std::vector<Failure>& Host::failure_records() const { return log_->failures(); }
// One kind for each failure, in the order logged, with repeats kept.
std::vector<FailureKind> Host::failure_kinds() const {
  std::vector<FailureKind> kinds;
  for (const Failure& failure : log_->failures()) kinds.push_back(failure.kind);
  return kinds;
}
void Host::clear_failures() { log_->clear_failures(); }
const std::vector<std::string>& Host::notes() const { return log_->notes(); }
std::vector<int32_t> Host::refresh_requests() const { return panel_->refresh_requests(); }

const std::vector<BlockRecord>& Host::blocks() const { return panel_->blocks(); }
const std::vector<ControlRecord>& Host::controls() const { return panel_->controls(); }
ControlSet Host::current_controls() const { return panel_->current_controls(); }

const ControlRecord* Host::control(const std::string& label) const { return panel_->control_named(label); }

const std::vector<Placement>& Host::placements() const { return panel_->placements(); }

std::string Host::summary_line() const { return panel_->summary_line(); }

std::vector<Handle> Host::armatures() const { return scene_->live_armatures(); }
const ArmatureRecord* Host::armature(Handle armature) const { return scene_->armature_record(armature); }
std::optional<HandleRecord> Host::handle(Handle handle) const { return scene_->handle_record(handle); }
std::optional<HandleLook> Host::handle_look(Handle handle) const { return scene_->handle_look(handle); }
Handle Host::handle_named(Handle armature, const std::string& name) const {
  return scene_->handle_named(armature, name);
}
Handle Host::edit_armature_of(Handle object) const { return scene_->edit_armature_of(object); }
void Host::track_handle_looks(bool on) { scene_->track_looks(on); }
bool Host::take_handle_look_changes(HandleLookChanges* changes) { return scene_->take_look_changes(changes); }
// The high bits of a handle word, above kKindShift, hold its kind. A handle of another kind, such
// as an action, gives 0 instead of an id that would be mistaken for a handle's.
uint32_t Host::handle_number(Handle handle) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(handle);
  return (word >> kKindShift) == static_cast<uintptr_t>(Kind::ArmatureHandle) ? handle_id(handle) : 0;
}
std::optional<ActionRecord> Host::action(Handle action) const { return scene_->action_record(action); }

std::map<Handle, std::vector<SceneBlock>> Host::scene_blocks() const { return scene_->scene_blocks(); }

void Host::on_message(std::function<void(const MessageBox&)> hook) { panel_->on_message(std::move(hook)); }
void Host::on_call(std::function<void(const HostCall&)> hook) { log_->set_call_hook(std::move(hook)); }

}  // namespace tamrel_host
