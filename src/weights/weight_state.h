// The per-object record of the effect: the weight map, where it came from, and the editor's
// working fields. The host keeps a pointer to it as the object's type data.
#ifndef TAMREL_WEIGHTS_WEIGHT_STATE_H
#define TAMREL_WEIGHTS_WEIGHT_STATE_H

#include <stdint.h>

#include "tamrel/host_api.h"

enum : int32_t {
  FILETYPE_NONE = 0,
  FILETYPE_ASCII = 1,
  FILETYPE_LWO = 2,
  FILETYPE_CREATED = 3,
};

constexpr int WEIGHT_NAME_SIZE = 21;
constexpr int FILENAME_SIZE = 260;

struct WeightState {
  float* w_table;                      // pcount weights, or none
  char weight_name[WEIGHT_NAME_SIZE];  // at most 20 characters of text
  char filename[FILENAME_SIZE];        // the weight file last chosen
  int32_t filetype;                    // FILETYPE_*
  uint32_t pcount;                     // entries of w_table
  H mesh_object;                       // the object chosen in the panel
  int32_t editing;                     // 1 while edit mode is on
  H e_armature;                        // the edit armature
  H* e_handle;                         // one edit handle per point
  double* vrtx_value;                  // brush influence per point
  int32_t brushed;                     // 0 while every influence is the 0 that edit mode began with
  uint32_t e_count;                    // entries of e_handle and vrtx_value
  double radius;
  double falloff;      // between 0 and 1
  int32_t brush_mode;  // 0 radius brush, 1 loop walk
  int32_t loop_index;  // slot the loop walk follows
  H radius_handle;
  H falloff_handle;
  H active_handle;  // the point handle picked last
};

// The record the host keeps for `object`, or none.
WeightState* get_state(H object);

// The edit fields as a new record has them (edit mode off, nothing chosen, the brush's
// defaults); the map and its source are left as they are.
void reset_edit_fields(WeightState* state);

// How many points the editor may visit: the entries of both the edit arrays and the table.
uint32_t edit_point_count(const WeightState* state);

// 1 when a zero-filled table of pcount floats is in w_table; 0 for pcount 0 or a failure.
int alloc_w_table(WeightState* state);
// Frees the table if there is one; w_table none and pcount 0 afterwards.
int free_w_table(WeightState* state);

#endif
