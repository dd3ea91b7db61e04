/*
 * Turns picks and drags on the edit handles into changes of the weight record. drag_event goes
 * from the handle to its armature, from there through the data block to the object, and so to the
 * record. A pick refills the influences in vrtx_value, a drag of the radius or falloff handle
 * refills them around active_handle, and a drag of a point handle adds them to w_table.
 */
#include "editor/drag_action.h"

#include <string.h>

#include "editor/brush.h"
#include "editor/edit_armature.h"
#include "plugin/host_slots.h"
#include "weights/decimal_text.h"
#include "weights/weight_state.h"

namespace {
const double kRadiusStep = 0.0001;
const double kFalloffStep = 0.0001;
const double kPaintRate = 0.005;
char drag_name[48];

void rename_with_value(H handle, const char* prefix, double value) {
  const size_t n = strlen(prefix);
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): format_fixed6 writes the value and the NUL
  memcpy(drag_name, prefix, n);
  format_fixed6(value, drag_name + n, static_cast<int>(sizeof drag_name - n));
  fxHandleRename(handle, drag_name, 0);
}

// Each weight moves by rate, influence and offset: 0.5 with influence 0.5 and x = 40 becomes 0.5 +
// 0.005 * 0.5 * 40 = 0.6. A negative x lowers it, and the result is held within 0 to 1.
void paint(WeightState* state, int32_t x) {
  const uint32_t count = edit_point_count(state);
  for (uint32_t i = 0; i < count; ++i) {
    float w = static_cast<float>(state->w_table[i] + kPaintRate * state->vrtx_value[i] * x);
    if (w < 0) w = 0;
    if (w > 1) w = 1;
    state->w_table[i] = w;
  }
}
}  // namespace

int32_t drag_event(H /*context*/, H action, int64_t subcode) {
  if (subcode != ACTION_DRAG && subcode != ACTION_SELECT) return 0;

  H handle = fxActionHandle(action, 0);
  if (handle == nullptr) return 1;
  H armature = fxHandleArmature(handle, 0);
  if (armature == nullptr) return 1;
  void* block = fxDataGet(armature, edit_data_key, 0);
  if (block == nullptr) return 1;
  H object = nullptr;
  memcpy(&object, block, sizeof object);
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  // Only the record's own armature, while it is in edit mode: another armature may carry a
  // "dataID" block naming the object too.
  if (armature != state->e_armature || state->editing == 0 || state->e_handle == nullptr ||
      state->vrtx_value == nullptr) {
    return 1;
  }

  if (subcode == ACTION_SELECT) {
    // The control handles leave active_handle alone, so dragging them reshapes the brush around
    // the point picked last.
    if (handle == state->radius_handle || handle == state->falloff_handle) return 0;
    if (compute_brush(state, handle) == 1) {
      state->active_handle = handle;
      fxInterfaceUpdate(REFRESH_INTERFACE, 0);
    }
    return 0;
  }

  int32_t x = 0;
  int32_t y = 0;
  fxHandleMouseOffset(handle, &x, &y, 0);
  if (handle == state->radius_handle) {
    state->radius = x * kRadiusStep + state->radius;
    if (state->radius < 0) state->radius = 0;
    rename_with_value(handle, "Radius: ", state->radius);
    compute_brush(state, state->active_handle);
  } else if (handle == state->falloff_handle) {
    // falloff is the share of the radius at full influence, and the name shows the rest: from
    // 0.75, x = 500 gives 0.70, shown as 0.3.
    state->falloff = state->falloff - x * kFalloffStep;
    if (state->falloff <= 0) state->falloff = 0;
    if (state->falloff > 1) state->falloff = 1;
    rename_with_value(handle, "Falloff: ", 1 - state->falloff);
    compute_brush(state, state->active_handle);
  } else {
    paint(state, x);
  }
  fxInterfaceUpdate(REFRESH_DRAG, 0);
  return 0;
}
