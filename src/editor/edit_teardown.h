// Ends edit mode: the edit armature goes with everything on it, and the two edit arrays.
#ifndef TAMREL_EDITOR_EDIT_TEARDOWN_H
#define TAMREL_EDITOR_EDIT_TEARDOWN_H

#include "weights/weight_state.h"

// Gives 1 on every path; also when edit mode is already off, where it clears `editing` and
// asks for a refresh.
int edit_end(H object, WeightState* state);

#endif
