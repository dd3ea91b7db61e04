/*
 * Times a plug-in's user actions with little code around the host calls they make.
 * run_action_floor writes a table file, starts a NullHost with the entry functions below and
 * drives it; the host calls back into on_effect and the control callbacks, which share the one
 * global record `the`. floor_entry has to run first, since it fills in the function pointers that
 * the rest call through. Adding the effect then builds the controls that the driver operates by
 * label, and an object is chosen before edit mode, which sizes its arrays by that object's points.
 */
#include "action_floor.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_inputs.h"
#include "null_host.h"
#include "tamrel/host_api.h"

namespace tamrel_bench {

namespace {

using Clock = std::chrono::steady_clock;

// A prefix and a decimal number after it, counted up in place.
class CountedText {
 public:
  // Calls each(i) for i from 0 to count - 1, the number one higher each time: the last digit is
  // kept in a register through each run of ten, and the digits before it carried once a run.
  template <class F>
  void count_up(uint32_t count, F&& each) {
    // From "v7" with a count of 5 the room is 3: the first run gives v7, v8 and v9, next() carries
    // to v10, and the second run gives v10 and v11.
    for (uint32_t i = 0; i < count;) {
      // Found again for each run, because next() may have made the number one digit longer.
      char* const last = text_ + end_ - 1;
      char digit = *last;
      const uint32_t room = static_cast<uint32_t>('9' - digit) + 1u;
      // What is left is compared with the room, so i + room is formed only when it is at most
      // count and cannot wrap.
      const uint32_t run_end = count - i < room ? count : i + room;
      for (; i < run_end; ++i) {
        *last = digit++;
        each(i);
      }
      // There is no carry after the last run, so the text is left at the last number given to
      // `each`.
      if (i < count) next();
    }
  }

  // Starts with a single digit. The prefix, the longest number counted to and the terminator must
  // fit in text_ together.
  CountedText(const char* prefix, char first) : digits_(std::strlen(prefix)), end_(digits_ + 1) {
    std::memcpy(text_, prefix, digits_);
    text_[digits_] = first;
    text_[end_] = '\0';
  }
  const char* text() const { return text_; }

 private:
  // Carries from a last digit of 9: the trailing nines become zeros and the digit before them goes
  // up by one, so "v199" becomes "v200".
  void next() {
    size_t at = end_;
    while (at > digits_ && text_[at - 1] == '9') text_[--at] = '0';
    if (at > digits_) {
      ++text_[at - 1];
      return;
    }
    // The number was all nines and is now all zeros, so it grows by a digit: "v99" has become
    // "v00", is moved one place right and gets a 1 in front, "v100". The ranges overlap, hence
    // memmove.
    std::memmove(text_ + digits_ + 1, text_ + digits_, end_ - digits_);
    text_[digits_] = '1';
    text_[++end_] = '\0';
  }
  char text_[48];
  // Offsets into text_ of the number's first digit and of the terminator: 1 and 3 for "v10".
  size_t digits_, end_;
};

// The host functions the floor calls, looked up once.
struct Host {
  fxMessageSend_fn message_send;
  fxCC_Button_fn button;
  fxCC_BoolButton_fn bool_button;
  fxCC_ObjectPopup_fn object_popup;
  fxConGetInt_fn get_int;
  fxConGetObj_fn get_object;
  fxInterfaceUpdate_fn interface_update;
  fxMeshNumPoints_fn num_points;
  fxMeshPoint_fn mesh_point;
  fxArmatureCreate_fn armature_create;
  fxArmatureDelete_fn armature_delete;
  fxDataCreate_fn data_create;
  fxHandleCreate_fn handle_create;
  fxHandlePosTypeSet_fn pos_type_set;
  fxHandlePosSet_fn pos_set;
  fxHandleOptionsSet_fn options_set;
  fxHandleIconSet_fn icon_set;
  fxHandleIconActiveSet_fn icon_active_set;
  fxHandleColorSet_fn color_set;
  fxActionCreate_fn action_create;
  fxFormatNew_fn format_new;
  fxFormatGet_fn format_get;
  fxArgSaveString_fn save_string;
  fxArgSaveInt_fn save_int;
  fxArgSaveFloat_fn save_float;
  fxArgLoadString_fn load_string;
  fxArgLoadInt_fn load_int;
  fxArgLoadFloat_fn load_float;
  fxWeightToolData_fn weight_tool_data;
  fxWeightToolValueSet_fn weight_tool_value_set;
};

// What the floor plug-in keeps, as the weight map's record does.
struct Floor {
  Host host{};
  std::string table_path;
  H object = nullptr;
  float* table = nullptr;
  uint32_t count = 0;
  H armature = nullptr;
  H* handles = nullptr;
  double* influences = nullptr;
  bool editing = false;
};
Floor the;

// The pointer type comes from the field passed in, so the name and the field have to be paired
// correctly by the caller; the cast hides a mismatch from the compiler.
template <class F>
void look_up(host_lookup_fn lookup, const char* name, F* function) {
  *function = reinterpret_cast<F>(lookup(name, 0));
}

// Replaces the table with `count` zeros. calloc may give null, for a count of 0 too, which is why
// import_table and load test the pointer before they fill the table.
void new_table(uint32_t count) {
  std::free(the.table);
  the.count = count;
  the.table = static_cast<float*>(std::calloc(count, sizeof(float)));
}

// The table's bytes read in blocks of 64 KiB, its count taken from the first, and the table's
// array made and written: what any reader of it does, without a line end found or a value read.
void import_table() {
  const Host& h = the.host;
  std::FILE* file = std::fopen(the.table_path.c_str(), "rb");
  if (file == nullptr) return;
  std::setvbuf(file, nullptr, _IONBF, 0);  // each block read straight into its buffer
  std::vector<char> block(size_t{1} << 16);
  size_t got = std::fread(block.data(), 1, block.size(), file);
  const char* const end = block.data() + got;
  const char* count = static_cast<const char*>(std::memchr(block.data(), '\n', got));
  uint32_t values = 0;
  // The count is the file's second line, right after the first line end, and from_chars stops at
  // the line end behind it. It is parsed here because the later blocks are read over this one.
  // Without a line end the count stays 0.
  if (count != nullptr) std::from_chars(count + 1, end, values);
  new_table(values);
  while (got == block.size()) got = std::fread(block.data(), 1, block.size(), file);
  std::fclose(file);
  // calloc may hand out memory that nothing has touched yet; writing it here puts the cost of
  // filling the table into the import's time.
  if (the.table != nullptr) std::memset(the.table, 0, size_t{the.count} * sizeof(float));
  h.message_send(nullptr, "Floor", MSGBOX_0x40, "read", nullptr);
}

// Needs the.object set. The armature comes first because each handle is created under it, and the
// arrays allocated here are freed by edit_off.
void edit_on() {
  const Host& h = the.host;
  double place[3] = {50.0, 50.0, 0.0};
  the.armature = h.armature_create("TM_edit_armature", EDIT_ARMATURE_FLAGS);
  // The armature carries the object's handle in a data block of its own, just large enough for one
  // H.
  void* block = h.data_create(the.armature, "dataID", 0, static_cast<int32_t>(sizeof(H)));
  std::memcpy(block, &the.object, sizeof(H));
  for (const char* name : {"TM_edit_radius", "TM_edit_falloff"}) {
    const H control = h.handle_create(name, the.armature, the.armature, 0);
    h.pos_type_set(control, CONTROL_HANDLE_POS_TYPE, 0);
    h.pos_set(control, place, 0);
    h.options_set(control, CONTROL_HANDLE_OPTIONS, 0);
    h.action_create(control, DRAG_ACTION_A, DRAG_ACTION_B, "tamreldrag", 0);
  }
  uint32_t points = 0;
  h.num_points(the.object, &points, 0);
  the.influences = static_cast<double*>(std::calloc(points, sizeof(double)));
  the.handles = static_cast<H*>(std::calloc(points, sizeof(H)));
  H* const handles = the.handles;
  const H armature = the.armature;
  CountedText name("MT_edit_handle_", '0');
  // Handle names count from 0, so handles[i] is the handle of mesh point i, the index that
  // update_display relies on.
  name.count_up(points, [&](uint32_t i) {
    const H handle = h.handle_create(name.text(), armature, armature, 0);
    handles[i] = handle;
    h.icon_set(handle, 0, "", 0);
    h.icon_active_set(handle, 0, "", 0);
    h.options_set(handle, POINT_HANDLE_OPTIONS, 0);
  });
  for (uint32_t i = 0; i < points; ++i) h.action_create(handles[i], DRAG_ACTION_A, DRAG_ACTION_B, "tamreldrag", 0);
  // Set before the refresh is asked for, as update_display returns at once while it is false.
  the.editing = true;
  h.interface_update(REFRESH_INTERFACE, 0);
}

// Deletes the armature alone, with no call per handle, then frees both arrays.
void edit_off() {
  const Host& h = the.host;
  h.armature_delete(the.armature, 0);
  std::free(the.handles);
  std::free(the.influences);
  the.handles = nullptr;
  the.influences = nullptr;
  the.editing = false;
  h.interface_update(REFRESH_INTERFACE, 0);
}

// Gives each point's handle its weight as a grey, 0 black and 1 white, and puts it at the mesh
// point's place.
void update_display() {
  const Host& h = the.host;
  if (!the.editing) return;
  uint32_t points = 0;
  h.num_points(the.object, &points, 0);
  const float* const table = the.table;
  H* const handles = the.handles;
  // The table may hold more or fewer values than the mesh has points; the smaller number keeps the
  // reads inside the table.
  const uint32_t count = points < the.count ? points : the.count;
  for (uint32_t i = 0; i < count; ++i) {
    const float w = table[i];
    const float colour[3] = {w, w, w};
    h.color_set(handles[i], colour, 0);
    double place[3] = {0.0, 0.0, 0.0};
    h.mesh_point(the.object, static_cast<int32_t>(i), place, MESH_POINT_WORD);
    h.pos_set(handles[i], place, 0);
  }
}

// Writes the two texts and two ints in the order load reads them; the null host ignores the keys
// and goes by order.
void save(H scene) {
  const Host& h = the.host;
  const H block = h.format_new(scene, "TamrelData", 0);
  h.save_string(block, "weight_name", "Grid", 0);
  h.save_int(block, "pcount", static_cast<int32_t>(the.count), 0);
  h.save_string(block, "filename", the.table_path.c_str(), 0);
  h.save_int(block, "filetype", 1, 0);
  const float* const table = the.table;
  const uint32_t count = the.count;
  CountedText key("v", '1');
  // Keys count from 1 while the table counts from 0, so table[0] is saved as "v1" and table[9] as
  // "v10".
  key.count_up(count, [&](uint32_t i) { h.save_float(block, key.text(), table[i], SAVE_FLOAT_FLAGS); });
}

// Replaces the table with the scene's values. The name, path and file type are read for the cost
// of the calls and dropped, so the.table_path still names the benchmark's file.
void load(H scene) {
  const Host& h = the.host;
  const H block = h.format_get(scene, "TamrelData");
  char name[32], path[260];
  int32_t count = 0, kind = 0;
  h.load_string(block, "weight_name", name, sizeof name);
  h.load_int(block, "pcount", &count);
  h.load_string(block, "filename", path, sizeof path);
  h.load_int(block, "filetype", &kind);
  new_table(static_cast<uint32_t>(count));
  float* const table = the.table;
  CountedText key("v", '1');
  // With no table the loop is given 0 values. A value the host cannot supply leaves the zero from
  // new_table.
  key.count_up(table != nullptr ? the.count : 0, [&](uint32_t i) { h.load_float(block, key.text(), &table[i]); });
}

// Hands the table to the tool's target by point index, stopping at the shorter of the two.
void weight_tool() {
  const Host& h = the.host;
  H target = nullptr;
  h.weight_tool_data(&target, 0, 0);
  uint32_t points = 0;
  h.num_points(target, &points, 0);
  for (uint32_t i = 0; i < points && i < the.count; ++i)
    h.weight_tool_value_set(static_cast<int32_t>(i), the.table[i], 0);
}

int32_t TAMREL_CDECL on_import(H, H, H, int64_t event) {
  if (event == CON_EVENT_CHANGED) import_table();
  return 0;
}
int32_t TAMREL_CDECL on_object(H control, H, H, int64_t event) {
  if (event == CON_EVENT_CHANGED) the.host.get_object(control, &the.object);
  return 0;
}
// Acts only when the toggle differs from the current mode, so a repeated "on" does not create a
// second armature or lose the first arrays.
int32_t TAMREL_CDECL on_edit(H control, H, H, int64_t event) {
  if (event != CON_EVENT_CHANGED) return 0;
  int32_t on = 0;
  the.host.get_int(control, &on);
  if (on != 0 && !the.editing) edit_on();
  if (on == 0 && the.editing) edit_off();
  return 0;
}

// Sorts the host's messages by kind and subcode. For a save or load the context is the scene
// handle; other messages are ignored.
int32_t TAMREL_CDECL on_effect(H context, H, int32_t kind, int64_t subcode) {
  const Host& h = the.host;
  if (kind == MSG_STATE && subcode == STATE_CREATE) {
    h.button("Refresh weight", &on_import, 0, 0, 0);
    h.object_popup("Obj", &on_object, 0, 0, 0, 0, 0, 0, 0);
    h.bool_button("Edit weightmap", &on_edit, 0, 0, 0);
  } else if (kind == MSG_STATE && subcode == STATE_SAVE) {
    save(context);
  } else if (kind == MSG_STATE && subcode == STATE_LOAD) {
    load(context);
  } else if (kind == MSG_UPDATE && subcode == UPDATE_DISPLAY) {
    update_display();
  } else if (kind == MSG_WEIGHT_TOOL) {
    weight_tool();
  }
  return 0;
}

int32_t TAMREL_CDECL floor_api() { return HOST_API_VERSION; }
// Fills in the.host before registering on_effect, so that the pointers are ready when the first
// message arrives. The name is copied into the host's buffer.
int32_t TAMREL_CDECL floor_entry(char* name, host_lookup_fn lookup, uint32_t, uint32_t) {
  std::strcpy(name, "Floor");
  Host& h = the.host;
  look_up(lookup, "fxMessageSend", &h.message_send);
  look_up(lookup, "fxCC_Button", &h.button);
  look_up(lookup, "fxCC_BoolButton", &h.bool_button);
  look_up(lookup, "fxCC_ObjectPopup", &h.object_popup);
  look_up(lookup, "fxConGetInt", &h.get_int);
  look_up(lookup, "fxConGetObj", &h.get_object);
  look_up(lookup, "fxInterfaceUpdate", &h.interface_update);
  look_up(lookup, "fxMeshNumPoints", &h.num_points);
  look_up(lookup, "fxMeshPoint", &h.mesh_point);
  look_up(lookup, "fxArmatureCreate", &h.armature_create);
  look_up(lookup, "fxArmatureDelete", &h.armature_delete);
  look_up(lookup, "fxDataCreate", &h.data_create);
  look_up(lookup, "fxHandleCreate", &h.handle_create);
  look_up(lookup, "fxHandlePosTypeSet", &h.pos_type_set);
  look_up(lookup, "fxHandlePosSet", &h.pos_set);
  look_up(lookup, "fxHandleOptionsSet", &h.options_set);
  look_up(lookup, "fxHandleIconSet", &h.icon_set);
  look_up(lookup, "fxHandleIconActiveSet", &h.icon_active_set);
  look_up(lookup, "fxHandleColorSet", &h.color_set);
  look_up(lookup, "fxActionCreate", &h.action_create);
  look_up(lookup, "fxFormatNew", &h.format_new);
  look_up(lookup, "fxFormatGet", &h.format_get);
  look_up(lookup, "fxArgSaveString", &h.save_string);
  look_up(lookup, "fxArgSaveInt", &h.save_int);
  look_up(lookup, "fxArgSaveFloat", &h.save_float);
  look_up(lookup, "fxArgLoadString", &h.load_string);
  look_up(lookup, "fxArgLoadInt", &h.load_int);
  look_up(lookup, "fxArgLoadFloat", &h.load_float);
  look_up(lookup, "fxWeightToolData", &h.weight_tool_data);
  look_up(lookup, "fxWeightToolValueSet", &h.weight_tool_value_set);
  // Needed once, so it is called straight from the lookup and not kept in Host.
  reinterpret_cast<fxModuleRegister_fn>(lookup("fxModuleRegister", 0))(MODULE_TYPE_EFFECT, "Floor", &on_effect, 0);
  return 0;
}
void TAMREL_CDECL floor_exit() {
  std::free(the.table);
  the.table = nullptr;
}

}  // namespace

// Returns 1 when the table file cannot be written or when the counts or loaded values do not
// match, otherwise 0.
int run_action_floor(long points, const std::string& scratch) {
  uint32_t width = 0, height = 0;
  grid_of(points, &width, &height);
  the.table_path = scratch + "/floor-" + std::to_string(points) + ".wt";
  if (!write_table(the.table_path, points)) return 1;
  std::vector<float> weights(static_cast<size_t>(points));
  // The scene's weights run from 0.000 to 0.999 and start over: point 1234 gets 0.234.
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<float>(i % 1000) / 1000.0f;
  int status = 0;
  {
    // The inner block ends the host, and with it the plug-in through floor_exit, before the file
    // is removed.
    NullHost n(width, height, PluginEntries{&floor_api, &floor_entry, &floor_exit});
    n.add_effect();
    n.set_scene("Grid", the.table_path.c_str(), 1, weights);
    Clock::time_point start = Clock::now();
    const auto lap = [&start](const char* action) {
      const Clock::time_point now = Clock::now();
      std::printf("%s_floor %.6f\n", action, std::chrono::duration<double>(now - start).count());
      // The clock is read again after printing, so the output is not counted in the next action.
      start = Clock::now();
    };
    n.load();
    lap("scene_load");
    // Compared bit for bit, and before the import below replaces the loaded values with zeros.
    if (the.count != weights.size() || std::memcmp(the.table, weights.data(), weights.size() * sizeof(float)) != 0) {
      status = 1;
    }
    // Started again so that the comparison is left out of the import's time; the later restarts
    // leave out choosing the object and turning edit mode off.
    start = Clock::now();
    n.press("Refresh weight");
    lap("import");
    n.choose_object();
    start = Clock::now();
    // The time includes the display update that the host runs for the refresh asked for in
    // edit_on.
    n.set_toggle("Edit weightmap", true);
    lap("edit_on");
    n.update_display();
    lap("display");
    n.set_toggle("Edit weightmap", false);
    start = Clock::now();
    n.weight_tool();
    lap("weight_tool");
    n.save();
    lap("scene_save");
    // The table holds the import's zeros by now, so only the numbers of values imported and saved
    // are checked.
    if (the.count != static_cast<uint32_t>(points) || n.scene_weights().size() != the.count) status = 1;
  }
  std::remove(the.table_path.c_str());
  if (status != 0) std::fprintf(stderr, "action floor: the null host did not get every value\n");
  return status;
}

}  // namespace tamrel_bench
