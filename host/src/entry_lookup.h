// The entry a handle names in one of the host's tables, without a failure when there is none:
// for the host's own look-ups, where a wrong handle is not the plug-in's doing.
#ifndef TAMREL_HOST_ENTRY_LOOKUP_H
#define TAMREL_HOST_ENTRY_LOOKUP_H

#include <cstdint>

#include "host_impl.h"

namespace tamrel_host {

template <class Entries>
typename Entries::value_type* quiet(Entries& entries, Handle h, Kind kind) {
  if (h == nullptr || handle_kind(h) != kind) return nullptr;
  const uint32_t id = handle_id(h);
  if (id == 0 || id > entries.size()) return nullptr;
  return &entries[id - 1];
}

}  // namespace tamrel_host

#endif
