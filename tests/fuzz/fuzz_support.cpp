/*
 * Starts the plug-in in a fresh host and checks, object by object, that its weight records agree
 * with the host's own view of armatures and handles. The first mismatch ends the run through
 * require, with the step named by `after` in the message.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace tamrel_fuzz {

using tamrel_host::Handle;

// The LinkedPlugin base is built before this body, so host is ready; a nonzero result aborts.
World::World() { require(host.initialise() == 0, "initialise"); }

namespace {
// Reads the last entry: under AddressSanitizer an array shorter than `count` stops the run.
template <typename T>
void touch_last(const T* array, uint32_t count) {
  // With a count of 0, count - 1 would wrap to 4294967295.
  if (count == 0) return;
  // volatile keeps the compiler from dropping a read whose value is unused.
  volatile T last = array[count - 1];
  (void)last;
}
}  // namespace

void check_invariants(const World& world, const char* after) {
  const std::string where = std::string(" after ") + after;
  const tamrel_host::Host& host = world.host;
  for (const std::string& failure : host.failures()) require(false, "host strictness failure" + where + ": " + failure);

  size_t editing_records = 0;
  for (Handle object : host.objects()) {
    const WeightState* s = world.state(object);
    if (s == nullptr) continue;
    if (s->w_table != nullptr) touch_last(s->w_table, s->pcount);
    require(s->radius >= 0, "radius below 0" + where);
    // A NaN fails both comparisons, so it is refused too.
    require(s->falloff >= 0 && s->falloff <= 1, "falloff out of range" + where);
    const Handle armature = host.edit_armature_of(object);
    if (s->e_armature == nullptr) {
      require(s->e_handle == nullptr && s->vrtx_value == nullptr, "edit arrays outside edit mode" + where);
      require(armature == nullptr, "an edit armature that the record does not own" + where);
      continue;
    }
    ++editing_records;
    require(armature == s->e_armature, "the record's armature is not the live one for its object" + where);
    require(s->editing == 1, "edit armature without edit mode" + where);
    require(s->e_handle != nullptr && s->vrtx_value != nullptr, "edit mode without its arrays" + where);
    touch_last(s->vrtx_value, s->pcount);
    const tamrel_host::ArmatureRecord* record = host.armature(armature);
    require(record != nullptr && record->handles.size() == s->pcount + 2u,
            "armature without pcount + 2 handles" + where);
    // Reads every e_handle entry, so that array needs no touch_last.
    for (uint32_t i = 0; i < s->pcount; ++i) {
      const std::optional<tamrel_host::HandleRecord> h = host.handle(s->e_handle[i]);
      require(h && h->armature == armature, "point handle not alive on the armature" + where);
      require(s->vrtx_value[i] >= 0 && s->vrtx_value[i] <= 1, "influence out of range" + where);
    }
  }
  // Catches leftovers the loop cannot see: two records in edit mode with three live armatures
  // fails here.
  require(host.armatures().size() == editing_records, "live armatures that no record owns" + where);
}

}  // namespace tamrel_fuzz
