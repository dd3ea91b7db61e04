#include "panel/panel_callbacks.h"

#include <string.h>

#include "editor/edit_armature.h"
#include "editor/edit_teardown.h"
#include "panel/summary_line.h"
#include "plugin/host_slots.h"
#include "weights/weight_file_dialog.h"
#include "weights/weight_state.h"
#include "weights/weight_table_reader.h"

namespace {

void enable_if(H control, bool enabled) {
  if (enabled) {
    fxConEnable(control);
  } else {
    fxConDisable(control);
  }
}

void request_refresh() { fxInterfaceUpdate(REFRESH_INTERFACE, 0); }

// When each change action may act: when its refresh shows it enabled. A host may deliver a
// change for a greyed control, or the look may be stale (a scene load asks for no refresh); such
// a change does nothing but bring the look up to date.
bool load_ascii_enabled(const WeightState* state) { return state->editing == 0; }

bool refresh_weight_enabled(const WeightState* state) {
  return state->editing == 0 && state->filetype != FILETYPE_NONE;
}

bool create_weightmap_enabled(const WeightState* state) {
  return state->mesh_object != nullptr && state->w_table == nullptr;
}

int32_t refuse_greyed() {
  request_refresh();
  return 1;
}

// The table could not be opened: the map stays, of no kind now, and the panel is told so.
int32_t open_failed(WeightState* state) {
  state->filetype = FILETYPE_NONE;
  request_refresh();
  return 1;
}

}  // namespace

int32_t on_load_ascii(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    enable_if(control, load_ascii_enabled(state));
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  if (!load_ascii_enabled(state)) return refuse_greyed();
  const int32_t previous_type = state->filetype;
  state->filetype = FILETYPE_ASCII;
  char path[FILENAME_SIZE];
  const int chosen = choose_weight_file(state, path);
  // The host runs its message loop while the dialog is up: the effect may have been removed
  // (the record freed) or edit mode switched on meanwhile. Only the same record, still out of
  // edit mode, takes the dialog's answer.
  if (get_state(object) != state) return 1;
  if (!load_ascii_enabled(state)) {
    // A refresh run meanwhile showed the kind set for the dialog.
    state->filetype = previous_type;
    return refuse_greyed();
  }
  if (!chosen) {
    state->filetype = FILETYPE_NONE;
    return 1;
  }
  memcpy(state->filename, path, sizeof path);
  if (!load_ascii_weights(state)) return open_failed(state);
  request_refresh();
  return 0;
}

int32_t on_load_lwo(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    fxConDisable(control);
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  request_refresh();
  return 0;
}

int32_t on_refresh_weight(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    enable_if(control, refresh_weight_enabled(state));
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  if (!refresh_weight_enabled(state)) return refuse_greyed();
  switch (state->filetype) {
    case FILETYPE_ASCII:
      if (!load_ascii_weights(state)) return open_failed(state);
      request_refresh();
      return 0;
    case FILETYPE_LWO:
      return 1;
    default:
      return 0;
  }
}

int32_t on_weight_name(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) fxConSetString(control, format_summary_line(state));
  return 0;
}

int32_t on_object(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    enable_if(control, state->editing == 0);
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  H previous = state->mesh_object;
  fxConGetObj(control, &state->mesh_object);
  if (state->mesh_object == previous) return 0;
  edit_end(object, state);
  request_refresh();
  return 0;
}

int32_t on_edit_weightmap(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    fxConSetInt(control, state->editing);
    enable_if(control, state->mesh_object != nullptr && state->w_table != nullptr);
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  fxConGetInt(control, &state->editing);
  // The toggle may be operated while its look is out of date (a scene load resets the mesh
  // without a refresh): edit mode starts only with a mesh and a table, and never twice.
  if (state->editing != 0 && state->mesh_object != nullptr && state->w_table != nullptr) {
    if (state->e_armature == nullptr) edit_begin(object, state);
  } else {
    edit_end(object, state);
  }
  request_refresh();
  return 0;
}

int32_t on_create_weightmap(H control, H object, H /*unused*/, int64_t event) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 1;
  if (event == CON_EVENT_REFRESH) {
    enable_if(control, create_weightmap_enabled(state));
    return 0;
  }
  if (event != CON_EVENT_CHANGED) return 0;
  // An existing table is kept: it may hold weights loaded with the scene or painted. Nor is a
  // table made under the edit arrays.
  if (!create_weightmap_enabled(state) || state->editing != 0) return refuse_greyed();
  fxMeshNumPoints(state->mesh_object, &state->pcount, 0);
  if (state->pcount != 0 && alloc_w_table(state)) {
    for (uint32_t i = 0; i < state->pcount; ++i) state->w_table[i] = 0.0f;
    fxObjectGetName(state->mesh_object, state->weight_name, WEIGHT_NAME_SIZE, 0);
    state->weight_name[WEIGHT_NAME_SIZE - 1] = '\0';
    state->filename[0] = '\0';
    state->filetype = FILETYPE_CREATED;
    state->editing = 0;
  }
  request_refresh();
  return 0;
}
