/*
 * Formats one of two messages with snprintf, which cuts the text to `size`; 0 declared and 0 found
 * takes the warning branch.
 */
#include "weights/load_report.h"

#include <stdio.h>

int load_report_text(uint32_t declared, uint32_t found, char* text, int size) {
  const auto room = static_cast<size_t>(size);
  if (found == declared && found != 0) {
    snprintf(text, room, "%d values loaded succesfully.", static_cast<int>(found));
    return 1;
  }
  snprintf(text, room, "WARNING! %d values declared in file, found  %d values", static_cast<int>(declared),
           static_cast<int>(found));
  return 0;
}
