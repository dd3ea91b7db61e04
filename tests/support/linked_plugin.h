// The stand-in host with the plug-in linked into the program rather than loaded from the built
// file, as the allocation-failure and host-failure tests and the fuzzers drive it (they replace
// the plug-in's allocator or run it under libFuzzer). Not initialised: each initialises as its
// checks need.
#ifndef TAMREL_TESTS_SUPPORT_LINKED_PLUGIN_H
#define TAMREL_TESTS_SUPPORT_LINKED_PLUGIN_H

#include <string>

#include "plugin/plugin_entry.h"
#include "support/message_boxes.h"
#include "support/weight_record.h"
#include "tamrel_host/host.h"

struct LinkedPlugin {
  LinkedPlugin() { host.use_linked(messiahAPI, messiahEntry, messiahExit); }
  WeightState* state(tamrel_host::Handle object) const { return weight_record(host, object); }
  bool shown(const std::string& text) const { return ::shown(host.messages(), text); }

  tamrel_host::Host host;
};

#endif
