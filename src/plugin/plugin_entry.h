// The exported entry points and the values they set up.
#ifndef TAMREL_PLUGIN_PLUGIN_ENTRY_H
#define TAMREL_PLUGIN_PLUGIN_ENTRY_H

#include <stdint.h>

#include "plugin/exports.h"
#include "tamrel/host_api.h"

extern char plugin_name[256];       // the plug-in's name as handed to the host
extern host_lookup_fn host_lookup;  // the host's lookup of functions by name

TAMREL_EXPORT int32_t TAMREL_CDECL messiahAPI(void);
TAMREL_EXPORT int32_t TAMREL_CDECL messiahEntry(char* name_buffer, host_lookup_fn lookup, uint32_t word3,
                                                uint32_t word4);
TAMREL_EXPORT void TAMREL_CDECL messiahExit(void);

#endif
