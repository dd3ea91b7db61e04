// Reads an ASCII weight table (*.wt) into a record: line 1 the map's name, line 2 the count,
// then one weight per line.
#ifndef TAMREL_WEIGHTS_WEIGHT_TABLE_READER_H
#define TAMREL_WEIGHTS_WEIGHT_TABLE_READER_H

#include "weights/weight_state.h"

// Reads the file named by `filename`: 0 when it cannot be opened, 1 otherwise (also when it
// held fewer values than it declared). Every outcome is reported in a message box.
int load_ascii_weights(WeightState* state);

#endif
