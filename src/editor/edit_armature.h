// Edit mode: an armature with one handle per mesh point plus the radius and falloff handles,
// each carrying a drag action of the module "tamreldrag".
#ifndef TAMREL_EDITOR_EDIT_ARMATURE_H
#define TAMREL_EDITOR_EDIT_ARMATURE_H

#include <stdint.h>

#include "weights/weight_state.h"

// The key of the armature's data block that holds the object carrying the effect.
extern const char edit_data_key[];

// The name of the handle of point `index`: "MT_edit_handle_" and the index as a signed decimal,
// in a module buffer that the next call reuses.
const char* point_handle_name(uint32_t index);

// Builds the edit armature for `state`, the record of `object`. Gives 1 on every path; a
// failure is undone and reported.
int edit_begin(H object, WeightState* state);

#endif
