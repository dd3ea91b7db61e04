// The open-file dialog in which the user picks a weight file.
#ifndef TAMREL_WEIGHTS_WEIGHT_FILE_DIALOG_H
#define TAMREL_WEIGHTS_WEIGHT_FILE_DIALOG_H

#include <stddef.h>
#include <stdint.h>

#include "tamrel/open_file_name.h"
#include "weights/weight_state.h"

// Shows the dialog with the filter that the record's `filetype` selects: 1 and the chosen path in
// `path` (FILENAME_SIZE bytes) when the user chose a file, 0 after a report otherwise. The
// record is read before the dialog opens and never after.
int choose_weight_file(const WeightState* state, char* path);

#endif
