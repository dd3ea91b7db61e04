// The fixed words the plug-in passes in its host calls, by the function that takes them. The
// interface fixes the values and the argument each goes in; what the host makes of a word is its
// own matter unless a comment says more. Arguments the interface marks as zero are passed as 0
// and have no name.
#ifndef TAMREL_ABI_CALL_ARGUMENTS_H
#define TAMREL_ABI_CALL_ARGUMENTS_H

#include <stdint.h>

// ---- Control panel -----------------------------------------------------------------------
// fxCC_Block(name, 0, 0, 0, BLOCK_WORD).
#define BLOCK_WORD INT32_C(32)
// The word after the callback of every fxCC_ control; the word after it is 0.
#define CONTROL_WORD INT32_C(1)
// The width of a button, an on/off button and an object popup.
#define CONTROL_WIDTH INT32_C(150)
// fxCC_String: its width, and the word after the width.
#define STRING_WIDTH INT32_C(300)
#define STRING_WORD INT32_C(8)
// fxCC_ObjectPopup: the filter word, its last argument; the three words before it are 0.
#define OBJECT_POPUP_FILTER INT32_C(0x11F900)

// ---- Edit armature and its handles -------------------------------------------------------
// fxArmatureCreate: the flag word of an edit armature.
#define EDIT_ARMATURE_FLAGS INT32_C(0x300000)
// fxHandlePosTypeSet: the position type of a control handle (the radius and falloff handles),
// whose position is a place in the interface rather than in the scene (the stand-in host draws it
// in pixels from the top left of the view).
#define CONTROL_HANDLE_POS_TYPE INT32_C(1)
// fxHandleOptionsSet: the option word of a control handle, and of a point handle.
#define CONTROL_HANDLE_OPTIONS INT32_C(0x40)
#define POINT_HANDLE_OPTIONS INT32_C(0x2000)
// fxActionCreate(handle, DRAG_ACTION_A, DRAG_ACTION_B, module, 0): the two words of a drag
// action on an edit handle.
#define DRAG_ACTION_A INT32_C(2)
#define DRAG_ACTION_B INT32_C(1)

// ---- Meshes ------------------------------------------------------------------------------
// fxMeshPoint's last word. The display places the handles and the brush measures distances with
// the same word, so that the brush measures between the positions where the handles are shown.
#define MESH_POINT_WORD INT32_C(1)

// ---- Actions -----------------------------------------------------------------------------
// fxInitAction's argument, the answer to MSG_ACTION_INIT with ACTION_INIT_REQUEST.
#define INIT_ACTION_VALUE INT32_C(1)

// ---- Scene data --------------------------------------------------------------------------
// fxArgSaveFloat: the flag word every weight is saved with.
#define SAVE_FLOAT_FLAGS INT32_C(0x10000000)

#endif
