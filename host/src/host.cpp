#include "tamrel_host/host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host_functions.h"
#include "host_impl.h"
#include "mesh_files.h"
#include "scene_file.h"

namespace tamrel_host {

namespace {
Host* the_host = nullptr;

const std::string kNoName;
const Mesh kNoMesh;
}  // namespace

Host::Impl* the_impl = nullptr;

Host* current_host() { return the_host; }

// ---- Host -------------------------------------------------------------------------------------

Host::Host() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->previous = the_host;
  the_host = this;
  the_impl = impl_.get();
}

Host::~Host() {
  // Closing the scene removes the effect from every object that still carries it, as the
  // application does when a scene is closed, so that the plug-in frees its records.
  for (size_t i = 0; i < impl_->objects.size(); ++i) {
    // A test may have delivered STATE_CREATE itself: a record in the type data counts too.
    if (!impl_->objects[i].has_effect && impl_->objects[i].type_data == nullptr) continue;
    impl_->objects[i].has_effect = false;
    impl_->deliver_effect(nullptr, make_handle(Kind::Object, i), MSG_STATE, STATE_DESTROY);
  }
  impl_->library.close();
  // A host made while another lived (a test loading a saved scene into a second host) hands
  // the process back to the one before it.
  if (the_host == this) {
    the_host = impl_->previous;
    the_impl = the_host ? &the_host->impl() : nullptr;
  }
}

Host::Impl& Host::impl() { return *impl_; }

bool Host::load(const std::string& path, std::string* error) {
  Impl& m = *impl_;
  m.api_fn = nullptr;
  m.entry_fn = nullptr;
  m.exit_fn = nullptr;
  if (!m.library.open(path, error)) return false;
  void* api = m.library.symbol("messiahAPI");
  void* entry = m.library.symbol("messiahEntry");
  void* exit = m.library.symbol("messiahExit");
  if (api == nullptr || entry == nullptr || exit == nullptr) {
    if (error) {
      *error = path + " lacks the export";
      if (!api) *error += " messiahAPI";
      if (!entry) *error += " messiahEntry";
      if (!exit) *error += " messiahExit";
    }
    m.library.close();
    return false;
  }
  m.api_fn = reinterpret_cast<messiah_api_fn>(api);
  m.entry_fn = reinterpret_cast<messiah_entry_fn>(entry);
  m.exit_fn = reinterpret_cast<messiah_exit_fn>(exit);
  return true;
}

void Host::use_linked(messiah_api_fn api, messiah_entry_fn entry, messiah_exit_fn exit) {
  impl_->library.close();
  impl_->api_fn = api;
  impl_->entry_fn = entry;
  impl_->exit_fn = exit;
}

int32_t Host::call_api() {
  if (impl_->api_fn == nullptr) {
    impl_->fail("messiahAPI called with no plug-in loaded");
    return -1;
  }
  messiah_api_fn api = impl_->api_fn;
  return impl_->call_plugin("messiahAPI", [&] { return api(); }).value_or(-1);
}

int32_t Host::call_entry(uint32_t word3, uint32_t word4, char* name_buffer) {
  if (impl_->entry_fn == nullptr) {
    impl_->fail("messiahEntry called with no plug-in loaded");
    return -1;
  }
  char* buffer = name_buffer;
  if (buffer == nullptr) {
    // A pattern that shows which bytes the plug-in wrote; the 257th byte always ends the text.
    std::memset(impl_->name_buffer.data(), '*', 256);
    impl_->name_buffer[256] = '\0';
    buffer = impl_->name_buffer.data();
  }
  messiah_entry_fn entry = impl_->entry_fn;
  return impl_->call_plugin("messiahEntry", [&] { return entry(buffer, &tamrel_host_lookup, word3, word4); })
      .value_or(-1);
}

void Host::call_exit() {
  if (impl_->exit_fn == nullptr) {
    impl_->fail("messiahExit called with no plug-in loaded");
    return;
  }
  messiah_exit_fn exit = impl_->exit_fn;
  impl_->call_plugin("messiahExit", [&] {
    exit();
    return 0;
  });
}

int32_t Host::initialise() {
  call_api();
  return call_entry();
}

const char* Host::name_buffer() const { return impl_->name_buffer.data(); }

void Host::lack_function(const std::string& name) { impl_->lacking.insert(name); }
const std::vector<Lookup>& Host::lookups() const { return impl_->lookups; }
const std::vector<ModuleRecord>& Host::modules() const { return impl_->modules; }
const ModuleRecord* Host::module(const std::string& name) const { return impl_->module_named(name); }
void* Host::lookup_function(const std::string& name) const { return host_function(name); }

std::optional<int32_t> Host::send_effect(Handle context, Handle object, int32_t kind, int64_t subcode) {
  std::optional<int32_t> result = impl_->deliver_effect(context, object, kind, subcode);
  impl_->refresh();
  return result;
}

std::optional<int32_t> Host::send_action(Handle context, Handle action, int32_t kind, int64_t subcode) {
  const ModuleRecord* module = nullptr;
  if (ActionEntry* entry = quiet(impl_->actions, action, Kind::Action))
    module = impl_->module_named(impl_->module_text(entry->module));
  if (module == nullptr) module = impl_->module_of_type(MODULE_TYPE_ACTION);
  std::optional<int32_t> result = impl_->deliver(module, context, action, kind, subcode);
  impl_->refresh();
  return result;
}

int32_t Host::call_control(Handle control, int64_t event, Handle object) {
  ControlRecord* record = quiet(impl_->controls, control, Kind::Control);
  if (record == nullptr || record->callback == nullptr) {
    impl_->fail("call_control: " + handle_text(control) + " is not a control with a callback");
    return -1;
  }
  control_callback_fn callback = record->callback;
  std::optional<int32_t> result =
      impl_->call_plugin("control callback", [&] { return callback(control, object, nullptr, event); });
  impl_->refresh();
  return result.value_or(-1);
}

// ---- scene objects ------------------------------------------------------------------------------

Handle Host::add_object(const std::string& name, Mesh mesh) {
  // The polygons of each point are worked out when the plug-in first asks for them.
  ObjectEntry entry;
  entry.name = name;
  entry.mesh = std::move(mesh);
  impl_->objects.push_back(std::move(entry));
  return make_handle(Kind::Object, impl_->objects.size() - 1);
}

Handle Host::add_grid_object(const std::string& name, int width, int height, double spacing) {
  return add_object(name, grid_mesh(width, height, spacing));
}

Handle Host::add_obj_object(const std::string& name, const std::string& path, std::string* error) {
  Mesh mesh;
  if (!read_obj_mesh(path, &mesh, error)) return nullptr;
  return add_object(name, std::move(mesh));
}

Handle Host::find_object(const std::string& name) const {
  for (size_t i = 0; i < impl_->objects.size(); ++i) {
    if (impl_->objects[i].name == name) return make_handle(Kind::Object, i);
  }
  return nullptr;
}

std::vector<Handle> Host::objects() const {
  std::vector<Handle> out;
  for (size_t i = 0; i < impl_->objects.size(); ++i) out.push_back(make_handle(Kind::Object, i));
  return out;
}

const std::string& Host::object_name(Handle object) const {
  ObjectEntry* entry = impl_->find_object(object);
  return entry ? entry->name : kNoName;
}

const Mesh& Host::mesh(Handle object) const {
  ObjectEntry* entry = impl_->find_object(object);
  return entry ? entry->mesh : kNoMesh;
}

void Host::move_point(Handle object, int32_t index, Point to) {
  ObjectEntry* entry = impl_->find_object(object);
  if (entry == nullptr || index < 0 || static_cast<size_t>(index) >= entry->mesh.points.size()) {
    impl_->fail("move_point: no point " + int_text(index) + " on " + handle_text(object));
    return;
  }
  entry->mesh.points[static_cast<size_t>(index)] = to;
}

void Host::set_mesh(Handle object, Mesh mesh) {
  ObjectEntry* entry = impl_->find_object(object);
  if (entry == nullptr) {
    impl_->fail("set_mesh: " + handle_text(object) + " is not an object");
    return;
  }
  mesh.rebuild_point_polys();
  entry->mesh = std::move(mesh);
}

void Host::resize_mesh(Handle object, size_t point_count) {
  ObjectEntry* entry = impl_->find_object(object);
  if (entry == nullptr) {
    impl_->fail("resize_mesh: " + handle_text(object) + " is not an object");
    return;
  }
  Mesh& mesh = entry->mesh;
  mesh.points.resize(point_count);
  auto lost = [&](const std::vector<int32_t>& polygon) {
    return std::any_of(polygon.begin(), polygon.end(),
                       [&](int32_t p) { return p < 0 || static_cast<size_t>(p) >= point_count; });
  };
  mesh.polygons.erase(std::remove_if(mesh.polygons.begin(), mesh.polygons.end(), lost), mesh.polygons.end());
  mesh.rebuild_point_polys();
}

void* Host::type_data(Handle object) const {
  ObjectEntry* entry = impl_->find_object(object);
  return entry ? entry->type_data : nullptr;
}

bool Host::has_effect(Handle object) const {
  ObjectEntry* entry = impl_->find_object(object);
  return entry && entry->has_effect;
}

// ---- user actions -------------------------------------------------------------------------------

int32_t Host::add_effect(Handle object) {
  ObjectEntry* entry = impl_->find_object(object);
  if (entry == nullptr) {
    impl_->fail("add_effect: " + handle_text(object) + " is not an object");
    return -1;
  }
  entry->has_effect = true;
  impl_->panel_object = object;
  std::optional<int32_t> result = impl_->deliver_effect(nullptr, object, MSG_STATE, STATE_CREATE);
  impl_->refresh();
  return result.value_or(-1);
}

int32_t Host::remove_effect(Handle object) {
  ObjectEntry* entry = impl_->find_object(object);
  if (entry == nullptr) {
    impl_->fail("remove_effect: " + handle_text(object) + " is not an object");
    return -1;
  }
  std::optional<int32_t> result = impl_->deliver_effect(nullptr, object, MSG_STATE, STATE_DESTROY);
  impl_->objects[handle_id(object) - 1].has_effect = false;
  impl_->refresh();
  return result.value_or(-1);
}

void Host::open_panel(Handle object) {
  if (impl_->find_object(object) == nullptr) {
    impl_->fail("open_panel: " + handle_text(object) + " is not an object");
    return;
  }
  impl_->panel_object = object;
  impl_->deliver_effect(nullptr, object, MSG_INTERFACE, INTERFACE_BUILD);
  impl_->refresh();
}

Handle Host::panel_object() const { return impl_->panel_object; }

namespace {
int32_t operate(Host::Impl& m, ControlRecord* control) {
  if (control == nullptr) return -1;
  control_callback_fn callback = control->callback;
  Handle handle = control->handle;
  Handle shown = m.panel_object;
  std::optional<int32_t> result =
      m.call_plugin("control callback", [&] { return callback(handle, shown, nullptr, CON_EVENT_CHANGED); });
  m.refresh();
  return result.value_or(-1);
}
}  // namespace

int32_t Host::press(const std::string& label, bool force) {
  return operate(*impl_, impl_->panel_control(label, force, "press"));
}

int32_t Host::set_toggle(const std::string& label, bool on, bool force) {
  ControlRecord* control = impl_->panel_control(label, force, "set_toggle");
  if (control != nullptr && control->kind != ControlKind::BoolButton) {
    impl_->fail("set_toggle \"" + label + "\": not an on/off button");
    return -1;
  }
  if (control != nullptr) control->int_value = on ? 1 : 0;
  return operate(*impl_, control);
}

int32_t Host::choose_object(const std::string& label, Handle chosen, bool force) {
  ControlRecord* control = impl_->panel_control(label, force, "choose_object");
  if (control != nullptr && control->kind != ControlKind::ObjectPopup) {
    impl_->fail("choose_object \"" + label + "\": not an object popup");
    return -1;
  }
  if (control != nullptr) control->object_value = chosen;
  return operate(*impl_, control);
}

namespace {
// The id of the first action of a live handle, or 0 after a failure.
uint32_t action_of(Host::Impl& m, Handle handle, const char* what) {
  HandleEntry* entry = quiet(m.handles, handle, Kind::ArmatureHandle);
  if (entry == nullptr || !entry->alive) {
    m.fail(std::string(what) + ": " + handle_text(handle) + " is not a live handle");
    return 0;
  }
  if (entry->first_action != 0) return entry->first_action;
  m.fail(std::string(what) + ": " + handle_text(handle) + " has no action");
  return 0;
}
}  // namespace

Handle Host::add_user_handle(const std::string& armature_name, const std::string& data_key,
                             std::optional<Handle> data_object) {
  // Made through the host's own functions, with the call log and its hooks left out.
  const bool recorded = impl_->record_calls;
  auto hook = std::move(impl_->call_hook);
  impl_->record_calls = false;
  impl_->call_hook = nullptr;
  impl_->call_failures.paused = true;
  impl_->watch_changed();
  auto armature_create = reinterpret_cast<fxArmatureCreate_fn>(host_function("fxArmatureCreate"));
  auto handle_create = reinterpret_cast<fxHandleCreate_fn>(host_function("fxHandleCreate"));
  auto action_create = reinterpret_cast<fxActionCreate_fn>(host_function("fxActionCreate"));
  auto data_create = reinterpret_cast<fxDataCreate_fn>(host_function("fxDataCreate"));
  Handle armature = armature_create(armature_name.c_str(), 0);
  Handle handle = handle_create("user_handle", armature, armature, 0);
  const ModuleRecord* action_module = impl_->module_of_type(MODULE_TYPE_ACTION);
  action_create(handle, 2, 1, action_module != nullptr ? action_module->name.c_str() : "", 0);
  if (data_object) {
    void* block = data_create(armature, data_key.c_str(), 0, static_cast<int32_t>(sizeof(Handle)));
    if (block != nullptr) std::memcpy(block, &*data_object, sizeof(Handle));
  }
  impl_->record_calls = recorded;
  impl_->call_hook = std::move(hook);
  impl_->call_failures.paused = false;
  impl_->watch_changed();
  return handle;
}

int32_t Host::pick(Handle handle) {
  const uint32_t action = action_of(*impl_, handle, "pick");
  if (action == 0) return -1;
  const ModuleRecord* module = impl_->module_named(impl_->module_text(impl_->actions[action - 1].module));
  std::optional<int32_t> result =
      impl_->deliver(module, nullptr, make_handle(Kind::Action, action - 1), MSG_ACTION, ACTION_SELECT);
  impl_->refresh();
  return result.value_or(-1);
}

int32_t Host::drag(Handle handle, int32_t dx, int32_t dy) {
  const uint32_t action = action_of(*impl_, handle, "drag");
  if (action == 0) return -1;
  impl_->dragging = true;
  impl_->drag_dx = dx;
  impl_->drag_dy = dy;
  const ModuleRecord* module = impl_->module_named(impl_->module_text(impl_->actions[action - 1].module));
  std::optional<int32_t> result =
      impl_->deliver(module, nullptr, make_handle(Kind::Action, action - 1), MSG_ACTION, ACTION_DRAG);
  impl_->dragging = false;
  impl_->refresh();
  return result.value_or(-1);
}

namespace {
void retire_scenes(Host::Impl& m) {
  for (SceneEntry& scene : m.scenes) {
    if (!scene.alive) continue;
    scene.alive = false;
    for (uint32_t id : scene.blocks) {
      m.formats[id - 1].alive = false;
      // The values stay readable through scene_blocks() only while the scene is the last one.
      m.formats[id - 1].block.values.clear();
      m.formats[id - 1].block.values.shrink_to_fit();
      m.formats[id - 1].clear_index();
    }
  }
}

Handle new_scene(Host::Impl& m, Handle object) {
  SceneEntry scene;
  scene.object = object;
  m.scenes.push_back(std::move(scene));
  return make_handle(Kind::Scene, m.scenes.size() - 1);
}
}  // namespace

bool Host::save_scene(const std::string& path, std::string* error) {
  Impl& m = *impl_;
  retire_scenes(m);
  std::vector<Handle> scene_of(m.objects.size(), nullptr);
  for (size_t i = 0; i < m.objects.size(); ++i) {
    if (!m.objects[i].has_effect) continue;
    scene_of[i] = new_scene(m, make_handle(Kind::Object, i));
    m.deliver_effect(scene_of[i], make_handle(Kind::Object, i), MSG_STATE, STATE_SAVE);
    m.refresh();
  }
  std::vector<SceneObjectView> views;
  for (size_t i = 0; i < m.objects.size(); ++i) {
    SceneObjectView view;
    view.name = &m.objects[i].name;
    view.mesh = &m.objects[i].mesh;
    view.effect = m.objects[i].has_effect;
    if (scene_of[i] != nullptr) {
      for (uint32_t id : m.scenes[handle_id(scene_of[i]) - 1].blocks) view.blocks.push_back(&m.formats[id - 1].block);
    }
    views.push_back(std::move(view));
  }
  return write_scene_file(path, views, error);
}

bool Host::load_scene(const std::string& path, std::string* error) {
  Impl& m = *impl_;
  std::vector<SceneObjectData> records;
  if (!read_scene_file(path, &records, error)) return false;
  retire_scenes(m);
  for (SceneObjectData& record : records) {
    Handle object = find_object(record.name);
    if (object == nullptr) object = add_object(record.name, std::move(record.mesh));
    if (!record.effect) continue;
    ObjectEntry& entry = m.objects[handle_id(object) - 1];
    entry.has_effect = true;
    if (entry.type_data == nullptr) {
      m.panel_object = object;
      m.deliver_effect(nullptr, object, MSG_STATE, STATE_CREATE);
      m.refresh();
    }
    Handle scene = new_scene(m, object);
    for (SceneBlock& block : record.blocks) {
      FormatEntry format;
      format.block = std::move(block);
      m.formats.push_back(std::move(format));
      m.scenes[handle_id(scene) - 1].blocks.push_back(static_cast<uint32_t>(m.formats.size()));
    }
    m.deliver_effect(scene, object, MSG_STATE, STATE_LOAD);
    m.refresh();
  }
  return true;
}

WeightToolResult Host::weight_tool(Handle object, Handle target) {
  Impl& m = *impl_;
  WeightToolResult result;
  ObjectEntry* target_entry = m.find_object(target);
  m.tool = &result;
  m.tool_target = target;
  m.tool_points = target_entry ? static_cast<uint32_t>(target_entry->mesh.points.size()) : 0;
  result.answer = m.deliver_effect(nullptr, object, MSG_WEIGHT_TOOL, WEIGHT_TOOL_FILL).value_or(-1);
  m.tool = nullptr;
  m.tool_target = nullptr;
  m.refresh();
  return result;
}

void Host::run_pending_refresh() {
  if (impl_->in_plugin) {
    impl_->fail("run_pending_refresh while the plug-in is running: the refresh waits for its call to return");
    return;
  }
  impl_->refresh();
}

// ---- dialog -------------------------------------------------------------------------------------

void Host::queue_dialog_file(const std::string& path, std::function<void()> meanwhile) {
  impl_->dialog_queue.push_back(Impl::DialogAnswer{path, std::move(meanwhile)});
}
void Host::queue_dialog_cancel(std::function<void()> meanwhile) {
  impl_->dialog_queue.push_back(Impl::DialogAnswer{std::nullopt, std::move(meanwhile)});
}
const std::vector<DialogRecord>& Host::dialogs() const { return impl_->dialogs; }
void Host::on_dialog(std::function<std::optional<std::string>(const DialogRecord&)> hook) {
  impl_->dialog_hook = std::move(hook);
}

// ---- what the host saw --------------------------------------------------------------------------

const std::vector<HostCall>& Host::calls() const { return impl_->calls; }
void Host::clear_calls() {
  impl_->calls.clear();
  impl_->refresh_requests.clear();
}
void Host::record_calls(bool on) {
  impl_->record_calls = on;
  impl_->watch_changed();
}
void Host::fail_call(const std::string& function, uint64_t occurrence) {
  impl_->call_failures.counting = true;
  impl_->call_failures.planned.push_back({function, occurrence});
  impl_->watch_changed();
}
void Host::count_calls() {
  impl_->call_failures.counting = true;
  impl_->watch_changed();
}
void Host::clear_call_failures() {
  impl_->call_failures.planned.clear();
  impl_->watch_changed();
}
const std::map<std::string, uint64_t>& Host::call_counts() const { return impl_->call_failures.counts; }
const std::vector<std::string>& Host::failed_calls() const { return impl_->call_failures.answered; }
const std::vector<MessageBox>& Host::messages() const { return impl_->messages; }
void Host::clear_messages() { impl_->messages.clear(); }
const std::vector<std::string>& Host::failures() const { return impl_->failures; }
void Host::clear_failures() { impl_->failures.clear(); }
const std::vector<std::string>& Host::notes() const { return impl_->notes; }
std::vector<int32_t> Host::refresh_requests() const { return impl_->refresh_requests; }

const std::vector<BlockRecord>& Host::blocks() const { return impl_->blocks; }
const std::vector<ControlRecord>& Host::controls() const { return impl_->controls; }

const ControlRecord* Host::control(const std::string& label) const {
  for (size_t i = impl_->set_controls_begin; i < impl_->controls.size(); ++i) {
    if (impl_->controls[i].label == label) return &impl_->controls[i];
  }
  return nullptr;
}

const std::vector<Placement>& Host::placements() const { return impl_->placements; }

std::string Host::summary_line() const {
  for (size_t i = impl_->set_controls_begin; i < impl_->controls.size(); ++i) {
    if (impl_->controls[i].kind == ControlKind::String) return impl_->controls[i].string_value;
  }
  return {};
}

std::vector<Handle> Host::armatures() const {
  std::vector<Handle> out;
  for (const ArmatureEntry& entry : impl_->armatures) {
    if (entry.alive) out.push_back(entry.record.armature);
  }
  return out;
}

const ArmatureRecord* Host::armature(Handle armature) const {
  ArmatureEntry* entry = impl_->find_armature(armature);
  if (entry == nullptr) return nullptr;
  std::vector<Handle>& handles = entry->record.handles;
  if (handles.size() != entry->handle_count) {  // handles are only ever added
    handles.clear();
    handles.reserve(entry->handle_count);
    entry->for_each_handle([&](uint32_t id) { handles.push_back(make_handle(Kind::ArmatureHandle, id - 1)); });
  }
  return &entry->record;
}

std::optional<HandleRecord> Host::handle(Handle handle) const {
  const HandleEntry* entry = quiet(impl_->handles, handle, Kind::ArmatureHandle);
  if (entry == nullptr || !entry->alive) return std::nullopt;
  HandleRecord record;
  record.color = entry->color;
  record.color_set = entry->color_set != 0;
  record.position_set = entry->position_set != 0;
  record.position = Point{entry->position[0], entry->position[1], entry->position[2]};
  record.position_type = entry->position_type;
  record.options = entry->options;
  record.handle = handle;
  record.armature = make_handle(Kind::Armature, entry->armature - 1);
  record.name = impl_->names.at(entry->name);
  record.icon = impl_->interned_text(entry->icon);
  record.active_icon = impl_->interned_text(entry->active_icon);
  record.first_action = entry->first_action == 0 ? nullptr : make_handle(Kind::Action, entry->first_action - 1);
  record.action_count = entry->action_count;
  return record;
}

Handle Host::handle_named(Handle armature, const std::string& name) const {
  ArmatureEntry* entry = impl_->find_armature(armature);
  if (entry == nullptr) return nullptr;
  Handle found = nullptr;
  entry->for_each_handle([&](uint32_t id) {
    if (found == nullptr && impl_->names.at(impl_->handles[id - 1].name) == name) {
      found = make_handle(Kind::ArmatureHandle, id - 1);
    }
  });
  return found;
}

Handle Host::edit_armature_of(Handle object) const {
  for (const ArmatureEntry& entry : impl_->armatures) {
    if (!entry.alive) continue;
    for (const auto& block : entry.record.data) {
      if (block.second.size() < sizeof(Handle)) continue;
      Handle stored = nullptr;
      std::memcpy(&stored, block.second.data(), sizeof stored);
      if (stored == object) return entry.record.armature;
    }
  }
  return nullptr;
}

std::optional<ActionRecord> Host::action(Handle action) const {
  const ActionEntry* entry = quiet(impl_->actions, action, Kind::Action);
  if (entry == nullptr || !impl_->action_alive(*entry)) return std::nullopt;
  ActionRecord record;
  record.action = action;
  record.handle = make_handle(Kind::ArmatureHandle, entry->handle - 1);
  record.a = entry->a;
  record.b = entry->b;
  record.module = impl_->module_text(entry->module);
  return record;
}

std::map<Handle, std::vector<SceneBlock>> Host::scene_blocks() const {
  std::map<Handle, std::vector<SceneBlock>> out;
  for (const SceneEntry& scene : impl_->scenes) {
    if (!scene.alive) continue;
    auto& list = out[scene.object];
    for (uint32_t id : scene.blocks) list.push_back(impl_->formats[id - 1].block);
  }
  return out;
}

void Host::on_message(std::function<void(const MessageBox&)> hook) { impl_->message_hook = std::move(hook); }
void Host::on_call(std::function<void(const HostCall&)> hook) {
  impl_->call_hook = std::move(hook);
  impl_->watch_changed();
}

}  // namespace tamrel_host
