#include "editor/edit_armature.h"

#include <string.h>

#include "plugin/host_slots.h"
#include "plugin/module_names.h"
#include "weights/decimal_text.h"
#include "weights/zero_alloc.h"

const char edit_data_key[] = "dataID";

namespace {
const char kNotBuilt[] =
    "FAILED! \ntoolID = fxDataCreate( state->e_armature, global_key, TOOL_ID, sizeof(FXtool))\n FAILED!";
// "MT_edit_handle_" and the index as "%d" prints it, with the NUL.
char handle_name[32] = "MT_edit_handle_";
constexpr int kHandlePrefix = 15;
int fail(WeightState* state, int32_t flags, const char* text) {
  if (state->e_armature != nullptr) fxArmatureDelete(state->e_armature, 0);
  state->e_armature = nullptr;
  fxMessageSend(nullptr, "Error", flags, text, "Error");
  return 1;
}
}  // namespace

const char* point_handle_name(uint32_t index) {
  *write_decimal_i32(static_cast<int32_t>(index), handle_name + kHandlePrefix) = '\0';
  return handle_name;
}

int edit_begin(H object, WeightState* state) {
  double uipos[3] = {50.0, 50.0, 0.0};
  uint32_t points = 0;

  // A host that cannot make the armature, its block or one of its handles fails the start
  // the same way: nothing made so far is left behind.
  state->e_armature = fxArmatureCreate("TM_edit_armature", EDIT_ARMATURE_FLAGS);
  if (state->e_armature == nullptr) return fail(state, MSGBOX_0x440, kNotBuilt);
  void* block = fxDataCreate(state->e_armature, edit_data_key, 0, static_cast<int32_t>(sizeof(H)));
  if (block == nullptr) return fail(state, MSGBOX_0x440, kNotBuilt);
  memcpy(block, &object, sizeof object);

  state->radius_handle = fxHandleCreate("TM_edit_radius", state->e_armature, state->e_armature, 0);
  if (state->radius_handle == nullptr) return fail(state, MSGBOX_0x440, kNotBuilt);
  state->falloff_handle = fxHandleCreate("TM_edit_falloff", state->e_armature, state->e_armature, 0);
  if (state->falloff_handle == nullptr) return fail(state, MSGBOX_0x440, kNotBuilt);
  fxHandlePosTypeSet(state->radius_handle, CONTROL_HANDLE_POS_TYPE, 0);
  fxHandlePosTypeSet(state->falloff_handle, CONTROL_HANDLE_POS_TYPE, 0);
  fxHandlePosSet(state->radius_handle, uipos, 0);
  uipos[1] = 100.0;
  fxHandlePosSet(state->falloff_handle, uipos, 0);
  fxHandleOptionsSet(state->radius_handle, CONTROL_HANDLE_OPTIONS, 0);
  fxHandleOptionsSet(state->falloff_handle, CONTROL_HANDLE_OPTIONS, 0);
  fxActionCreate(state->radius_handle, DRAG_ACTION_A, DRAG_ACTION_B, ACTION_MODULE_NAME, 0);
  fxActionCreate(state->falloff_handle, DRAG_ACTION_A, DRAG_ACTION_B, ACTION_MODULE_NAME, 0);

  fxMeshNumPoints(state->mesh_object, &points, 0);
  if (points != state->pcount) {
    return fail(state, MSGBOX_0x500, "Weights pointcount is different from object's pointcount");
  }
  state->vrtx_value = static_cast<double*>(zero_alloc(state->pcount, sizeof(double)));
  if (state->vrtx_value == nullptr) {
    return fail(state, MSGBOX_0x500, "Tamrel.mp couldn't allocate state->vrtx_value");
  }
  state->e_handle = static_cast<H*>(zero_alloc(points, sizeof(H)));
  if (state->e_handle == nullptr) {
    zero_free(state->vrtx_value);
    state->vrtx_value = nullptr;
    return fail(state, MSGBOX_0x500, "Tamrel.mp couldn't allocate state->e_handle");
  }
  state->e_count = points;
  state->brushed = 0;

  // In locals: as far as the compiler knows, every host call could change the record and the
  // count, and each would be read again after it.
  H const armature = state->e_armature;
  H* const handles = state->e_handle;
  const uint32_t count = points;
  // A million handles are named on every start, in point order: the digits are counted up once
  // for every run of names that differ only in their last digit, which is then set for each
  // handle of the run.
  DecimalCounter name_index = {handle_name + kHandlePrefix, 0, 0};
  for (uint32_t i = 0; i < count;) {
    uint32_t run_end = i + 1;
    char* last = nullptr;
    if (i <= INT32_MAX) {
      set_decimal_counter(&name_index, i);
      last = name_index.digits + name_index.length - 1;
      // Up to the next multiple of ten, or the end: the last digit goes up to at most 9.
      const uint32_t room = count - i;
      const uint32_t to_ten = 10u - i % 10u;
      run_end = i + (room < to_ten ? room : to_ten);
      if (run_end - 1u > INT32_MAX) run_end = static_cast<uint32_t>(INT32_MAX) + 1u;
      name_index.value = run_end - 1u;
    } else {  // as the negative int that "%d" takes it for
      point_handle_name(i);
      name_index.length = 0;
    }
    char digit = last != nullptr ? *last : '\0';
    for (; i < run_end; ++i) {
      if (last != nullptr) *last = digit++;
      H handle = fxHandleCreate(handle_name, armature, armature, 0);
      handles[i] = handle;
      if (handle == nullptr) {
        zero_free(state->e_handle);
        state->e_handle = nullptr;
        zero_free(state->vrtx_value);
        state->vrtx_value = nullptr;
        state->e_count = 0;
        return fail(state, MSGBOX_0x440, kNotBuilt);
      }
      fxHandleIconSet(handle, 0, "", 0);
      fxHandleIconActiveSet(handle, 0, "", 0);
      fxHandleOptionsSet(handle, POINT_HANDLE_OPTIONS, 0);
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    fxActionCreate(handles[i], DRAG_ACTION_A, DRAG_ACTION_B, ACTION_MODULE_NAME, 0);
  }

  state->editing = 1;
  state->active_handle = nullptr;
  fxInterfaceUpdate(REFRESH_INTERFACE, 0);
  return 1;
}
