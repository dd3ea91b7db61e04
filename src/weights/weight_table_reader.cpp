#include "weights/weight_table_reader.h"

#include <stdio.h>
#include <string.h>

#include "plugin/host_slots.h"
#include "weights/decimal_text.h"
#include "weights/table_lines.h"

namespace {
char report_text[96];
TableLineReader reader;  // one table is read at a time; its buffer is too large for the stack
}  // namespace

int load_ascii_weights(WeightState* state) {
  char tempdata[TABLE_LINE_CHARS + 1];
  memset(tempdata, 0, sizeof tempdata);
  int cut = 0;

  // The file is opened before anything is released: a table that cannot be read again (moved,
  // deleted, not a file) leaves the weights the user has.
  if (!open_table_lines(&reader, state->filename)) {
    fxMessageSend(nullptr, "Error", MSGBOX_DEBUG, "Error! File not opened.", "Error");
    return 0;
  }
  free_w_table(state);

  if (next_table_line(&reader, tempdata, &cut)) memcpy(state->weight_name, tempdata, sizeof tempdata);
  tempdata[0] = '\0';
  next_table_line(&reader, tempdata, &cut);
  state->pcount = static_cast<uint32_t>(parse_decimal_int(tempdata));

  uint32_t values_read = 0;
  if (state->pcount != 0 && alloc_w_table(state))
    values_read = read_table_values(&reader, state->w_table, state->pcount);
  close_table_lines(&reader);

  if (values_read == state->pcount && values_read != 0) {
    snprintf(report_text, sizeof report_text, "%d values loaded succesfully.", static_cast<int>(values_read));
    fxMessageSend(nullptr, "Tamrel.mp", MSGBOX_INFO, report_text, nullptr);
  } else {
    snprintf(report_text, sizeof report_text, "WARNING! %d values declared in file, found  %d values",
             static_cast<int>(state->pcount), static_cast<int>(values_read));
    fxMessageSend(nullptr, "Error", MSGBOX_DEBUG, report_text, "Error");
  }
  return 1;
}
