/*
 * Deletes the edit armature, frees both edit arrays and resets the record's edit state.
 */
#include "editor/edit_teardown.h"

#include "plugin/host_slots.h"
#include "weights/zero_alloc.h"

int edit_end(H /*object*/, WeightState* state) {
  if (state->e_armature != nullptr) fxArmatureDelete(state->e_armature, 0);
  // Nulled so that a second call does not delete it again.
  state->e_armature = nullptr;
  zero_free(state->e_handle);
  state->e_handle = nullptr;
  state->editing = 0;
  zero_free(state->vrtx_value);
  state->vrtx_value = nullptr;
  state->brushed = 0;
  state->e_count = 0;
  fxInterfaceUpdate(REFRESH_INTERFACE, 0);
  return 1;
}
