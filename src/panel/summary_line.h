// The one-line summary of the weight map that the "Weight name" control shows.
#ifndef TAMREL_PANEL_SUMMARY_LINE_H
#define TAMREL_PANEL_SUMMARY_LINE_H

#include "weights/weight_state.h"

// The kind text of a source kind: "ASCII", "LWO" or "NONE".
const char* filetype_text(int32_t filetype);

// "WEIGHT: %s POINTS: %d FILE: %s" for `state`, in a module-level buffer that stays valid
// until the next call.
const char* format_summary_line(const WeightState* state);

#endif
