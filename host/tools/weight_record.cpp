// The plug-in's record, read through the type data the host keeps for the object.
#include "weight_record.h"

#include <cstring>

#include "weights/weight_state.h"

namespace tamrel_host {

bool read_weight_record(const Host& host, Handle object, WeightRecord* record) {
  const auto* state = static_cast<const WeightState*>(host.type_data(object));
  if (state == nullptr) return false;
  record->name.assign(state->weight_name, strnlen(state->weight_name, sizeof state->weight_name));
  record->count = state->pcount;
  record->table = state->w_table;
  return true;
}

}  // namespace tamrel_host
