/* The host functions a plug-in calls, listed once, in the order a plug-in binds them: X(name,
 * group) for each, the name the lookup is asked for and the group it is asked with (the GROUP_
 * constants of messages.h). Every other list of them is made from this one or checked against it
 * when it is compiled: the `name_fn` types of function_types.h, the plug-in's binding table, the
 * stand-in host's registration and the benchmarks' null host.
 *
 * Use: #define X(name, group) ..., then TAMREL_CALLED_HOST_FUNCTIONS(X), then #undef X. */
#ifndef TAMREL_ABI_HOST_FUNCTION_LIST_H
#define TAMREL_ABI_HOST_FUNCTION_LIST_H

#include "tamrel/messages.h"

/* clang-format off */
#define TAMREL_CALLED_HOST_FUNCTIONS(X) \
  X(fxMessageSend, GROUP_MESSAGES) \
  X(fxObjectGetName, GROUP_OBJECTS) \
  X(fxObjectGetTypeData, GROUP_OBJECTS) \
  X(fxObjectSetTypeData, GROUP_OBJECTS) \
  X(fxMeshNumPoints, GROUP_MESHES) \
  X(fxMeshPoly, GROUP_MESHES) \
  X(fxMeshPoint, GROUP_MESHES) \
  X(fxMeshPointPolys, GROUP_MESHES) \
  X(fxInterfaceUpdate, GROUP_INTERFACE) \
  X(fxInterfaceBlockSet, GROUP_INTERFACE) \
  X(fxCC_Block, GROUP_INTERFACE) \
  X(fxCC_Button, GROUP_INTERFACE) \
  X(fxCC_BoolButton, GROUP_INTERFACE) \
  X(fxCC_String, GROUP_INTERFACE) \
  X(fxCC_ObjectPopup, GROUP_INTERFACE) \
  X(fxConDisable, GROUP_INTERFACE) \
  X(fxConEnable, GROUP_INTERFACE) \
  X(fxConGetInt, GROUP_INTERFACE) \
  X(fxConGetObj, GROUP_INTERFACE) \
  X(fxConSetInt, GROUP_INTERFACE) \
  X(fxConSetString, GROUP_INTERFACE) \
  X(fxDataCreate, GROUP_DATA) \
  X(fxDataGet, GROUP_DATA) \
  X(fxFormatNew, GROUP_FORMATS) \
  X(fxFormatGet, GROUP_FORMATS) \
  X(fxArgLoadInt, GROUP_FORMATS) \
  X(fxArgLoadFloat, GROUP_FORMATS) \
  X(fxArgLoadString, GROUP_FORMATS) \
  X(fxArgSaveInt, GROUP_FORMATS) \
  X(fxArgSaveFloat, GROUP_FORMATS) \
  X(fxArgSaveString, GROUP_FORMATS) \
  X(fxModuleDescription, GROUP_MODULES) \
  X(fxModuleAccess, GROUP_MODULES) \
  X(fxModuleRegister, GROUP_MODULES) \
  X(fxArmatureCreate, GROUP_ARMATURES) \
  X(fxArmatureDelete, GROUP_ARMATURES) \
  X(fxHandleCreate, GROUP_ARMATURES) \
  X(fxHandleRename, GROUP_ARMATURES) \
  X(fxHandleColorSet, GROUP_ARMATURES) \
  X(fxHandlePosSet, GROUP_ARMATURES) \
  X(fxHandleOptionsSet, GROUP_ARMATURES) \
  X(fxHandlePosTypeSet, GROUP_ARMATURES) \
  X(fxHandleMouseOffset, GROUP_ARMATURES) \
  X(fxHandleIconSet, GROUP_ARMATURES) \
  X(fxHandleIconActiveSet, GROUP_ARMATURES) \
  X(fxHandleArmature, GROUP_ARMATURES) \
  X(fxInitAction, GROUP_ACTIONS) \
  X(fxActionCreate, GROUP_ACTIONS) \
  X(fxActionHandle, GROUP_ACTIONS) \
  X(fxWeightToolData, GROUP_WEIGHT_TOOL) \
  X(fxWeightToolValueSet, GROUP_WEIGHT_TOOL)
/* clang-format on */

#endif
