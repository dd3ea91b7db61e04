// The two module callbacks through which every host message reaches its handler.
#ifndef TAMREL_PLUGIN_MESSAGE_DISPATCH_H
#define TAMREL_PLUGIN_MESSAGE_DISPATCH_H

#include "tamrel/host_api.h"

extern "C" {
int32_t TAMREL_CDECL effect_callback(H context, H object, int32_t kind, int64_t subcode);
int32_t TAMREL_CDECL drag_callback(H context, H action, int32_t kind, int64_t subcode);
}

#endif
