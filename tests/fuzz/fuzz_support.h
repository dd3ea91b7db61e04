// What the fuzzers share: reading the input as a series of choices, the plug-in linked into a
// fresh stand-in host, and the checks of the records' invariants that run after every step.
#ifndef TAMREL_FUZZ_FUZZ_SUPPORT_H
#define TAMREL_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_choices.h"
#include "support/linked_plugin.h"
#include "support/scratch_path.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"

namespace tamrel_fuzz {

// The stand-in host with the plug-in linked in and initialised.
struct World : LinkedPlugin {
  World();
};

// For every object with a record: a weight table of pcount floats or none; the edit arrays
// exactly while the record owns a live edit armature, each with pcount entries, every point
// handle alive on that armature; one armature per record in edit mode; brush settings in range;
// and no strictness failure recorded by the host.
void check_invariants(const World& world, const char* after);

}  // namespace tamrel_fuzz

#endif
