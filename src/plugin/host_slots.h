// The slots of the host functions the plug-in calls: one pointer each, filled by bind_host_api
// at start-up and never cleared. Every host call of the plug-in goes through one of these.
#ifndef TAMREL_PLUGIN_HOST_SLOTS_H
#define TAMREL_PLUGIN_HOST_SLOTS_H

#include "tamrel/host_api.h"

#define HOST_CALLED(group, name) extern name##_fn name;
#define HOST_UNUSED(group, name)
#include "plugin/binding_table.inc"
#undef HOST_CALLED
#undef HOST_UNUSED

#endif
