#include "editor/weight_display.h"

#include "plugin/host_slots.h"

float weight_color(float value, int channel) {
  switch (channel) {
    case 0:
      return 2.0f * value;
    case 1:
      return 0.0f;
    default:
      return 1.0f - value;
  }
}

int place_handle(WeightState* state, uint32_t index) {
  // Left as the origin when the mesh no longer has the point.
  double pos[3] = {0.0, 0.0, 0.0};
  fxMeshPoint(state->mesh_object, static_cast<int32_t>(index), pos, MESH_POINT_WORD);
  fxHandlePosSet(state->e_handle[index], pos, 0);
  return 1;
}

int32_t update_display(H /*context*/, H object, int64_t subcode) {
  WeightState* state = get_state(object);
  if (subcode != UPDATE_DISPLAY) return 0;
  if (state == nullptr || state->editing == 0 || state->e_handle == nullptr || state->vrtx_value == nullptr ||
      state->w_table == nullptr) {
    return 0;
  }
  uint32_t points = 0;
  fxMeshNumPoints(state->mesh_object, &points, 0);
  const uint32_t count = edit_point_count(state);
  // Until the first brush every influence is 0 and every point shows its weight: the first
  // update after edit mode began reads no influence, so it touches none of their fresh pages.
  const double* const influence = state->brushed != 0 ? state->vrtx_value : nullptr;
  for (uint32_t i = 0; i < points && i < count; ++i) {
    float col[3];
    if (influence != nullptr && influence[i] != 0.0) {
      const float v = static_cast<float>(influence[i]);
      col[0] = weight_color(v, 0);
      col[1] = weight_color(v, 1);
      col[2] = weight_color(v, 2);
    } else {
      const float w = state->w_table[i];
      col[0] = w;
      col[1] = w;
      col[2] = w;
    }
    fxHandleColorSet(state->e_handle[i], col, 0);
    place_handle(state, i);
  }
  return 0;
}
