/*
 * Manages the weight table and edit fields of an object's record; freeing zeroes pcount, so a
 * reload frees first, then sets pcount, then allocates.
 */
#include "weights/weight_state.h"

#include "plugin/host_slots.h"
#include "weights/zero_alloc.h"

WeightState* get_state(H object) { return static_cast<WeightState*>(fxObjectGetTypeData(object, 0)); }

// Drops e_handle and vrtx_value without freeing them, so their blocks must be released beforehand.
void reset_edit_fields(WeightState* state) {
  state->editing = 0;
  state->mesh_object = nullptr;
  state->e_handle = nullptr;
  state->e_armature = nullptr;
  state->falloff = 0.5;
  state->radius = 0.5;
  state->vrtx_value = nullptr;
  state->loop_index = 0;
  state->brush_mode = 0;
}

uint32_t edit_point_count(const WeightState* state) {
  // The smaller count bounds both: 12 handles and 30 weights give 12.
  return state->e_count < state->pcount ? state->e_count : state->pcount;
}

int alloc_w_table(WeightState* state) {
  if (state->pcount == 0) return 0;
  // Overwrites the old pointer unfreed; on failure pcount stays as requested.
  state->w_table = static_cast<float*>(zero_alloc(state->pcount, sizeof(float)));
  if (state->w_table != nullptr) return 1;
  fxMessageSend(nullptr, "Error", MSGBOX_0x440, "DEBUG: couldn't allocate w_table", "Error");
  return 0;
}

int free_w_table(WeightState* state) {
  const int had_table = state->w_table != nullptr;
  zero_free(state->w_table);
  state->w_table = nullptr;
  state->pcount = 0;
  return had_table;
}
