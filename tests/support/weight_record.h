// The plug-in's record of an object, as the host keeps it for the object.
#ifndef TAMREL_TESTS_SUPPORT_WEIGHT_RECORD_H
#define TAMREL_TESTS_SUPPORT_WEIGHT_RECORD_H

#include "tamrel_host/host.h"
#include "weights/weight_state.h"

// The record stored with `object`, or none.
inline WeightState* weight_record(const tamrel_host::Host& host, tamrel_host::Handle object) {
  return static_cast<WeightState*>(host.type_data(object));
}

#endif
