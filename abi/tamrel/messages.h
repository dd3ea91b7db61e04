// The numbers that cross the boundary: host function groups, message kinds and their sub-codes,
// control events, module types and options, refresh codes, message box flag words and the
// interface version.
#ifndef TAMREL_ABI_MESSAGES_H
#define TAMREL_ABI_MESSAGES_H

#include <stdint.h>

// ---- Host function groups -------------------------------------------------------------------
enum : uint32_t {
  GROUP_OBJECTS = 0x1,
  GROUP_MESHES = 0x2,
  GROUP_MOTION = 0x4,
  GROUP_INTERFACE = 0x8,
  GROUP_EFFECTS = 0x10,
  GROUP_SHADING = 0x20,
  GROUP_FUNCTIONS = 0x80,
  GROUP_COMMANDS = 0x100,
  GROUP_MESSAGES = 0x200,
  GROUP_FORMATS = 0x400,
  GROUP_DATA = 0x800,
  GROUP_TIME = 0x4000,
  GROUP_MODULES = 0x8000,
  GROUP_ANIMATION = 0x10000,
  GROUP_VARIABLES = 0x20000,
  GROUP_GROUPS = 0x40000,
  GROUP_ARMATURES = 0x80000,
  GROUP_ACTIONS = 0x100000,
  GROUP_WEIGHT_TOOL = 0x200000,
};

// ---- Message kinds and sub-codes ------------------------------------------------------------
enum : int32_t {
  MSG_UPDATE = 10,
  MSG_STATE = 11,
  MSG_WEIGHT_TOOL = 23,
  MSG_ACTION = 26,
  MSG_INTERFACE = 29,
  MSG_ACTION_INIT = 30,
};

constexpr int64_t UPDATE_DISPLAY = 0x200000;
constexpr int64_t STATE_CREATE = 1;
constexpr int64_t STATE_DESTROY = 4;
constexpr int64_t STATE_LOAD = 0x800;
constexpr int64_t STATE_SAVE = 0x1000;
constexpr int64_t WEIGHT_TOOL_FILL = 1;
constexpr int64_t INTERFACE_BUILD = 1;
constexpr int64_t ACTION_DRAG = 0x100;
constexpr int64_t ACTION_SELECT = 0x1000;
constexpr int64_t ACTION_INIT_REQUEST = 0x100;

// Control events handed to the panel's callbacks.
constexpr int64_t CON_EVENT_CHANGED = 0;
constexpr int64_t CON_EVENT_REFRESH = 1;

// Module types and option words passed to fxModuleRegister.
constexpr int32_t MODULE_TYPE_EFFECT = 3;
constexpr int32_t MODULE_TYPE_ACTION = 14;
constexpr int32_t EFFECT_MODULE_OPTIONS = 0x1000;
constexpr int32_t ACTION_MODULE_OPTIONS = 0x100000;

// Interface refresh codes for fxInterfaceUpdate.
constexpr int32_t REFRESH_INTERFACE = 38;
constexpr int32_t REFRESH_DRAG = 63;

// Message box flag words.
constexpr int32_t MSGBOX_INFO = 64;     // 0x40: a notice (initialised, cleared, table read)
constexpr int32_t MSGBOX_ERROR = 256;   // 0x100: a warning the user can act on
constexpr int32_t MSGBOX_DEBUG = 1088;  // 0x440: a failure worded for the developer
constexpr int32_t MSGBOX_FATAL = 1280;  // 0x500: a failure that stops the step (missing function, no memory)

constexpr int32_t HOST_API_VERSION = 0x103000;

// ---- Words the plug-in passes at its call sites ------------------------------------------------
// Entry: the flag of every group, so that every group is requested.
constexpr uint32_t ALL_GROUPS = 0x7FFFFFFF;
// fxModuleAccess: the state messages the effect takes (0x1805).
constexpr int64_t STATE_SUBCODES = STATE_CREATE | STATE_DESTROY | STATE_LOAD | STATE_SAVE;
// fxModuleAccess: every sub-code of a kind.
constexpr int64_t ALL_SUBCODES = -1;

#endif
