/*
 * Copies the record's weights into the host's weight tool index by index, once the tool has named
 * its target object.
 */
#include "weights/weight_tool_transfer.h"

#include "plugin/host_slots.h"
#include "weights/weight_state.h"

int32_t apply_to_weight_tool(H /*context*/, H object, int64_t subcode) {
  WeightState* state = get_state(object);
  if (subcode != WEIGHT_TOOL_FILL) return 0;
  if (state == nullptr || state->pcount == 0 || state->w_table == nullptr) return 1;
  H target = nullptr;
  uint32_t meshpoints = 0;
  fxWeightToolData(&target, 0, 0);
  if (target == nullptr) return 1;  // the host could not tell the target
  fxMeshNumPoints(target, &meshpoints, 0);
  // A mismatch only warns: the loop below runs to pcount, the table's own length, whatever the
  // mesh has.
  if (state->pcount != meshpoints) {
    fxMessageSend(object, "Error", MSGBOX_0x100, "Warning, point count difference!!!", "Error");
  }
  for (uint32_t i = 0; i < state->pcount; ++i) {
    fxWeightToolValueSet(static_cast<int32_t>(i), state->w_table[i], 0);
  }
  return 0;
}
