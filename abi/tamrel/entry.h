// The start-up: the types of the three exports, the interface version, and the words that
// messiahEntry tests and answers.
#ifndef TAMREL_ABI_ENTRY_H
#define TAMREL_ABI_ENTRY_H

#include <stdint.h>

#include "tamrel/handles.h"

#ifdef __cplusplus
extern "C" {
#endif

// messiahAPI: the interface version the plug-in was built against (HOST_API_VERSION). It keeps
// no state and may be called at any time, also before messiahEntry.
typedef int32_t(TAMREL_CDECL* messiah_api_fn)(void);

// messiahEntry, called once before any callback. name_buffer: the host's buffer of at least
// ENTRY_NAME_SIZE bytes, into which the plug-in writes its NUL-terminated name and zero-fills
// the rest; a name is 1 to 255 characters of printable ASCII (0x20 to 0x7E), as a module's. lookup: the host's lookup, kept for as long as the library is loaded. word3, word4:
// tested as below and otherwise not relied on. The answer is one of the ENTRY_ results; after
// ENTRY_WORD4_REFUSED or ENTRY_WORD3_REFUSED the name buffer is as the host left it.
typedef int32_t(TAMREL_CDECL* messiah_entry_fn)(char* name_buffer, host_lookup_fn lookup, uint32_t word3,
                                                uint32_t word4);

// messiahExit, when the host unloads the library: releases nothing (each record goes with its
// object's STATE_DESTROY). From its call on, the plug-in calls no host function: not in it, not
// after it, not from its static destructors as the library unloads.
typedef void(TAMREL_CDECL* messiah_exit_fn)(void);

#ifdef __cplusplus
}  // extern "C"
#endif

// The interface version: the answer of messiahAPI.
#define HOST_API_VERSION INT32_C(0x103000)

// The name buffer messiahEntry is handed holds at least this many bytes; the plug-in writes them all.
#define ENTRY_NAME_SIZE 255

// messiahEntry accepts the fourth word when its low four bits (ENTRY_WORD4_MASK) hold
// ENTRY_WORD4_VALUE, and the third when its bits 20 to 23 (shifted down by ENTRY_WORD3_SHIFT,
// then ENTRY_WORD3_MASK; the field that holds 1 in HOST_API_VERSION) hold at least
// ENTRY_WORD3_MINIMUM. The fourth is tested first.
#define ENTRY_WORD4_MASK UINT32_C(0xF)
#define ENTRY_WORD4_VALUE UINT32_C(2)
#define ENTRY_WORD3_SHIFT 20
#define ENTRY_WORD3_MASK UINT32_C(0xF)
#define ENTRY_WORD3_MINIMUM UINT32_C(1)

// The answers of messiahEntry. After either refusal nothing was done; after
// ENTRY_FUNCTION_MISSING the user has been told which function is missing (unless it is
// fxMessageSend) and no module is registered.
#define ENTRY_INITIALISED INT32_C(0)  // both modules are registered
#define ENTRY_WORD4_REFUSED INT32_C(5)
#define ENTRY_WORD3_REFUSED INT32_C(1)
#define ENTRY_FUNCTION_MISSING INT32_C(4)

#endif
