// Handles, the calling convention and the callback types: what both sides of the boundary need
// before any host function.
#ifndef TAMREL_ABI_HANDLES_H
#define TAMREL_ABI_HANDLES_H

#include <stdint.h>

#if defined(_WIN32)
#define TAMREL_CDECL __cdecl
#else
#define TAMREL_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* H;  // opaque host handle: object, armature, handle, action, control, block, format

// ---- Callback types -----------------------------------------------------------------------
typedef void*(TAMREL_CDECL* host_lookup_fn)(const char* name, int32_t group);
typedef int32_t(TAMREL_CDECL* module_callback_fn)(H context, H target, int32_t kind, int64_t subcode);
typedef int32_t(TAMREL_CDECL* control_callback_fn)(H control, H object, H unused, int64_t event);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
