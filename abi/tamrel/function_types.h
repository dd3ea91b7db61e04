// The types of the host functions a plug-in calls, one a function, named after the function
// with `_fn` appended. The host hands each out through the lookup; the plug-in calls it through a
// slot of this type.
#ifndef TAMREL_ABI_FUNCTION_TYPES_H
#define TAMREL_ABI_FUNCTION_TYPES_H

#include <stdint.h>

#include "tamrel/handles.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
