// The host interface: the C types at every point where the plug-in and the host meet.
// The stand-in host and the test hosts include this header too, so both sides agree on
// every width and every calling convention.
#ifndef TAMREL_PLUGIN_HOST_API_H
#define TAMREL_PLUGIN_HOST_API_H

#include <stdint.h>

#if defined(_WIN32)
#define TAMREL_CDECL __cdecl
#else
#define TAMREL_CDECL
#endif

extern "C" {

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

// ---- The 51 host functions the plug-in calls, one type each ----------------------------------
typedef int32_t(TAMREL_CDECL* fxMessageSend_fn)(H handle, const char* title, int32_t flags, const char* text,
                                                const char* fifth);
typedef int32_t(TAMREL_CDECL* fxObjectGetName_fn)(H object, char* buffer, int32_t size, int32_t zero);
typedef void*(TAMREL_CDECL* fxObjectGetTypeData_fn)(H object, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxObjectSetTypeData_fn)(H object, void* data, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxMeshNumPoints_fn)(H object, uint32_t* count, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxMeshPoint_fn)(H object, int32_t index, double* xyz, int32_t one);
typedef int32_t(TAMREL_CDECL* fxMeshPointPolys_fn)(H object, int32_t point, int32_t* polys, int32_t capacity,
                                                   int32_t* count, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxMeshPoly_fn)(H object, int32_t poly, int32_t* points, int32_t capacity, int32_t* count,
                                             int32_t zero, int32_t zero2);
typedef int32_t(TAMREL_CDECL* fxInterfaceUpdate_fn)(int32_t code, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxInterfaceBlockSet_fn)(const char* tab, const char* tab_again, const char* block_name,
                                                      H block, int32_t zero);
typedef H(TAMREL_CDECL* fxCC_Block_fn)(const char* name, int32_t a, int32_t b, int32_t c, int32_t d);
typedef H(TAMREL_CDECL* fxCC_Button_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                        int32_t width);
typedef H(TAMREL_CDECL* fxCC_BoolButton_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                            int32_t width);
typedef H(TAMREL_CDECL* fxCC_String_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                        int32_t width, int32_t e);
typedef H(TAMREL_CDECL* fxCC_ObjectPopup_fn)(const char* label, control_callback_fn callback, int32_t a, int32_t b,
                                             int32_t width, int32_t e, int32_t f, int32_t g, int32_t filter);
typedef int32_t(TAMREL_CDECL* fxConDisable_fn)(H control);
typedef int32_t(TAMREL_CDECL* fxConEnable_fn)(H control);
typedef int32_t(TAMREL_CDECL* fxConGetInt_fn)(H control, int32_t* value);
typedef int32_t(TAMREL_CDECL* fxConGetObj_fn)(H control, H* object);
typedef int32_t(TAMREL_CDECL* fxConSetInt_fn)(H control, int32_t value);
typedef int32_t(TAMREL_CDECL* fxConSetString_fn)(H control, const char* text);
typedef void*(TAMREL_CDECL* fxDataCreate_fn)(H owner, const char* key, int32_t zero, int32_t size);
typedef void*(TAMREL_CDECL* fxDataGet_fn)(H owner, const char* key, int32_t zero);
typedef H(TAMREL_CDECL* fxFormatNew_fn)(H format, const char* name, int32_t zero);
typedef H(TAMREL_CDECL* fxFormatGet_fn)(H format, const char* name);
typedef int32_t(TAMREL_CDECL* fxArgSaveString_fn)(H block, const char* key, const char* text, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxArgSaveInt_fn)(H block, const char* key, int32_t value, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxArgSaveFloat_fn)(H block, const char* key, float value, int32_t flags);
typedef int32_t(TAMREL_CDECL* fxArgLoadString_fn)(H block, const char* key, char* destination, int32_t size);
typedef int32_t(TAMREL_CDECL* fxArgLoadInt_fn)(H block, const char* key, int32_t* destination);
typedef int32_t(TAMREL_CDECL* fxArgLoadFloat_fn)(H block, const char* key, float* destination);
typedef int32_t(TAMREL_CDECL* fxModuleDescription_fn)(const char* text, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxModuleAccess_fn)(int32_t kind, int64_t mask, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxModuleRegister_fn)(int32_t type, const char* name, module_callback_fn callback,
                                                   int32_t options);
typedef H(TAMREL_CDECL* fxArmatureCreate_fn)(const char* name, int32_t flags);
typedef int32_t(TAMREL_CDECL* fxArmatureDelete_fn)(H armature, int32_t zero);
typedef H(TAMREL_CDECL* fxHandleCreate_fn)(const char* name, H armature, H parent, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandleRename_fn)(H handle, const char* name, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandleColorSet_fn)(H handle, const float* rgb, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandlePosSet_fn)(H handle, const double* xyz, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandleOptionsSet_fn)(H handle, int32_t options, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandlePosTypeSet_fn)(H handle, int32_t type, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandleMouseOffset_fn)(H handle, int32_t* x, int32_t* y, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxHandleIconSet_fn)(H handle, int32_t zero, const char* icon, int32_t zero2);
typedef int32_t(TAMREL_CDECL* fxHandleIconActiveSet_fn)(H handle, int32_t zero, const char* icon, int32_t zero2);
typedef H(TAMREL_CDECL* fxHandleArmature_fn)(H handle, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxInitAction_fn)(int32_t value);
typedef H(TAMREL_CDECL* fxActionCreate_fn)(H handle, int32_t a, int32_t b, const char* module, int32_t zero);
typedef H(TAMREL_CDECL* fxActionHandle_fn)(H action, int32_t zero);
typedef int32_t(TAMREL_CDECL* fxWeightToolData_fn)(H* target, int32_t zero, int32_t zero2);
typedef int32_t(TAMREL_CDECL* fxWeightToolValueSet_fn)(int32_t index, float weight, int32_t zero);

}  // extern "C"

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
// OPENFILENAMEA.lStructSize on every build: the structure without the members Windows 2000 added.
constexpr uint32_t OPEN_FILE_STRUCT_SIZE = 76;
#if !defined(_WIN32)
// OPENFILENAMEA.Flags, with the values <commdlg.h> gives them on Windows.
constexpr uint32_t OFN_PATHMUSTEXIST = 0x800;   // the folder of a typed name must exist
constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;  // a typed name must be an existing file
#endif

#endif
