/*
 * Answers a plug-in's host calls from memory with as little work as it can, so that timings show
 * mostly the plug-in's own cost. The constructor creates the one shared State and runs the
 * plug-in's entry function, which finds the functions below through lookup and registers its
 * callbacks. Each user action then calls a callback and afterwards runs refresh, which serves any
 * interface update the plug-in asked for. The host functions reach the State through a global
 * pointer, so only one NullHost may exist at a time.
 */
#include "null_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tamrel/host_function_list.h"
#include "tamrel_host/function_entry.h"

namespace tamrel_bench {
namespace {

// Handles are counters with their kind in the top bits.
enum : uintptr_t { kObject = 1, kArmature = 2, kHandle = 3, kAction = 4, kControl = 5, kBlock = 6, kScene = 7 };
// The low 28 bits hold the id, so ids must stay below 2^28. Handle 5 is 3 << 28 | 5, or
// 0x30000005, and as kinds start at 1 no handle made here is null.
constexpr unsigned kShift = 28;
H make(uintptr_t kind, uintptr_t id) { return reinterpret_cast<H>(kind << kShift | id); }
uintptr_t id_of(H h) { return reinterpret_cast<uintptr_t>(h) & ((uintptr_t{1} << kShift) - 1); }

// A panel control with the value or object a user would have set; the plug-in reads these back
// through fxConGetInt and fxConGetObj.
struct Control {
  std::string label;
  control_callback_fn callback = nullptr;
  int32_t value = 0;
  H object = nullptr;
};

// The bytes are allocated apart from the entry, so the pointer given to the plug-in stays valid
// when the vector of blocks grows.
struct DataBlock {
  H owner;
  std::string key;
  std::unique_ptr<unsigned char[]> bytes;
};

struct State {
  uint32_t width = 0, height = 0;
  double spacing = 0.01;
  module_callback_fn effect = nullptr, action = nullptr;
  // One slot whatever object is asked about, since a single object carries the effect.
  void* type_data = nullptr;
  std::vector<Control> controls;
  size_t panel_begin = 0;  // the controls of the panel built last
  // True once a callback has added a control; cleared before each callback, so that the first
  // control it adds begins a new panel.
  bool building = false;
  std::vector<DataBlock> data;
  uintptr_t handles = 0, armatures = 0;
  // Set by fxInterfaceUpdate and served later by refresh().
  bool refresh = false;
  // The mouse offset of the drag in progress, zero outside a drag.
  int32_t dx = 0, dy = 0;
  // The scene block: values in the order saved, read back in that order.
  std::vector<std::string> strings;
  std::vector<int32_t> ints;
  std::vector<float> floats;
  size_t next_string = 0, next_int = 0, next_float = 0;
  messiah_exit_fn exit = nullptr;
  // The weight tool's target: its values by point index.
  std::vector<float> weight_tool;
};

// The host functions have plain C signatures with no place for a host pointer, so they find their
// state here.
State* the = nullptr;

#define NULL_FN(ret, name, ...) ret TAMREL_CDECL name(__VA_ARGS__)

NULL_FN(int32_t, fxMessageSend, H, const char*, int32_t, const char*, const char*) { return 1; }
NULL_FN(int32_t, fxObjectGetName, H, char* buffer, int32_t size, int32_t) {
  if (buffer == nullptr || size <= 0) return 0;
  std::snprintf(buffer, static_cast<size_t>(size), "Grid");
  return 1;
}
NULL_FN(void*, fxObjectGetTypeData, H, int32_t) { return the->type_data; }
NULL_FN(int32_t, fxObjectSetTypeData, H, void* data, int32_t) {
  the->type_data = data;
  return 1;
}
// The object is ignored, so the weight tool's target has as many points as the grid.
NULL_FN(int32_t, fxMeshNumPoints, H, uint32_t* count, int32_t) {
  *count = the->width * the->height;
  return 1;
}
// Points lie row by row: with a width of 400 and a spacing of 0.01, index 805 is column 5 of row
// 2, at (0.05, 0.02, 0).
NULL_FN(int32_t, fxMeshPoint, H, int32_t index, double* xyz, int32_t) {
  const auto i = static_cast<uint32_t>(index);
  xyz[0] = the->spacing * (i % the->width);
  xyz[1] = the->spacing * (i / the->width);
  xyz[2] = 0;
  return 1;
}
// The grid has points but no polygons, so the count is 0 here and in fxMeshPoly.
NULL_FN(int32_t, fxMeshPointPolys, H, int32_t, int32_t*, int32_t, int32_t* count, int32_t) {
  if (count) *count = 0;
  return 1;
}
NULL_FN(int32_t, fxMeshPoly, H, int32_t, int32_t*, int32_t, int32_t* count, int32_t, int32_t) {
  if (count) *count = 0;
  return 1;
}
// Only notes the request. The callbacks run after the plug-in has returned, so it is not entered
// again from inside this call.
NULL_FN(int32_t, fxInterfaceUpdate, int32_t, int32_t) {
  the->refresh = true;
  return 1;
}
NULL_FN(int32_t, fxInterfaceBlockSet, const char*, const char*, const char*, H, int32_t) { return 1; }
NULL_FN(H, fxCC_Block, const char*, int32_t, int32_t, int32_t, int32_t) { return make(kBlock, 1); }

H new_control(const char* label, control_callback_fn callback) {
  if (!the->building) {  // a new panel
    the->building = true;
    the->panel_begin = the->controls.size();
  }
  Control control;
  control.label = label ? label : "";
  control.callback = callback;
  the->controls.push_back(control);
  // The id is the index plus one, as the control has just been appended. Controls of earlier
  // panels stay in the vector, so their handles remain usable.
  return make(kControl, the->controls.size());
}
NULL_FN(H, fxCC_Button, const char* label, control_callback_fn callback, int32_t, int32_t, int32_t) {
  return new_control(label, callback);
}
NULL_FN(H, fxCC_BoolButton, const char* label, control_callback_fn callback, int32_t, int32_t, int32_t) {
  return new_control(label, callback);
}
NULL_FN(H, fxCC_String, const char* label, control_callback_fn callback, int32_t, int32_t, int32_t, int32_t) {
  return new_control(label, callback);
}
NULL_FN(H, fxCC_ObjectPopup, const char* label, control_callback_fn callback, int32_t, int32_t, int32_t, int32_t,
        int32_t, int32_t, int32_t) {
  return new_control(label, callback);
}
// Takes a handle made by new_control; the id is one more than the index.
Control& control(H h) { return the->controls[id_of(h) - 1]; }
NULL_FN(int32_t, fxConDisable, H) { return 1; }
NULL_FN(int32_t, fxConEnable, H) { return 1; }
NULL_FN(int32_t, fxConGetInt, H h, int32_t* value) {
  *value = control(h).value;
  return 1;
}
NULL_FN(int32_t, fxConGetObj, H h, H* object) {
  *object = control(h).object;
  return 1;
}
NULL_FN(int32_t, fxConSetInt, H h, int32_t value) {
  control(h).value = value;
  return 1;
}
NULL_FN(int32_t, fxConSetString, H, const char*) { return 1; }
// make_unique clears the bytes, so a new block starts as zeros.
NULL_FN(void*, fxDataCreate, H owner, const char* key, int32_t, int32_t size) {
  the->data.push_back({owner, key, std::make_unique<unsigned char[]>(static_cast<size_t>(size))});
  return the->data.back().bytes.get();
}
// Gives the first block with this owner and key, or null when there is none.
NULL_FN(void*, fxDataGet, H owner, const char* key, int32_t) {
  for (const DataBlock& block : the->data) {
    if (block.owner == owner && block.key == key) return block.bytes.get();
  }
  return nullptr;
}
// Starts a save by emptying the scene block. Clearing keeps the vectors' capacity, so saving as
// many values again needs no new memory.
NULL_FN(H, fxFormatNew, H, const char*, int32_t) {
  the->strings.clear();
  the->ints.clear();
  the->floats.clear();
  return make(kBlock, 2);
}
// Starts a load by going back to the first text, int and float. The load calls ignore their keys,
// so each type has to be read in the order it was saved.
NULL_FN(H, fxFormatGet, H, const char*) {
  the->next_string = the->next_int = the->next_float = 0;
  return make(kBlock, 2);
}
NULL_FN(int32_t, fxArgSaveString, H, const char*, const char* text, int32_t) {
  the->strings.emplace_back(text);
  return 1;
}
NULL_FN(int32_t, fxArgSaveInt, H, const char*, int32_t value, int32_t) {
  the->ints.push_back(value);
  return 1;
}
NULL_FN(int32_t, fxArgSaveFloat, H, const char*, float value, int32_t) {
  the->floats.push_back(value);
  return 1;
}
// Returns 0 and leaves the destination alone when no text is left. A longer text is cut to fit,
// with its terminator.
NULL_FN(int32_t, fxArgLoadString, H, const char*, char* destination, int32_t size) {
  if (the->next_string == the->strings.size() || size <= 0) return 0;
  std::snprintf(destination, static_cast<size_t>(size), "%s", the->strings[the->next_string++].c_str());
  return 1;
}
// At the end of the saved ints the destination keeps what the caller put there; fxArgLoadFloat
// does the same.
NULL_FN(int32_t, fxArgLoadInt, H, const char*, int32_t* destination) {
  if (the->next_int == the->ints.size()) return 0;
  *destination = the->ints[the->next_int++];
  return 1;
}
NULL_FN(int32_t, fxArgLoadFloat, H, const char*, float* destination) {
  if (the->next_float == the->floats.size()) return 0;
  *destination = the->floats[the->next_float++];
  return 1;
}
NULL_FN(int32_t, fxModuleDescription, const char*, int32_t) { return 1; }
NULL_FN(int32_t, fxModuleAccess, int32_t, int64_t, int32_t) { return 1; }
NULL_FN(int32_t, fxModuleRegister, int32_t type, const char*, module_callback_fn callback, int32_t) {
  (type == MODULE_TYPE_EFFECT ? the->effect : the->action) = callback;
  return 1;
}
NULL_FN(H, fxArmatureCreate, const char*, int32_t) { return make(kArmature, ++the->armatures); }
// Takes the owner off the armature's blocks, so fxDataGet no longer finds them by it. Their bytes
// stay allocated until the host ends.
NULL_FN(int32_t, fxArmatureDelete, H armature, int32_t) {
  for (DataBlock& block : the->data) {
    if (block.owner == armature) block.owner = nullptr;
  }
  return 1;
}
NULL_FN(H, fxHandleCreate, const char*, H, H, int32_t) { return make(kHandle, ++the->handles); }
NULL_FN(int32_t, fxHandleRename, H, const char*, int32_t) { return 1; }
NULL_FN(int32_t, fxHandleColorSet, H, const float*, int32_t) { return 1; }
NULL_FN(int32_t, fxHandlePosSet, H, const double*, int32_t) { return 1; }
NULL_FN(int32_t, fxHandleOptionsSet, H, int32_t, int32_t) { return 1; }
NULL_FN(int32_t, fxHandlePosTypeSet, H, int32_t, int32_t) { return 1; }
NULL_FN(int32_t, fxHandleMouseOffset, H, int32_t* x, int32_t* y, int32_t) {
  *x = the->dx;
  *y = the->dy;
  return 1;
}
NULL_FN(int32_t, fxHandleIconSet, H, int32_t, const char*, int32_t) { return 1; }
NULL_FN(int32_t, fxHandleIconActiveSet, H, int32_t, const char*, int32_t) { return 1; }
// Gives the armature created last, whichever handle is asked about.
NULL_FN(H, fxHandleArmature, H, int32_t) { return make(kArmature, the->armatures); }
NULL_FN(int32_t, fxInitAction, int32_t) { return 1; }
// An action's id is its handle's: one action a handle.
NULL_FN(H, fxActionCreate, H handle, int32_t, int32_t, const char*, int32_t) { return make(kAction, id_of(handle)); }
// Undoes fxActionCreate: the id is kept and only the kind changes.
NULL_FN(H, fxActionHandle, H action, int32_t) { return make(kHandle, id_of(action)); }
// The target is a second object with the grid's points, whose values the weight tool keeps.
NULL_FN(int32_t, fxWeightToolData, H* target, int32_t, int32_t) {
  *target = make(kObject, 2);
  return 1;
}
NULL_FN(int32_t, fxWeightToolValueSet, int32_t index, float value, int32_t) {
  // A negative index becomes a very large size_t, so the one comparison turns it away as well.
  const auto i = static_cast<size_t>(index);
  if (i >= the->weight_tool.size()) return 0;
  the->weight_tool[i] = value;
  return 1;
}

// The answer for a name that is not in the list, so that lookup gives a callable pointer and not
// null.
int32_t TAMREL_CDECL not_called() { return 0; }

// One row a function of the list, each checked against its type, as the stand-in host makes its own.
const tamrel_host::FunctionEntry kAnswers[] = {
#define X(name, group) TAMREL_FUNCTION_ENTRY(name, group, &name),
    TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
};

// A linear search by name, whose cost falls on start-up when a plug-in keeps its pointers.
void* TAMREL_CDECL lookup(const char* name, int32_t) {
  for (const tamrel_host::FunctionEntry& answer : kAnswers) {
    if (std::strcmp(answer.name, name) == 0) return answer.function;
  }
  return reinterpret_cast<void*>(&not_called);
}

// What the stand-in host runs after a plug-in call that asked for a refresh: the panel's
// controls, then the display of the object carrying the effect.
void refresh() {
  // A callback may ask for another refresh, hence the rounds. Eight is the limit; a request still
  // standing then stays set for the next call.
  for (int round = 0; round < 8 && the->refresh; ++round) {
    // Cleared before the callbacks run, so that a request made during this round starts another.
    the->refresh = false;
    // Fixed before the loop, so controls added by a callback are left for a later round. Indexes
    // are used because adding a control may move the vector.
    const size_t end = the->controls.size();
    for (size_t i = the->panel_begin; i < end; ++i) {
      the->building = false;
      the->controls[i].callback(make(kControl, i + 1), make(kObject, 1), nullptr, CON_EVENT_REFRESH);
    }
    if (the->effect) the->effect(nullptr, make(kObject, 1), MSG_UPDATE, UPDATE_DISPLAY);
  }
}

// Sends a message to the object carrying the effect, then runs the refresh it may have asked for.
void effect(H context, int32_t kind, int64_t subcode) {
  the->building = false;
  the->effect(context, make(kObject, 1), kind, subcode);
  refresh();
}

// Searches the current panel only. A label that is not there ends the process, as no later timing
// would mean anything.
size_t control_named(const char* label) {
  for (size_t i = the->panel_begin; i < the->controls.size(); ++i) {
    if (the->controls[i].label == label) return i;
  }
  std::fprintf(stderr, "null host: no control \"%s\"\n", label);
  std::abort();
}

// Reports a change of control i to its callback, which reads the new value back, so the caller has
// to store that value first.
void operate(size_t i) {
  the->building = false;
  the->controls[i].callback(make(kControl, i + 1), make(kObject, 1), nullptr, CON_EVENT_CHANGED);
  refresh();
}

}  // namespace

NullHost::NullHost(uint32_t width, uint32_t height, const PluginEntries& plugin, double spacing) {
  // Made before the entry function runs, because the plug-in's registration already writes to it.
  the = new State;
  the->width = width;
  the->height = height;
  the->spacing = spacing;
  the->exit = plugin.exit;
  // What a host has before the plug-in asks: the target's points, room for a scene's weights.
  const size_t points = static_cast<size_t>(width) * height;
  the->weight_tool.assign(points, 0.0f);
  // Filling and then clearing keeps the capacity, so the first scene save is not charged for
  // growing the vector.
  the->floats.assign(points, 0.0f);
  the->floats.clear();
  char name[257];
  plugin.api();
  plugin.entry(name, &lookup, HOST_API_VERSION, ENTRY_WORD4_VALUE);
}

// The plug-in's exit runs while the State still exists, since the host functions it might call
// depend on it.
NullHost::~NullHost() {
  remove_effect();
  the->exit();
  delete the;
  the = nullptr;
}

H NullHost::object() const { return make(kObject, 1); }
void* NullHost::type_data() const { return the->type_data; }

void NullHost::add_effect() { effect(nullptr, MSG_STATE, STATE_CREATE); }

// An effect that stored no type data gets no destroy message.
void NullHost::remove_effect() {
  if (the->type_data != nullptr) effect(nullptr, MSG_STATE, STATE_DESTROY);
}

void NullHost::choose_object() {
  const size_t i = control_named("Obj");
  // Stored before the callback, which fetches it with fxConGetObj.
  the->controls[i].object = object();
  operate(i);
}

void NullHost::press(const char* label) { operate(control_named(label)); }

void NullHost::set_toggle(const char* label, bool on) {
  const size_t i = control_named(label);
  the->controls[i].value = on ? 1 : 0;
  operate(i);
}

// Selects a point by its action, which has the same id as the handle.
void NullHost::pick(H handle) {
  the->building = false;
  the->action(nullptr, make(kAction, id_of(handle)), MSG_ACTION, ACTION_SELECT);
  refresh();
}

// The offset is set before the message so that fxHandleMouseOffset can give it, and is back to
// zero before the refresh.
void NullHost::drag(H handle, int32_t dx, int32_t dy) {
  the->dx = dx;
  the->dy = dy;
  the->building = false;
  the->action(nullptr, make(kAction, id_of(handle)), MSG_ACTION, ACTION_DRAG);
  the->dx = the->dy = 0;
  refresh();
}

void NullHost::update_display() { effect(nullptr, MSG_UPDATE, UPDATE_DISPLAY); }
void NullHost::save() { effect(make(kScene, 1), MSG_STATE, STATE_SAVE); }
void NullHost::load() { effect(make(kScene, 1), MSG_STATE, STATE_LOAD); }
void NullHost::weight_tool() { effect(nullptr, MSG_WEIGHT_TOOL, 1); }
const std::vector<float>& NullHost::weight_tool_values() const { return the->weight_tool; }

// Fills the scene block as a save would have: the name before the path, the count before the kind.
// A load reads them in that order.
void NullHost::set_scene(const char* name, const char* path, int32_t kind, const std::vector<float>& weights) {
  the->strings = {name, path};
  the->ints = {static_cast<int32_t>(weights.size()), kind};
  the->floats.assign(weights.begin(), weights.end());
}

// Refers to the live scene block, so a later save changes what it shows, and it ends with the
// host.
const std::vector<float>& NullHost::scene_weights() const { return the->floats; }

}  // namespace tamrel_bench
