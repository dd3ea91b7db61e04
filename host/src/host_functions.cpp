// The host functions handed to the plug-in through the lookup: the 51 that it calls, each
// recorded with its arguments and answered from the current Host's model, and one loud stub for
// every function that it must never call.
#include "host_functions.h"

#include <cstring>
#include <utility>

#include "host_impl.h"

namespace tamrel_host {

namespace {

struct HostFunctionRow {
  int32_t group;
  const char* name;
  bool called;
};

constexpr HostFunctionRow kRows[] = {
#define HOST_ROW(group, name, called) {group, #name, called != 0},
#include "host_function_rows.inc"
#undef HOST_ROW
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

// ---- messages -----------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_message_send(H handle, const char* title, int32_t flags, const char* text, const char* fifth) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxMessageSend");
  call.h(handle).s(title).i(flags).s(text).s(fifth);
  if (impl == nullptr) return 0;
  if (handle != nullptr) impl->object(handle, call);
  if (call.injected()) return 0;
  MessageBox box;
  box.handle = handle;
  box.title = title ? title : "";
  box.flags = flags;
  box.text = text ? text : "";
  box.has_fifth = fifth != nullptr;
  box.fifth = fifth ? fifth : "";
  if (title == nullptr || text == nullptr) call.fail("fxMessageSend without a title or a text");
  impl->messages.push_back(box);
  if (impl->message_hook) impl->message_hook(impl->messages.back());
  return 1;
}

// ---- objects ------------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_object_get_name(H object, char* buffer, int32_t size, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxObjectGetName");
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  call.h(object);
  if (entry == nullptr || buffer == nullptr || size <= 0) {
    if (entry != nullptr) call.fail("fxObjectGetName with no room to write to");
    call.untouched().i(size).i(zero);
    return 0;
  }
  if (call.injected()) return 0;
  const size_t n = std::min(entry->name.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, entry->name.data(), n);
  buffer[n] = '\0';
  call.s(buffer).i(size).i(zero);
  return 1;
}

void* TAMREL_CDECL fx_object_get_type_data(H object, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxObjectGetTypeData");
  call.h(object).i(zero);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr || call.injected()) return nullptr;
  return entry->type_data;
}

int32_t TAMREL_CDECL fx_object_set_type_data(H object, void* data, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxObjectSetTypeData");
  call.h(object);
  call.pointer(data);
  call.i(zero);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr || call.injected()) return 0;
  entry->type_data = data;
  return 1;
}

// ---- meshes -------------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_mesh_num_points(H object, uint32_t* count, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxMeshNumPoints");
  call.h(object);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr || count == nullptr) {
    if (entry != nullptr) call.fail("fxMeshNumPoints without a place for the count");
    call.untouched().i(zero);
    return 0;
  }
  if (call.injected()) return 0;
  *count = static_cast<uint32_t>(entry->mesh.points.size());
  call.u(*count).i(zero);
  return 1;
}

// The full path of fxMeshPoint, for every case the quick path below leaves to it.
int32_t mesh_point_checked(Host::Impl* impl, H object, int32_t index, double* xyz, int32_t one) {
  CallRecorder call(impl, "fxMeshPoint");
  call.hi(object, index);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr || xyz == nullptr) {
    if (entry != nullptr) call.fail("fxMeshPoint without a place for the position");
    call.untouched().i(one);
    return 0;
  }
  if (call.injected()) return 0;
  if (index < 0 || static_cast<size_t>(index) >= entry->mesh.points.size()) {
    impl->note("fxMeshPoint: point " + int_text(index) + " is beyond the " + uint_text(entry->mesh.points.size()) +
               " points of " + handle_text(object));
    call.untouched().i(one);
    return 0;
  }
  const Point& p = entry->mesh.points[static_cast<size_t>(index)];
  xyz[0] = p.x;
  xyz[1] = p.y;
  xyz[2] = p.z;
  call.doubles_then(xyz, one);
  return 1;
}

int32_t TAMREL_CDECL fx_mesh_point(H object, int32_t index, double* xyz, int32_t one) {
  Host::Impl* impl = current_impl();
  // The quick path of a point that is there, as a display update reads a million: the same
  // record in the ring and the same answer as the full path gives.
  if (impl != nullptr && impl->quick_path_open() && xyz != nullptr && index >= 0) {
    const ObjectEntry* entry = impl->live_object(object);
    if (entry != nullptr && static_cast<size_t>(index) < entry->mesh.points.size()) {
      const Point& p = entry->mesh.points[static_cast<size_t>(index)];
      xyz[0] = p.x;
      xyz[1] = p.y;
      xyz[2] = p.z;
      CallRecord& record = impl->recent.claim("fxMeshPoint");
      record.add_two(CallArg::Type::HandleWord, reinterpret_cast<uintptr_t>(object), CallArg::Type::Int,
                     static_cast<uint64_t>(static_cast<int64_t>(index)));
      record.add_triple_number(CallArg::Type::Double, xyz, one);
      return 1;
    }
  }
  return mesh_point_checked(impl, object, index, xyz, one);
}

// Writes at most `capacity` of `values` to `out` and their true number to `count`.
void write_indices(CallRecorder& call, const std::vector<int32_t>& values, int32_t* out, int32_t capacity,
                   int32_t* count) {
  const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  const size_t n = out ? std::min(values.size(), room) : 0;
  if (n != 0) std::memcpy(out, values.data(), n * sizeof(int32_t));
  if (count) *count = static_cast<int32_t>(values.size());
  call.ints(out, n);
  call.i(capacity);
  if (count) {
    call.i(*count);
  } else {
    call.text("null");
  }
}

int32_t TAMREL_CDECL fx_mesh_point_polys(H object, int32_t point, int32_t* polys, int32_t capacity, int32_t* count,
                                         int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxMeshPointPolys");
  call.h(object).i(point);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr) {
    call.untouched().i(capacity).untouched().i(zero);
    return 0;
  }
  if (call.injected()) return 0;
  if (point < 0 || static_cast<size_t>(point) >= entry->mesh.points.size()) {
    impl->note("fxMeshPointPolys: point " + int_text(point) + " is beyond the " + uint_text(entry->mesh.points.size()) +
               " points of " + handle_text(object));
    call.untouched().i(capacity).untouched().i(zero);
    return 0;
  }
  if (entry->mesh.point_polys.size() != entry->mesh.points.size()) entry->mesh.rebuild_point_polys();
  write_indices(call, entry->mesh.point_polys[static_cast<size_t>(point)], polys, capacity, count);
  call.i(zero);
  return 1;
}

int32_t TAMREL_CDECL fx_mesh_poly(H object, int32_t poly, int32_t* points, int32_t capacity, int32_t* count,
                                  int32_t zero, int32_t zero2) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxMeshPoly");
  call.h(object).i(poly);
  ObjectEntry* entry = impl ? impl->object(object, call) : nullptr;
  if (entry == nullptr) {
    call.untouched().i(capacity).untouched().i(zero).i(zero2);
    return 0;
  }
  if (call.injected()) return 0;
  if (poly < 0 || static_cast<size_t>(poly) >= entry->mesh.polygons.size()) {
    impl->note("fxMeshPoly: polygon " + int_text(poly) + " does not exist; " + handle_text(object) + " has " +
               uint_text(entry->mesh.polygons.size()));
    call.untouched().i(capacity).untouched().i(zero).i(zero2);
    return 0;
  }
  write_indices(call, entry->mesh.polygons[static_cast<size_t>(poly)], points, capacity, count);
  call.i(zero).i(zero2);
  return 1;
}

// ---- interface ----------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_interface_update(int32_t code, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxInterfaceUpdate");
  call.i(code).i(zero);
  if (impl == nullptr || call.injected()) return 0;
  impl->refresh_requests.push_back(code);
  impl->refresh_pending = true;
  return 1;
}

int32_t TAMREL_CDECL fx_interface_block_set(const char* tab, const char* tab_again, const char* block_name, H block,
                                            int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxInterfaceBlockSet");
  call.s(tab).s(tab_again).s(block_name).h(block).i(zero);
  if (impl == nullptr) return 0;
  if (block != nullptr) {
    if (handle_kind(block) != Kind::Block || handle_id(block) == 0 || handle_id(block) > impl->blocks.size()) {
      call.fail(handle_text(block) + " is not a control block the host gave out");
      return 0;
    }
  }
  if (tab == nullptr || tab_again == nullptr) call.fail("fxInterfaceBlockSet without a tab name");
  if (call.injected()) return 0;
  Placement placement;
  placement.tab = tab ? tab : "";
  placement.tab_again = tab_again ? tab_again : "";
  if (block_name) placement.block_name = block_name;
  placement.block = block;
  impl->placements.push_back(placement);
  return 1;
}

// Starts a new set of blocks and controls when the plug-in call that builds is a new one.
void begin_set(Host::Impl& impl) {
  if (impl.set_serial == impl.plugin_calls &&
      (impl.set_blocks_begin < impl.blocks.size() || impl.set_controls_begin < impl.controls.size())) {
    return;
  }
  impl.set_serial = impl.plugin_calls;
  impl.set_blocks_begin = impl.blocks.size();
  impl.set_controls_begin = impl.controls.size();
}

H TAMREL_CDECL fx_cc_block(const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxCC_Block");
  call.s(name).i(a).i(b).i(c).i(d);
  if (impl == nullptr || call.injected()) return nullptr;
  begin_set(*impl);
  BlockRecord block;
  block.handle = make_handle(Kind::Block, impl->blocks.size());
  block.name = name ? name : "";
  block.args = {a, b, c, d};
  impl->blocks.push_back(block);
  return block.handle;
}

H new_control(Host::Impl* impl, CallRecorder& call, ControlKind kind, const char* label, control_callback_fn callback,
              std::vector<int32_t> args) {
  call.s(label);
  call.callback(reinterpret_cast<const void*>(callback));
  for (int32_t arg : args) call.i(arg);
  if (impl == nullptr) return nullptr;
  if (callback == nullptr) call.fail(std::string(call.function()) + " without a callback");
  if (call.injected()) return nullptr;
  begin_set(*impl);
  ControlRecord control;
  control.handle = make_handle(Kind::Control, impl->controls.size());
  control.block = impl->blocks.size() > impl->set_blocks_begin ? impl->blocks.back().handle : nullptr;
  control.kind = kind;
  control.label = label ? label : "";
  control.callback = callback;
  control.args = std::move(args);
  impl->controls.push_back(control);
  return control.handle;
}

H TAMREL_CDECL fx_cc_button(const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxCC_Button");
  return new_control(impl, call, ControlKind::Button, label, callback, {a, b, width});
}

H TAMREL_CDECL fx_cc_bool_button(const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxCC_BoolButton");
  return new_control(impl, call, ControlKind::BoolButton, label, callback, {a, b, width});
}

H TAMREL_CDECL fx_cc_string(const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width,
                            int32_t e) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxCC_String");
  return new_control(impl, call, ControlKind::String, label, callback, {a, b, width, e});
}

H TAMREL_CDECL fx_cc_object_popup(const char* label, control_callback_fn callback, int32_t a, int32_t b, int32_t width,
                                  int32_t e, int32_t f, int32_t g, int32_t filter) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxCC_ObjectPopup");
  return new_control(impl, call, ControlKind::ObjectPopup, label, callback, {a, b, width, e, f, g, filter});
}

int32_t TAMREL_CDECL fx_con_disable(H control) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConDisable");
  call.h(control);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr || call.injected()) return 0;
  record->enabled = false;
  return 1;
}

int32_t TAMREL_CDECL fx_con_enable(H control) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConEnable");
  call.h(control);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr || call.injected()) return 0;
  record->enabled = true;
  return 1;
}

int32_t TAMREL_CDECL fx_con_get_int(H control, int32_t* value) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConGetInt");
  call.h(control);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr || value == nullptr) {
    if (record != nullptr) call.fail("fxConGetInt without a place for the value");
    call.untouched();
    return 0;
  }
  if (call.injected()) return 0;
  *value = record->int_value;
  call.i(*value);
  return 1;
}

int32_t TAMREL_CDECL fx_con_get_obj(H control, H* object) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConGetObj");
  call.h(control);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr || object == nullptr) {
    if (record != nullptr) call.fail("fxConGetObj without a place for the object");
    call.untouched();
    return 0;
  }
  if (record->kind != ControlKind::ObjectPopup) call.fail(handle_text(control) + " is not an object popup");
  if (call.injected()) return 0;
  *object = record->object_value;
  call.h(*object);
  return 1;
}

int32_t TAMREL_CDECL fx_con_set_int(H control, int32_t value) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConSetInt");
  call.h(control).i(value);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr || call.injected()) return 0;
  record->int_value = value;
  return 1;
}

int32_t TAMREL_CDECL fx_con_set_string(H control, const char* text) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxConSetString");
  call.h(control).s(text);
  ControlRecord* record = impl ? impl->control(control, call) : nullptr;
  if (record == nullptr) return 0;
  if (text == nullptr) call.fail("fxConSetString without a text");
  if (call.injected()) return 0;
  record->string_value = text ? text : "";
  return 1;
}

// ---- keyed data ---------------------------------------------------------------------------

void* TAMREL_CDECL fx_data_create(H owner, const char* key, int32_t zero, int32_t size) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxDataCreate");
  call.h(owner).s(key).i(zero).i(size);
  ArmatureEntry* entry = impl ? impl->armature(owner, call) : nullptr;
  if (entry == nullptr) return nullptr;
  if (key == nullptr || size <= 0) {
    call.fail("fxDataCreate without a key or with size " + int_text(size));
    return nullptr;
  }
  if (call.injected()) return nullptr;
  auto& block = entry->record.data[key];
  block.assign(static_cast<size_t>(size), 0);
  return block.data();
}

void* TAMREL_CDECL fx_data_get(H owner, const char* key, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxDataGet");
  call.h(owner).s(key).i(zero);
  ArmatureEntry* entry = impl ? impl->armature(owner, call) : nullptr;
  if (entry == nullptr || key == nullptr || call.injected()) return nullptr;
  auto found = entry->record.data.find(key);
  return found == entry->record.data.end() ? nullptr : found->second.data();
}

// ---- formats ------------------------------------------------------------------------------

H TAMREL_CDECL fx_format_new(H format, const char* name, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxFormatNew");
  call.h(format).s(name).i(zero);
  SceneEntry* scene = impl ? impl->scene(format, call) : nullptr;
  if (scene == nullptr || call.injected()) return nullptr;
  FormatEntry entry;
  entry.block = StoredBlock(name ? name : "");
  impl->formats.push_back(std::move(entry));
  scene->blocks.push_back(static_cast<uint32_t>(impl->formats.size()));
  return make_handle(Kind::Format, impl->formats.size() - 1);
}

H TAMREL_CDECL fx_format_get(H format, const char* name) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxFormatGet");
  call.h(format).s(name);
  SceneEntry* scene = impl ? impl->scene(format, call) : nullptr;
  if (scene == nullptr || name == nullptr || call.injected()) return nullptr;
  for (uint32_t id : scene->blocks) {
    if (impl->formats[id - 1].block.name() == name) return make_handle(Kind::Format, id - 1);
  }
  return nullptr;
}

FormatEntry* save_target(Host::Impl* impl, CallRecorder& call, H block, const char* key) {
  FormatEntry* entry = impl ? impl->format(block, call) : nullptr;
  if (entry != nullptr && key == nullptr) {
    call.fail(std::string(call.function()) + " without a key");
    return nullptr;
  }
  return entry;
}

int32_t TAMREL_CDECL fx_arg_save_string(H block, const char* key, const char* text, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgSaveString");
  call.h(block).s(key).s(text).i(zero);
  FormatEntry* entry = save_target(impl, call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  if (text == nullptr) call.fail("fxArgSaveString without a text");
  return entry->block.add_string(key, text ? text : "") ? 1 : 0;
}

int32_t TAMREL_CDECL fx_arg_save_int(H block, const char* key, int32_t number, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgSaveInt");
  call.h(block).s(key).i(number).i(zero);
  FormatEntry* entry = save_target(impl, call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  return entry->block.add_int(key, number) ? 1 : 0;
}

int32_t TAMREL_CDECL fx_arg_save_float(H block, const char* key, float number, int32_t flags) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgSaveFloat");
  call.h(block).s(key).f(number).i(flags);
  FormatEntry* entry = save_target(impl, call, block, key);
  if (entry == nullptr || call.injected()) return 0;
  return entry->block.add_float(key, number, flags) ? 1 : 0;
}

// The block and the index of the value to load: none when the key is missing (the destination
// stays as it is) or of another type (a failure).
std::optional<std::pair<StoredBlock*, size_t>> load_source(Host::Impl* impl, CallRecorder& call, H block,
                                                           const char* key, void* destination, SceneValue::Type type) {
  FormatEntry* entry = impl ? impl->format(block, call) : nullptr;
  if (entry == nullptr) return std::nullopt;
  if (key == nullptr || destination == nullptr) {
    call.fail(std::string(call.function()) + " without a key or a destination");
    return std::nullopt;
  }
  const size_t value = entry->block.find(key);
  if (value == StoredBlock::npos) return std::nullopt;
  if (entry->block.type(value) != type) {
    call.fail(std::string(call.function()) + ": the value under " + quoted(key) + " is of another type");
    return std::nullopt;
  }
  return std::make_pair(&entry->block, value);
}

int32_t TAMREL_CDECL fx_arg_load_string(H block, const char* key, char* destination, int32_t size) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgLoadString");
  call.h(block).s(key);
  const auto value = load_source(impl, call, block, key, destination, SceneValue::Type::String);
  if (!value || size <= 0) {
    call.untouched().i(size);
    return 0;
  }
  if (call.injected()) return 0;
  const std::string& text = value->first->text(value->second);
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
  call.s(destination).i(size);
  return 1;
}

int32_t TAMREL_CDECL fx_arg_load_int(H block, const char* key, int32_t* destination) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgLoadInt");
  call.h(block).s(key);
  const auto value = load_source(impl, call, block, key, destination, SceneValue::Type::Int);
  if (!value) {
    call.untouched();
    return 0;
  }
  if (call.injected()) return 0;
  *destination = value->first->int_value(value->second);
  call.i(*destination);
  return 1;
}

int32_t TAMREL_CDECL fx_arg_load_float(H block, const char* key, float* destination) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArgLoadFloat");
  call.h(block).s(key);
  const auto value = load_source(impl, call, block, key, destination, SceneValue::Type::Float);
  if (!value) {
    call.untouched();
    return 0;
  }
  if (call.injected()) return 0;
  *destination = value->first->float_value(value->second);
  call.f(*destination);
  return 1;
}

// ---- modules ------------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_module_description(const char* text, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxModuleDescription");
  call.s(text).i(zero);
  if (impl == nullptr || call.injected()) return 0;
  impl->pending_description = text ? text : "";
  return 1;
}

int32_t TAMREL_CDECL fx_module_access(int32_t kind, int64_t mask, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxModuleAccess");
  call.i(kind).i(mask).i(zero);
  if (impl == nullptr || call.injected()) return 0;
  impl->pending_masks[kind] = mask;
  return 1;
}

int32_t TAMREL_CDECL fx_module_register(int32_t type, const char* name, module_callback_fn callback, int32_t options) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxModuleRegister");
  call.i(type).s(name);
  call.callback(reinterpret_cast<const void*>(callback));
  call.i(options);
  if (impl == nullptr) return 0;
  if (name == nullptr || callback == nullptr) call.fail("fxModuleRegister without a name or a callback");
  if (call.injected()) {
    if (name != nullptr) impl->refused_modules.insert(name);
    return 0;
  }
  ModuleRecord module;
  module.type = type;
  module.name = name ? name : "";
  module.description = impl->pending_description.value_or("");
  module.masks = std::move(impl->pending_masks);
  module.callback = callback;
  module.options = options;
  impl->pending_description.reset();
  impl->pending_masks.clear();
  impl->modules.push_back(std::move(module));
  return 1;
}

// ---- armatures and handles ----------------------------------------------------------------

H TAMREL_CDECL fx_armature_create(const char* name, int32_t flags) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArmatureCreate");
  call.s(name).i(flags);
  if (impl == nullptr || call.injected()) return nullptr;
  ArmatureEntry entry;
  entry.record.armature = make_handle(Kind::Armature, impl->armatures.size());
  entry.record.name = name ? name : "";
  entry.record.flags = flags;
  impl->armatures.push_back(std::move(entry));
  return impl->armatures.back().record.armature;
}

int32_t TAMREL_CDECL fx_armature_delete(H armature, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxArmatureDelete");
  call.h(armature).i(zero);
  ArmatureEntry* entry = impl ? impl->armature(armature, call) : nullptr;
  if (entry == nullptr || call.injected()) return 0;
  impl->delete_armature(*entry);
  return 1;
}

H TAMREL_CDECL fx_handle_create(const char* name, H armature, H parent, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandleCreate");
  call.s(name).h(armature).h(parent).i(zero);
  ArmatureEntry* entry = impl ? impl->armature(armature, call) : nullptr;
  if (entry == nullptr) return nullptr;
  if (parent != armature) {
    HandleEntry* parent_entry = impl->handle(parent, call);
    if (parent_entry == nullptr) return nullptr;
    if (parent_entry->armature != handle_id(armature)) {
      call.fail(handle_text(parent) + " belongs to another armature than " + handle_text(armature));
    }
  }
  if (call.injected()) return nullptr;
  const uint32_t kept = impl->names.keep(name ? name : "");
  if (kept == NameStore::kFull) call.fail("fxHandleCreate: the host's 4 GiB of names are taken; the name is not kept");
  const Handle made = make_handle(Kind::ArmatureHandle, impl->handles.size());
  HandleEntry& handle = impl->handles.emplace_back();
  handle.armature = handle_id(armature);
  handle.name = kept;
  handle.alive = 1;
  entry->add_handle(handle_id(made));
  return made;
}

int32_t TAMREL_CDECL fx_handle_rename(H handle, const char* name, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandleRename");
  call.h(handle).s(name).i(zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr || call.injected()) return 0;
  const uint32_t kept = impl->names.keep(name ? name : "");
  if (kept == NameStore::kFull) call.fail("fxHandleRename: the host's 4 GiB of names are taken; the name is not kept");
  entry->name = kept;
  return 1;
}

// fxHandleColorSet and fxHandlePosSet: three values for a live handle, kept by Keep.
template <class T, void (*Keep)(HandleEntry&, const T*)>
int32_t set_triple_checked(Host::Impl* impl, const char* function, const char* what, H handle, const T* values,
                           int32_t zero) {
  CallRecorder call(impl, function);
  call.handle_triple(handle, values, zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr) return 0;
  if (values == nullptr) {
    call.fail(std::string(function) + " without " + what);
    return 0;
  }
  if (call.injected()) return 0;
  Keep(*entry, values);
  return 1;
}

// A display update sets a million of each. A live handle takes a quick path when nothing
// watches the calls: the same record in the ring and the same values kept as the full path
// above, without its recorder.
template <class T, void (*Keep)(HandleEntry&, const T*)>
int32_t set_triple(const char* function, const char* what, H handle, const T* values, int32_t zero) {
  Host::Impl* impl = current_impl();
  if (impl != nullptr && impl->quick_path_open() && values != nullptr) {
    if (HandleEntry* entry = impl->live_handle(handle)) {
      constexpr CallArg::Type element = sizeof(T) == sizeof(double) ? CallArg::Type::Double : CallArg::Type::Float;
      impl->recent.claim(function).add_handle_triple(element, reinterpret_cast<uintptr_t>(handle), values, zero);
      Keep(*entry, values);
      return 1;
    }
  }
  return set_triple_checked<T, Keep>(impl, function, what, handle, values, zero);
}

void keep_color(HandleEntry& entry, const float* rgb) {
  entry.color = {{rgb[0], rgb[1], rgb[2]}};
  entry.color_set = 1;
}

void keep_position(HandleEntry& entry, const double* xyz) {
  entry.position = {{xyz[0], xyz[1], xyz[2]}};
  entry.position_set = 1;
}

int32_t TAMREL_CDECL fx_handle_color_set(H handle, const float* rgb, int32_t zero) {
  return set_triple<float, keep_color>("fxHandleColorSet", "a colour", handle, rgb, zero);
}

int32_t TAMREL_CDECL fx_handle_pos_set(H handle, const double* xyz, int32_t zero) {
  return set_triple<double, keep_position>("fxHandlePosSet", "a position", handle, xyz, zero);
}

int32_t TAMREL_CDECL fx_handle_options_set(H handle, int32_t options, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandleOptionsSet");
  call.hi(handle, options).i(zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr || call.injected()) return 0;
  entry->options = options;
  return 1;
}

int32_t TAMREL_CDECL fx_handle_pos_type_set(H handle, int32_t type, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandlePosTypeSet");
  call.h(handle).i(type).i(zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr || call.injected()) return 0;
  entry->position_type = type;
  return 1;
}

int32_t TAMREL_CDECL fx_handle_mouse_offset(H handle, int32_t* x, int32_t* y, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandleMouseOffset");
  call.h(handle);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr || x == nullptr || y == nullptr) {
    if (entry != nullptr) call.fail("fxHandleMouseOffset without a place for the offsets");
    call.untouched().untouched().i(zero);
    return 0;
  }
  if (call.injected()) return 0;
  if (!impl->dragging) impl->note("fxHandleMouseOffset outside a drag: (0, 0)");
  *x = impl->dragging ? impl->drag_dx : 0;
  *y = impl->dragging ? impl->drag_dy : 0;
  call.i(*x).i(*y).i(zero);
  return 1;
}

int32_t set_icon(const char* function, H handle, int32_t zero, const char* icon, int32_t zero2, bool active) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, function);
  call.hi(handle, zero).s(icon).i(zero2);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr) return 0;
  if (icon == nullptr) call.fail(std::string(function) + " without an icon");
  if (call.injected()) return 0;
  (active ? entry->active_icon : entry->icon) = impl->intern(icon);
  return 1;
}

int32_t TAMREL_CDECL fx_handle_icon_set(H handle, int32_t zero, const char* icon, int32_t zero2) {
  return set_icon("fxHandleIconSet", handle, zero, icon, zero2, false);
}

int32_t TAMREL_CDECL fx_handle_icon_active_set(H handle, int32_t zero, const char* icon, int32_t zero2) {
  return set_icon("fxHandleIconActiveSet", handle, zero, icon, zero2, true);
}

H TAMREL_CDECL fx_handle_armature(H handle, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxHandleArmature");
  call.h(handle).i(zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr || call.injected()) return nullptr;
  return make_handle(Kind::Armature, entry->armature - 1);
}

// ---- actions ------------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_init_action(int32_t value) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxInitAction");
  call.i(value);
  if (call.injected()) return 0;
  return 1;
}

H TAMREL_CDECL fx_action_create(H handle, int32_t a, int32_t b, const char* module, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxActionCreate");
  call.h(handle).i(a).i(b).s(module).i(zero);
  HandleEntry* entry = impl ? impl->handle(handle, call) : nullptr;
  if (entry == nullptr) return nullptr;
  const ModuleRecord* registered = module != nullptr ? impl->module_named(module) : nullptr;
  if (module != nullptr && registered == nullptr && impl->refused_modules.count(module) != 0) {
    // The plug-in cannot know that its registration was refused: a host without the module
    // makes no action for it.
    impl->note("fxActionCreate for " + quoted(module) + ", whose registration was refused: none");
    return nullptr;
  }
  if (registered == nullptr) call.fail("fxActionCreate for " + quoted(module) + ", which no module registered");
  if (call.injected()) return nullptr;
  const Handle made = make_handle(Kind::Action, impl->actions.size());
  impl->actions.push_back(ActionEntry{handle_id(handle), a, b, impl->intern(module)});
  if (entry->action_count++ == 0) entry->first_action = handle_id(made);
  return made;
}

H TAMREL_CDECL fx_action_handle(H action, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxActionHandle");
  call.h(action).i(zero);
  ActionEntry* entry = impl ? impl->action(action, call) : nullptr;
  if (entry == nullptr || call.injected()) return nullptr;
  return make_handle(Kind::ArmatureHandle, entry->handle - 1);
}

// ---- weight tool --------------------------------------------------------------------------

int32_t TAMREL_CDECL fx_weight_tool_data(H* target, int32_t zero, int32_t zero2) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxWeightToolData");
  if (impl == nullptr || target == nullptr || impl->tool == nullptr) {
    if (impl != nullptr) call.fail("fxWeightToolData outside a weight-tool request or without a place to write");
    call.untouched().i(zero).i(zero2);
    return 0;
  }
  if (call.injected()) return 0;
  *target = impl->tool_target;
  call.h(*target).i(zero).i(zero2);
  return 1;
}

int32_t TAMREL_CDECL fx_weight_tool_value_set(int32_t index, float weight, int32_t zero) {
  Host::Impl* impl = current_impl();
  CallRecorder call(impl, "fxWeightToolValueSet");
  call.i(index).f(weight).i(zero);
  if (impl == nullptr) return 0;
  if (impl->tool == nullptr) {
    call.fail("fxWeightToolValueSet outside a weight-tool request");
    return 0;
  }
  if (call.injected()) return 0;
  impl->tool->values.emplace_back(index, weight);
  if (index < 0 || static_cast<uint32_t>(index) >= impl->tool_points) {
    impl->tool->ignored.push_back(index);
    return 0;
  }
  return 1;
}

// ---- the functions the plug-in must never call ----------------------------------------------

void report_never(size_t row) {
  Host::Impl* impl = current_impl();
  const std::string name = kRows[row].name;
  {
    CallRecorder call(impl, kRows[row].name);
    call.fail("plug-in called " + name + ", which it must never call");
  }
}

template <size_t Row>
void TAMREL_CDECL never_called() {
  report_never(Row);
}

template <size_t... Rows>
constexpr std::array<void (*)(), sizeof...(Rows)> never_table(std::index_sequence<Rows...>) {
  return {{&never_called<Rows>...}};
}

constexpr auto kNever = never_table(std::make_index_sequence<kRowCount>());

// ---- the lookup -----------------------------------------------------------------------------

template <class F>
void* as_pointer(F function) {
  return reinterpret_cast<void*>(function);
}

struct Implemented {
  const char* name;
  void* function;
};

// A row of the table: the implementation must have exactly the function type the interface gives
// for the name, or the row does not compile.
template <class Function>
Implemented implemented_as(const char* name, Function function) {
  return {name, as_pointer(function)};
}
#define IMPLEMENTED(name, function) implemented_as<name##_fn>(#name, &(function))

const std::vector<Implemented>& implemented() {
  static const std::vector<Implemented> table = {
      IMPLEMENTED(fxMessageSend, fx_message_send),
      IMPLEMENTED(fxObjectGetName, fx_object_get_name),
      IMPLEMENTED(fxObjectGetTypeData, fx_object_get_type_data),
      IMPLEMENTED(fxObjectSetTypeData, fx_object_set_type_data),
      IMPLEMENTED(fxMeshNumPoints, fx_mesh_num_points),
      IMPLEMENTED(fxMeshPoint, fx_mesh_point),
      IMPLEMENTED(fxMeshPointPolys, fx_mesh_point_polys),
      IMPLEMENTED(fxMeshPoly, fx_mesh_poly),
      IMPLEMENTED(fxInterfaceUpdate, fx_interface_update),
      IMPLEMENTED(fxInterfaceBlockSet, fx_interface_block_set),
      IMPLEMENTED(fxCC_Block, fx_cc_block),
      IMPLEMENTED(fxCC_Button, fx_cc_button),
      IMPLEMENTED(fxCC_BoolButton, fx_cc_bool_button),
      IMPLEMENTED(fxCC_String, fx_cc_string),
      IMPLEMENTED(fxCC_ObjectPopup, fx_cc_object_popup),
      IMPLEMENTED(fxConDisable, fx_con_disable),
      IMPLEMENTED(fxConEnable, fx_con_enable),
      IMPLEMENTED(fxConGetInt, fx_con_get_int),
      IMPLEMENTED(fxConGetObj, fx_con_get_obj),
      IMPLEMENTED(fxConSetInt, fx_con_set_int),
      IMPLEMENTED(fxConSetString, fx_con_set_string),
      IMPLEMENTED(fxDataCreate, fx_data_create),
      IMPLEMENTED(fxDataGet, fx_data_get),
      IMPLEMENTED(fxFormatNew, fx_format_new),
      IMPLEMENTED(fxFormatGet, fx_format_get),
      IMPLEMENTED(fxArgSaveString, fx_arg_save_string),
      IMPLEMENTED(fxArgSaveInt, fx_arg_save_int),
      IMPLEMENTED(fxArgSaveFloat, fx_arg_save_float),
      IMPLEMENTED(fxArgLoadString, fx_arg_load_string),
      IMPLEMENTED(fxArgLoadInt, fx_arg_load_int),
      IMPLEMENTED(fxArgLoadFloat, fx_arg_load_float),
      IMPLEMENTED(fxModuleDescription, fx_module_description),
      IMPLEMENTED(fxModuleAccess, fx_module_access),
      IMPLEMENTED(fxModuleRegister, fx_module_register),
      IMPLEMENTED(fxArmatureCreate, fx_armature_create),
      IMPLEMENTED(fxArmatureDelete, fx_armature_delete),
      IMPLEMENTED(fxHandleCreate, fx_handle_create),
      IMPLEMENTED(fxHandleRename, fx_handle_rename),
      IMPLEMENTED(fxHandleColorSet, fx_handle_color_set),
      IMPLEMENTED(fxHandlePosSet, fx_handle_pos_set),
      IMPLEMENTED(fxHandleOptionsSet, fx_handle_options_set),
      IMPLEMENTED(fxHandlePosTypeSet, fx_handle_pos_type_set),
      IMPLEMENTED(fxHandleMouseOffset, fx_handle_mouse_offset),
      IMPLEMENTED(fxHandleIconSet, fx_handle_icon_set),
      IMPLEMENTED(fxHandleIconActiveSet, fx_handle_icon_active_set),
      IMPLEMENTED(fxHandleArmature, fx_handle_armature),
      IMPLEMENTED(fxInitAction, fx_init_action),
      IMPLEMENTED(fxActionCreate, fx_action_create),
      IMPLEMENTED(fxActionHandle, fx_action_handle),
      IMPLEMENTED(fxWeightToolData, fx_weight_tool_data),
      IMPLEMENTED(fxWeightToolValueSet, fx_weight_tool_value_set),
  };
  return table;
}
#undef IMPLEMENTED

struct Answer {
  int32_t group;
  void* function;
};

// Every name of the list with its group and the function the lookup hands out for it.
const std::unordered_map<std::string, Answer>& answers() {
  static const std::unordered_map<std::string, Answer> table = [] {
    std::unordered_map<std::string, Answer> built;
    std::unordered_map<std::string, void*> called;
    for (const Implemented& row : implemented()) called.emplace(row.name, row.function);
    for (size_t row = 0; row < kRowCount; ++row) {
      void* function = as_pointer(kNever[row]);
      if (kRows[row].called) {
        auto found = called.find(kRows[row].name);
        // A listed function without an implementation here stays a loud stub.
        if (found != called.end()) function = found->second;
      }
      built.emplace(kRows[row].name, Answer{kRows[row].group, function});
    }
    return built;
  }();
  return table;
}

}  // namespace

void* host_function(const std::string& name) {
  auto found = answers().find(name);
  return found == answers().end() ? nullptr : found->second.function;
}

std::optional<int32_t> host_function_group(const std::string& name) {
  auto found = answers().find(name);
  if (found == answers().end()) return std::nullopt;
  return found->second.group;
}

std::vector<std::string> host_function_names() {
  std::vector<std::string> names;
  names.reserve(kRowCount);
  for (const HostFunctionRow& row : kRows) names.emplace_back(row.name);
  return names;
}

bool host_function_called(const std::string& name) {
  for (const HostFunctionRow& row : kRows) {
    if (name == row.name) return row.called;
  }
  return false;
}

extern "C" void* TAMREL_CDECL tamrel_host_lookup(const char* name, int32_t group) {
  Host::Impl* impl = current_impl();
  Lookup lookup;
  lookup.name = name ? name : "";
  lookup.group = group;
  void* answer = nullptr;
  auto found = answers().find(lookup.name);
  if (impl != nullptr && impl->lacking.count(lookup.name) != 0) {
    answer = nullptr;
  } else if (found == answers().end()) {
    if (impl) impl->fail("lookup of " + quoted(name) + ", a name the host does not know");
  } else if (found->second.group != group) {
    if (impl) {
      impl->fail("lookup of " + lookup.name + " with group " + int_text(group) + "; its group is " +
                 int_text(found->second.group));
    }
  } else {
    answer = found->second.function;
  }
  lookup.answered = answer != nullptr;
  if (impl) impl->lookups.push_back(std::move(lookup));
  return answer;
}

}  // namespace tamrel_host
