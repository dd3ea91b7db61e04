// Shows the weight map on the edit handles: each handle on its mesh point, coloured by the brush
// influence where there is one and by its weight as a grey level elsewhere.
#ifndef TAMREL_EDITOR_WEIGHT_DISPLAY_H
#define TAMREL_EDITOR_WEIGHT_DISPLAY_H

#include "weights/weight_state.h"

// MSG_UPDATE with 0x200000: colours and places every point handle. Gives 0.
int32_t update_display(H context, H object, int64_t subcode);

// One channel of the influence ramp: red 2v, green 0, blue (and any other channel) 1 - v.
float weight_color(float value, int channel);

// Moves point handle `index` to its mesh point. Gives 1.
int place_handle(WeightState* state, uint32_t index);

#endif
