#include "editor/brush.h"

#include <math.h>

#include "editor/weight_display.h"
#include "plugin/host_slots.h"

namespace {

// Reads only the first `points` points, those the mesh has; the others keep influence 0.
void radius_brush(WeightState* state, uint32_t picked, uint32_t points) {
  double pos[3] = {0.0, 0.0, 0.0};
  double posi[3];
  fxMeshPoint(state->mesh_object, static_cast<int32_t>(picked), pos, MESH_POINT_WORD);
  const double inner = state->falloff * state->radius;
  for (uint32_t i = 0; i < points; ++i) {
    posi[0] = posi[1] = posi[2] = 0.0;
    fxMeshPoint(state->mesh_object, static_cast<int32_t>(i), posi, MESH_POINT_WORD);
    const double dx = pos[0] - posi[0];
    const double dy = pos[1] - posi[1];
    const double dz = pos[2] - posi[2];
    double sum = dx * dx;
    sum = sum + dy * dy;
    sum = sum + dz * dz;
    const double d = sqrt(sum);
    if (d > state->radius) {
      state->vrtx_value[i] = 0.0;
    } else if (d > inner) {
      state->vrtx_value[i] = 1.0 - (d - inner) / (state->radius - inner);
    } else {
      state->vrtx_value[i] = 1.0;
    }
  }
}

// Follows, from the picked point, the polygon in the slot after loop_index and that polygon's
// point in slot loop_index, across four-sided polygons: at most `count` steps, within the first
// `mesh_points` points.
void loop_walk(WeightState* state, uint32_t picked, uint32_t count, uint32_t mesh_points) {
  int32_t pointid[4];
  int32_t polyid[4] = {0, 0, 0, 0};
  int32_t polys = 0;
  int32_t points = 0;
  for (int32_t& id : pointid) id = static_cast<int32_t>(picked);
  state->loop_index = 0;
  state->vrtx_value[picked] = 1.0;
  for (uint32_t step = 0; step < count; ++step) {
    const int32_t current = pointid[state->loop_index];
    fxMeshPointPolys(state->mesh_object, current, polyid, 4, &polys, 0);
    if (polys != 4) break;
    fxMeshPoly(state->mesh_object, polyid[state->loop_index + 1], pointid, 4, &points, 0, 0);
    const int32_t next = pointid[state->loop_index];
    if (next == static_cast<int32_t>(picked) || points != 4) break;
    // The mesh may have gained points since edit mode began (its indices can lie past the arrays)
    // or lost some.
    if (next < 0 || static_cast<uint32_t>(next) >= mesh_points) break;
    state->vrtx_value[next] = 1.0;
  }
  fxMessageSend(nullptr, "Error", MSGBOX_0x40, "DEBUG: mode == LOOP", "Error");
}

}  // namespace

int compute_brush(WeightState* state, H handle) {
  const uint32_t count = edit_point_count(state);
  uint32_t picked = 0;
  state->brushed = 1;
  for (uint32_t i = 0; i < count; ++i) {
    state->vrtx_value[i] = 0.0;
    if (state->e_handle[i] == handle) picked = i;
  }
  // The mesh may have lost points since edit mode began: a point it no longer has is out of the
  // brush's reach and is not read, and when the picked point is gone the brush is empty.
  uint32_t mesh_points = 0;
  fxMeshNumPoints(state->mesh_object, &mesh_points, 0);
  const uint32_t points = mesh_points < count ? mesh_points : count;
  if (picked < points) {
    if (state->brush_mode == 0) {
      radius_brush(state, picked, points);
    } else if (state->brush_mode == 1) {
      loop_walk(state, picked, count, points);
    }
  }
  // Before any pick there is no handle to colour.
  if (handle != nullptr && count != 0) {
    const float v = static_cast<float>(state->vrtx_value[picked]);
    float col[3] = {weight_color(v, 0), weight_color(v, 1), weight_color(v, 2)};
    fxHandleColorSet(handle, col, 0);
  }
  return 1;
}
