// The numbers that cross the boundary: host function groups, message kinds and their sub-codes,
// control events, module types and options, refresh codes and message box flag words. Each has
// the width of the argument it is passed in.
#ifndef TAMREL_ABI_MESSAGES_H
#define TAMREL_ABI_MESSAGES_H

#include <stdint.h>

// ---- Host function groups: the lookup's second argument -------------------------------------
#define GROUP_OBJECTS INT32_C(0x1)
#define GROUP_MESHES INT32_C(0x2)
#define GROUP_MOTION INT32_C(0x4)
#define GROUP_INTERFACE INT32_C(0x8)
#define GROUP_EFFECTS INT32_C(0x10)
#define GROUP_SHADING INT32_C(0x20)
#define GROUP_FUNCTIONS INT32_C(0x80)
#define GROUP_COMMANDS INT32_C(0x100)
#define GROUP_MESSAGES INT32_C(0x200)
#define GROUP_FORMATS INT32_C(0x400)
#define GROUP_DATA INT32_C(0x800)
#define GROUP_TIME INT32_C(0x4000)
#define GROUP_MODULES INT32_C(0x8000)
#define GROUP_ANIMATION INT32_C(0x10000)
#define GROUP_VARIABLES INT32_C(0x20000)
#define GROUP_GROUPS INT32_C(0x40000)
#define GROUP_ARMATURES INT32_C(0x80000)
#define GROUP_ACTIONS INT32_C(0x100000)
#define GROUP_WEIGHT_TOOL INT32_C(0x200000)

// ---- Message kinds: a module callback's third argument ---------------------------------------
#define MSG_UPDATE INT32_C(10)
#define MSG_STATE INT32_C(11)
#define MSG_WEIGHT_TOOL INT32_C(23)
#define MSG_ACTION INT32_C(26)
#define MSG_INTERFACE INT32_C(29)
#define MSG_ACTION_INIT INT32_C(30)

// ---- Sub-codes: a module callback's fourth argument, and the bits of fxModuleAccess's mask -----
#define UPDATE_DISPLAY INT64_C(0x200000)    // MSG_UPDATE: bring the display up to date
#define STATE_CREATE INT64_C(1)             // MSG_STATE: the effect was added to the object
#define STATE_DESTROY INT64_C(4)            // MSG_STATE: the effect is being removed
#define STATE_LOAD INT64_C(0x800)           // MSG_STATE: a scene is being loaded
#define STATE_SAVE INT64_C(0x1000)          // MSG_STATE: the scene is being saved
#define WEIGHT_TOOL_FILL INT64_C(1)         // MSG_WEIGHT_TOOL: hand the weights to the weight tool
#define INTERFACE_BUILD INT64_C(1)          // MSG_INTERFACE: build the control panel
#define ACTION_DRAG INT64_C(0x100)          // MSG_ACTION: the handle is being dragged
#define ACTION_SELECT INT64_C(0x1000)       // MSG_ACTION: the handle was picked
#define ACTION_INIT_REQUEST INT64_C(0x100)  // MSG_ACTION_INIT: answered with fxInitAction
// fxModuleAccess: the mask of every sub-code of a kind, all 64 bits set.
#define ALL_SUBCODES (INT64_C(-1))

// ---- Control events: a control callback's fourth argument ------------------------------------
#define CON_EVENT_CHANGED INT64_C(0)  // the user operated the control
#define CON_EVENT_REFRESH INT64_C(1)  // the host asks the control to bring its look up to date

// ---- Modules: fxModuleRegister's type and option word ----------------------------------------
#define MODULE_TYPE_EFFECT INT32_C(3)
#define MODULE_TYPE_ACTION INT32_C(14)
#define EFFECT_MODULE_OPTIONS INT32_C(0x1000)
#define ACTION_MODULE_OPTIONS INT32_C(0x100000)

// ---- Refresh codes: fxInterfaceUpdate's first argument ---------------------------------------
#define REFRESH_INTERFACE INT32_C(38)  // after a change made from the panel or the editor
#define REFRESH_DRAG INT32_C(63)       // during a drag

// ---- Message box flag words: fxMessageSend's third argument ----------------------------------
// The interface gives the flag words no meaning: how the host shows each is its own matter, and
// one word carries texts of different sorts (0x440 both "Error! File not opened." and the
// warning of a table shorter than it declares). They are named by their bits: 0x40 and 0x100,
// each alone or with 0x400.
#define MSGBOX_0x40 INT32_C(0x40)    // 64
#define MSGBOX_0x100 INT32_C(0x100)  // 256
#define MSGBOX_0x440 INT32_C(0x440)  // 1088: 0x400 | 0x40
#define MSGBOX_0x500 INT32_C(0x500)  // 1280: 0x400 | 0x100

#endif
