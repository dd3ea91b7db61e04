// The exported entry points; the values they set up are in entry_values.h.
#ifndef TAMREL_PLUGIN_PLUGIN_ENTRY_H
#define TAMREL_PLUGIN_PLUGIN_ENTRY_H

#include <stdint.h>

#include "plugin/exports.h"
#include "tamrel/host_api.h"

TAMREL_EXPORT int32_t TAMREL_CDECL messiahAPI(void);
TAMREL_EXPORT int32_t TAMREL_CDECL messiahEntry(char* name_buffer, host_lookup_fn lookup, uint32_t word3,
                                                uint32_t word4);
TAMREL_EXPORT void TAMREL_CDECL messiahExit(void);

#endif
