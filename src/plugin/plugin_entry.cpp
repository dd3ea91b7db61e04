#include "plugin/plugin_entry.h"

#include <string.h>

#include "plugin/host_binder.h"
#include "plugin/host_slots.h"
#include "plugin/message_dispatch.h"

char plugin_name[256] = {0};
host_lookup_fn host_lookup = nullptr;
uint32_t requested_groups = 0;

namespace {
const char kPluginName[] = "Tamrel";
constexpr size_t kNameBufferLength = 255;
}  // namespace

int32_t messiahAPI(void) { return HOST_API_VERSION; }

int32_t messiahEntry(char* name_buffer, host_lookup_fn lookup, uint32_t word3, uint32_t word4) {
  requested_groups = 0x7FFFFFFF;
  if ((word4 & 0xF) != 2) return 5;
  if (((word3 >> 20) & 0xF) < 1) return 1;

  strncpy(name_buffer, kPluginName, kNameBufferLength);  // zero-fills the rest of the 255 bytes
  strcpy(plugin_name, name_buffer);
  host_lookup = lookup;

  if (!bind_host_api(requested_groups)) return 4;

  fxModuleDescription("Tamrel", 0);
  fxModuleAccess(MSG_STATE, 0x1805, 0);
  fxModuleAccess(MSG_WEIGHT_TOOL, 1, 0);
  fxModuleAccess(MSG_INTERFACE, 1, 0);
  fxModuleAccess(MSG_UPDATE, 0x200000, 0);
  fxModuleRegister(MODULE_TYPE_EFFECT, "Tamrel", effect_callback, EFFECT_MODULE_OPTIONS);

  fxModuleDescription("tamrel drag", 0);
  fxModuleAccess(MSG_ACTION_INIT, 0x100, 0);
  fxModuleAccess(MSG_ACTION, -1, 0);
  fxModuleRegister(MODULE_TYPE_ACTION, "tamreldrag", drag_callback, ACTION_MODULE_OPTIONS);
  return 0;
}

void messiahExit(void) {}
