// The types of the host functions a plug-in calls, one a function, named after the function
// with `_fn` appended. The host hands each out through the lookup; the plug-in calls it through a
// slot of this type.
//
// Each type carries its contract. What holds for all of them:
// - An argument named `zero` (or `zero2`) is always 0; a host must accept it and need not read it.
//   The other fixed words are named in call_arguments.h and messages.h.
// - Texts are NUL-terminated and read during the call; the host keeps its own copy of what it
//   keeps, as the plug-in reuses its buffers. A text argument is never null unless its comment
//   says it may be.
// - Out pointers (`count`, `value`, `xyz`, ...) belong to the caller and are valid for the call
//   only; the host writes them when it has the value and leaves them as they are otherwise.
// - A handle the host gives out stays the host's: the plug-in stores, compares and passes it back
//   and never frees it. A result that is a handle or a pointer is none (null) when the host
//   cannot make or find the thing.
// - An `int32_t` result is 1 or 0 as the host likes (done, not done); the plug-in does not read
//   it.
#ifndef TAMREL_ABI_FUNCTION_TYPES_H
#define TAMREL_ABI_FUNCTION_TYPES_H

#include <stdint.h>

#include "tamrel/handles.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Messages (GROUP_MESSAGES) ------------------------------------------------------------------
// Shows `text` in a message box titled `title`. handle: the object the message is about, or none.
// flags: a MSGBOX_ word. fifth: null or "Error".
typedef int32_t(TAMREL_CDECL* fxMessageSend_fn)(H handle, const char* title, int32_t flags, const char* text,
                                                const char* fifth);

// ---- Objects (GROUP_OBJECTS) --------------------------------------------------------------------
// Writes the object's name into `buffer`, the caller's `size` bytes, cut to size - 1 bytes and
// NUL-terminated.
typedef int32_t(TAMREL_CDECL* fxObjectGetName_fn)(H object, char* buffer, int32_t size, int32_t zero);

// The pointer last stored for the object with fxObjectSetTypeData, or null when none is stored.
typedef void*(TAMREL_CDECL* fxObjectGetTypeData_fn)(H object, int32_t zero);

// Stores `data` with the object in place of what was stored; null clears it. The host keeps the
// pointer only: the memory is the plug-in's, which frees it once it has cleared it.
typedef int32_t(TAMREL_CDECL* fxObjectSetTypeData_fn)(H object, void* data, int32_t zero);

// ---- Meshes (GROUP_MESHES) ----------------------------------------------------------------------
// Writes the number of points of the object's mesh to `count`.
typedef int32_t(TAMREL_CDECL* fxMeshNumPoints_fn)(H object, uint32_t* count, int32_t zero);

// Writes the position of point `index` (from 0) to `xyz`: three doubles x, y, z. one:
// MESH_POINT_WORD. A point the mesh does not have leaves `xyz` as it is.
typedef int32_t(TAMREL_CDECL* fxMeshPoint_fn)(H object, int32_t index, double* xyz, int32_t one);

// Writes the indices of the polygons that use `point` to `polys`, at most `capacity` of them, and
// their number to `count`.
typedef int32_t(TAMREL_CDECL* fxMeshPointPolys_fn)(H object, int32_t point, int32_t* polys, int32_t capacity,
                                                   int32_t* count, int32_t zero);

// Writes the indices of the points of polygon `poly`, in the polygon's order, to `points`, at most
// `capacity` of them, and their number to `count`.
typedef int32_t(TAMREL_CDECL* fxMeshPoly_fn)(H object, int32_t poly, int32_t* points, int32_t capacity, int32_t* count,
                                             int32_t zero, int32_t zero2);

// ---- Interface (GROUP_INTERFACE) ----------------------------------------------------------------
// Asks the host to bring its interface up to date; code: a REFRESH_ code. In the refresh the host
// calls the controls with CON_EVENT_REFRESH and sends the display update (MSG_UPDATE,
// UPDATE_DISPLAY).
typedef int32_t(TAMREL_CDECL* fxInterfaceUpdate_fn)(int32_t code, int32_t zero);

// Shows a control block on the tab named `tab`; tab_again: the same name again. Either `block`, a
// handle from fxCC_Block, or `block_name`, the name of a block the plug-in did not make, is given
// and the other is null. The blocks of a tab follow one another in the order of these calls.
typedef int32_t(TAMREL_CDECL* fxInterfaceBlockSet_fn)(const char* tab, const char* tab_again, const char* block_name,
                                                      H block, int32_t zero);

// Makes a control block called `name` and answers its handle; the controls made next belong to it.
// a, b, c: 0. d: BLOCK_WORD. The plug-in makes a new set of blocks and controls for every build of
// its panel and deletes none.
typedef H(TAMREL_CDECL* fxCC_Block_fn)(const char* name, int32_t a, int32_t b, int32_t c, int32_t d);

// Makes a push button labelled `label` in the block made last and answers its handle. callback:
// called with the button's events, never null. a: CONTROL_WORD. b: 0. width: CONTROL_WIDTH.
typedef H(TAMREL_CDECL* fxCC_Button_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                        int32_t width);

// As fxCC_Button, an on/off button: read with fxConGetInt, set with fxConSetInt.
typedef H(TAMREL_CDECL* fxCC_BoolButton_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                            int32_t width);

// As fxCC_Button, a control that shows a text (set with fxConSetString). width: STRING_WIDTH. e:
// STRING_WORD.
typedef H(TAMREL_CDECL* fxCC_String_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                        int32_t width, int32_t e);

// As fxCC_Button, a popup to choose an object of the scene (read with fxConGetObj). e, f, g: 0.
// filter: OBJECT_POPUP_FILTER.
typedef H(TAMREL_CDECL* fxCC_ObjectPopup_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                             int32_t width, int32_t e, int32_t f, int32_t g, int32_t filter);

// Greys the control, or makes it operable again (fxConEnable). A host may still deliver an event of
// a greyed control.
typedef int32_t(TAMREL_CDECL* fxConDisable_fn)(H control);
typedef int32_t(TAMREL_CDECL* fxConEnable_fn)(H control);

// Writes the state of the on/off button to `value`: 0 off, nonzero on.
typedef int32_t(TAMREL_CDECL* fxConGetInt_fn)(H control, int32_t* value);

// Writes the object chosen in the popup to `object`, none when no object is chosen.
typedef int32_t(TAMREL_CDECL* fxConGetObj_fn)(H control, H* object);

// The on/off button shows `value`: 0 off, nonzero on.
typedef int32_t(TAMREL_CDECL* fxConSetInt_fn)(H control, int32_t value);

// The control shows `text`.
typedef int32_t(TAMREL_CDECL* fxConSetString_fn)(H control, const char* text);

// ---- Keyed data (GROUP_DATA) --------------------------------------------------------------------
// Makes a block of `size` bytes (more than 0) that the armature `owner` carries under `key`, and
// answers it, writable. The block is the host's and goes with the armature (fxArmatureDelete); the
// plug-in writes it and never frees it.
typedef void*(TAMREL_CDECL* fxDataCreate_fn)(H owner, const char* key, int32_t zero, int32_t size);

// The block that `owner` carries under `key` (fxDataCreate), or null.
typedef void*(TAMREL_CDECL* fxDataGet_fn)(H owner, const char* key, int32_t zero);

// ---- Scene data (GROUP_FORMATS) -----------------------------------------------------------------
// Makes a block called `name` under `format`, the scene format of a MSG_STATE with STATE_SAVE, and
// answers its handle for the fxArgSave functions.
typedef H(TAMREL_CDECL* fxFormatNew_fn)(H format, const char* name, int32_t zero);

// The block called `name` under `format`, the scene format of a MSG_STATE with STATE_LOAD, or none
// when the scene holds none.
typedef H(TAMREL_CDECL* fxFormatGet_fn)(H format, const char* name);

// Stores `text` under `key` in `block`. The fxArgSave functions store in the order of their calls.
typedef int32_t(TAMREL_CDECL* fxArgSaveString_fn)(H block, const char* key, const char* text, int32_t zero);

// Stores `value` under `key` in `block`.
typedef int32_t(TAMREL_CDECL* fxArgSaveInt_fn)(H block, const char* key, int32_t value, int32_t zero);

// Stores `value` under `key` in `block`. flags: SAVE_FLOAT_FLAGS.
typedef int32_t(TAMREL_CDECL* fxArgSaveFloat_fn)(H block, const char* key, float value, int32_t flags);

// Copies the text stored under `key` in `block` to `destination`, the caller's `size` bytes, cut to
// size - 1 bytes and NUL-terminated. For a key the block does not hold, what lands in the
// destination is the host's choice (the stand-in host leaves it as it is); the same holds for
// fxArgLoadInt and fxArgLoadFloat.
typedef int32_t(TAMREL_CDECL* fxArgLoadString_fn)(H block, const char* key, char* destination, int32_t size);

// Writes the integer stored under `key` in `block` to `destination`.
typedef int32_t(TAMREL_CDECL* fxArgLoadInt_fn)(H block, const char* key, int32_t* destination);

// Writes the float stored under `key` in `block` to `destination`.
typedef int32_t(TAMREL_CDECL* fxArgLoadFloat_fn)(H block, const char* key, float* destination);

// ---- Modules (GROUP_MODULES) --------------------------------------------------------------------
// The description of the module registered next.
typedef int32_t(TAMREL_CDECL* fxModuleDescription_fn)(const char* text, int32_t zero);

// The module registered next takes the messages of `kind` (a MSG_ kind) whose sub-code is a bit of
// `mask` (ALL_SUBCODES: every sub-code); one call a kind.
typedef int32_t(TAMREL_CDECL* fxModuleAccess_fn)(int32_t kind, int64_t mask, int32_t zero);

// Registers a module of `type` (a MODULE_TYPE_) called `name` with `callback` (never null) and its
// option word (EFFECT_MODULE_OPTIONS or ACTION_MODULE_OPTIONS); the description and access calls
// made since the previous registration belong to it. name: 1 to 255 characters of printable ASCII
// (0x20 to 0x7E), by which the host finds the module.
typedef int32_t(TAMREL_CDECL* fxModuleRegister_fn)(int32_t type, const char* name, module_callback_fn callback,
                                                   int32_t options);

// ---- Armatures and handles (GROUP_ARMATURES) ----------------------------------------------------
// Makes an armature called `name` and answers its handle. flags: EDIT_ARMATURE_FLAGS.
typedef H(TAMREL_CDECL* fxArmatureCreate_fn)(const char* name, int32_t flags);

// Deletes the armature with everything made on it: its handles, their actions and its data blocks.
// Their handles are dead afterwards and the plug-in passes none of them again.
typedef int32_t(TAMREL_CDECL* fxArmatureDelete_fn)(H armature, int32_t zero);

// Makes a handle called `name` on `armature`, under `parent` (the armature itself, or one of its
// handles), and answers it.
typedef H(TAMREL_CDECL* fxHandleCreate_fn)(const char* name, H armature, H parent, int32_t zero);

// Gives the handle the name `name`.
typedef int32_t(TAMREL_CDECL* fxHandleRename_fn)(H handle, const char* name, int32_t zero);

// Draws the handle in `rgb`: three floats red, green, blue, passed unclamped (red goes up to 2);
// how the host draws a component outside 0 to 1 is its own matter.
typedef int32_t(TAMREL_CDECL* fxHandleColorSet_fn)(H handle, const float* rgb, int32_t zero);

// Moves the handle to `xyz`: three doubles, in the scene, or in the interface for a handle of
// position type CONTROL_HANDLE_POS_TYPE.
typedef int32_t(TAMREL_CDECL* fxHandlePosSet_fn)(H handle, const double* xyz, int32_t zero);

// Sets the handle's option word: CONTROL_HANDLE_OPTIONS or POINT_HANDLE_OPTIONS.
typedef int32_t(TAMREL_CDECL* fxHandleOptionsSet_fn)(H handle, int32_t options, int32_t zero);

// Sets the handle's position type: CONTROL_HANDLE_POS_TYPE.
typedef int32_t(TAMREL_CDECL* fxHandlePosTypeSet_fn)(H handle, int32_t type, int32_t zero);

// During a drag of the handle (MSG_ACTION with ACTION_DRAG), writes the event's mouse offsets in
// pixels to `x` and `y`.
typedef int32_t(TAMREL_CDECL* fxHandleMouseOffset_fn)(H handle, int32_t* x, int32_t* y, int32_t zero);

// Sets the handle's icon, or its icon while active (fxHandleIconActiveSet); the plug-in passes "",
// no icon.
typedef int32_t(TAMREL_CDECL* fxHandleIconSet_fn)(H handle, int32_t zero, const char* icon, int32_t zero2);
typedef int32_t(TAMREL_CDECL* fxHandleIconActiveSet_fn)(H handle, int32_t zero, const char* icon, int32_t zero2);

// The armature the handle belongs to.
typedef H(TAMREL_CDECL* fxHandleArmature_fn)(H handle, int32_t zero);

// ---- Actions (GROUP_ACTIONS) --------------------------------------------------------------------
// The answer to MSG_ACTION_INIT with ACTION_INIT_REQUEST. value: INIT_ACTION_VALUE.
typedef int32_t(TAMREL_CDECL* fxInitAction_fn)(int32_t value);

// Attaches an action of the action module called `module` to `handle` and answers the action, which
// the plug-in does not keep; from then on the host sends the handle's events to that module's
// callback as MSG_ACTION with the action as target. a: DRAG_ACTION_A. b: DRAG_ACTION_B.
typedef H(TAMREL_CDECL* fxActionCreate_fn)(H handle, int32_t a, int32_t b, const char* module, int32_t zero);

// The handle the action is attached to.
typedef H(TAMREL_CDECL* fxActionHandle_fn)(H action, int32_t zero);

// ---- Weight tool (GROUP_WEIGHT_TOOL) ------------------------------------------------------------
// During a MSG_WEIGHT_TOOL request, writes the weight tool's target object to `target`.
typedef int32_t(TAMREL_CDECL* fxWeightToolData_fn)(H* target, int32_t zero, int32_t zero2);

// During a MSG_WEIGHT_TOOL request, gives the weight tool `weight` for point `index` of the target.
// What the tool does with an index at or beyond the target's point count is the host's matter.
typedef int32_t(TAMREL_CDECL* fxWeightToolValueSet_fn)(int32_t index, float weight, int32_t zero);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
