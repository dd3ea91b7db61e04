#include "panel/summary_line.h"

#include <stdio.h>

namespace {
// The fixed words, 20 characters of name, a signed 32-bit count, a kind text of at most 5.
char summary_line[sizeof "WEIGHT:  POINTS:  FILE: " + 20 + 11 + 5];
}  // namespace

const char* filetype_text(int32_t filetype) {
  switch (filetype) {
    case FILETYPE_ASCII:
      return "ASCII";
    case FILETYPE_LWO:
      return "LWO";
    default:
      return "NONE";
  }
}

const char* format_summary_line(const WeightState* state) {
  snprintf(summary_line, sizeof summary_line, "WEIGHT: %s POINTS: %d FILE: %s", state->weight_name,
           static_cast<int>(state->pcount), filetype_text(state->filetype));
  return summary_line;
}
