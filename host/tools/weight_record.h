// What the runner shows of an object's weight record (print-weights, expect-weight). The one
// file of the runner that reads the plug-in's own record.
#ifndef TAMREL_HOST_WEIGHT_RECORD_H
#define TAMREL_HOST_WEIGHT_RECORD_H

#include <cstdint>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

struct WeightRecord {
  std::string name;              // the map's name, as the panel's summary shows it
  uint32_t count = 0;            // the points the map declares
  const float* table = nullptr;  // count weights, or none; valid until the plug-in's next call
};

// The record the plug-in keeps on `object`; false when it keeps none.
bool read_weight_record(const Host& host, Handle object, WeightRecord* record);

}  // namespace tamrel_host

#endif
