// The values the entry point sets up for the rest of the plug-in: its name, the title of its
// failure reports, and the host's lookup, which the binder resolves the host functions with.
#ifndef TAMREL_PLUGIN_ENTRY_VALUES_H
#define TAMREL_PLUGIN_ENTRY_VALUES_H

#include "tamrel/host_api.h"

extern char plugin_name[256];       // the plug-in's name as handed to the host
extern host_lookup_fn host_lookup;  // the host's lookup of functions by name

#endif
