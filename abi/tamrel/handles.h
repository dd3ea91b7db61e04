// Handles, the calling convention, the callback types and the types of the three exports: what
// both sides of the boundary need before any host function.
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

// ---- Exports ------------------------------------------------------------------------------
typedef int32_t(TAMREL_CDECL* messiah_api_fn)(void);
typedef int32_t(TAMREL_CDECL* messiah_entry_fn)(char* name_buffer, host_lookup_fn lookup, uint32_t word3,
                                                uint32_t word4);
typedef void(TAMREL_CDECL* messiah_exit_fn)(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
