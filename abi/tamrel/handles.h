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

// The host calls the plug-in's callbacks on its one thread. A callback may be entered again while
// an earlier one waits in the system's open-file dialog, as the host's message loop goes on.
#ifdef __cplusplus
extern "C" {
#endif

// An opaque host handle: object, armature, handle, action, control, control block, format (a
// scene data block) or the weight tool's target. The host makes and interprets it; the plug-in
// only stores, compares and passes it back. Null is "none".
typedef void* H;

// The host's lookup, handed to messiahEntry: the host function called `name` (NUL-terminated)
// in the group whose flag is `group` (one GROUP_ word), or null when the host has none of that
// name. The answer is cast to the function's `_fn` type before it is called.
typedef void*(TAMREL_CDECL* host_lookup_fn)(const char* name, int32_t group);

// A module's callback, given to fxModuleRegister. context: the message's context handle (for
// MSG_STATE with STATE_LOAD or STATE_SAVE the scene format to read or write; otherwise not to be
// relied on). target: the object that carries an effect module, or the action an action
// module's event happened on. kind: a MSG_ kind. subcode: the kind's 64-bit sub-code. The answer
// is 0 for a message handled or ignored, 1 when it could not act (MSG_WEIGHT_TOOL with no
// weights to give, MSG_ACTION on an armature without its record).
typedef int32_t(TAMREL_CDECL* module_callback_fn)(H context, H target, int32_t kind, int64_t subcode);

// A control's callback, given to the fxCC_ function that makes the control. control: the
// control's own handle. object: the object whose effect the panel shows. unused: not read.
// event: a CON_EVENT_ code; other codes are ignored. The answer is 0 when the event was handled
// or ignored, 1 when the control could not act (the object carries no record, no file chosen).
typedef int32_t(TAMREL_CDECL* control_callback_fn)(H control, H object, H unused, int64_t event);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
