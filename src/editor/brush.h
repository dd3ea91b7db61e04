// The brush: how strongly a stroke reaches each point around the picked point handle.
#ifndef TAMREL_EDITOR_BRUSH_H
#define TAMREL_EDITOR_BRUSH_H

#include "weights/weight_state.h"

// Fills vrtx_value around `handle` (radius brush, or the loop walk for brush_mode 1) and colours
// `handle` by its influence. Gives 1.
int compute_brush(WeightState* state, H handle);

#endif
