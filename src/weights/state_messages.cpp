#include "weights/state_messages.h"

#include "editor/edit_teardown.h"
#include "plugin/host_slots.h"
#include "weights/scene_persistence.h"
#include "weights/weight_state.h"
#include "weights/zero_alloc.h"

namespace {

int32_t create_state(H object) {
  // A host may send the create again for an object that has its record: replacing it would lose
  // the map, orphan the edit armature and leak the record. It is kept as it is.
  if (get_state(object) != nullptr) return 0;
  WeightState* state = static_cast<WeightState*>(zero_alloc(1, sizeof(WeightState)));
  if (state == nullptr) {
    fxMessageSend(object, "Tamrel.mp", MSGBOX_0x100, "Tamrel - Allocation Failure", nullptr);
    return 1;
  }
  fxObjectSetTypeData(object, state, 0);
  // The host's answer is not to be read: whether it keeps the record shows in what it gives back.
  // When it does not give it back, it is told to keep nothing before the record goes.
  if (get_state(object) != state) {
    fxObjectSetTypeData(object, nullptr, 0);
    zero_free(state);
    fxMessageSend(object, "Tamrel.mp", MSGBOX_0x100, "Tamrel - Allocation Failure", nullptr);
    return 1;
  }
  state->pcount = 0;
  state->weight_name[0] = '\0';
  state->filename[0] = '\0';
  state->filetype = FILETYPE_NONE;
  state->w_table = nullptr;
  reset_edit_fields(state);
  fxMessageSend(object, "Tamrel.mp", MSGBOX_0x40, "Tamrel initialized", nullptr);
  return 0;
}

int32_t destroy_state(H object) {
  WeightState* state = get_state(object);
  if (state == nullptr) {
    fxMessageSend(object, "Error", MSGBOX_0x100, "Tamrel state data not found!!!", "Error");
    return 1;
  }
  edit_end(object, state);
  free_w_table(state);
  fxObjectSetTypeData(object, nullptr, 0);
  // A host that still gives the record back would hand it over again: it is freed only once
  // the host lets go of it, and stays empty until then.
  if (get_state(object) != state) zero_free(state);
  fxMessageSend(object, "Tamrel.mp", MSGBOX_0x40, "Tamrel state data cleared", nullptr);
  return 0;
}

}  // namespace

int32_t state_message(H context, H object, int64_t subcode) {
  switch (subcode) {
    case STATE_CREATE:
      return create_state(object);
    case STATE_DESTROY:
      return destroy_state(object);
    case STATE_LOAD:
      return load_scene_block(context, object);
    case STATE_SAVE:
      return save_scene_block(context, object);
    default:
      return 0;
  }
}
