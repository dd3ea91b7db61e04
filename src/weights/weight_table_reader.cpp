#include "weights/weight_table_reader.h"

#include <string.h>

#include "plugin/host_slots.h"
#include "weights/load_report.h"
#include "weights/table_lines.h"

namespace {
char report_text[LOAD_REPORT_SIZE];
TableLineReader reader;  // one table is read at a time; its buffer is too large for the stack
}  // namespace

int load_ascii_weights(WeightState* state) {
  char tempdata[TABLE_LINE_CHARS + 1];
  memset(tempdata, 0, sizeof tempdata);
  int cut = 0;

  // The file is opened before anything is released: a table that cannot be read again (moved,
  // deleted, not a file) leaves the weights the user has.
  if (!open_table_lines(&reader, state->filename)) {
    fxMessageSend(nullptr, "Error", MSGBOX_0x440, "Error! File not opened.", "Error");
    return 0;
  }
  free_w_table(state);

  if (next_table_line(&reader, tempdata, &cut)) memcpy(state->weight_name, tempdata, sizeof tempdata);
  int32_t count = 0;
  read_table_count(&reader, &count, nullptr);
  state->pcount = static_cast<uint32_t>(count);

  uint32_t values_read = 0;
  if (state->pcount != 0 && alloc_w_table(state))
    values_read = read_table_values(&reader, state->w_table, state->pcount);
  close_table_lines(&reader);

  if (load_report_text(state->pcount, values_read, report_text, sizeof report_text)) {
    fxMessageSend(nullptr, "Tamrel.mp", MSGBOX_0x40, report_text, nullptr);
  } else {
    fxMessageSend(nullptr, "Error", MSGBOX_0x440, report_text, "Error");
  }
  return 1;
}
