/*
 * Answers the host's version query and its start-up call. messiahEntry checks two words, publishes
 * the name and the lookup, binds the host functions, then registers the effect module and the
 * action module. A failed check or binding returns its own code before any later step runs.
 */
#include "plugin/plugin_entry.h"

#include <string.h>

#include "plugin/entry_values.h"
#include "plugin/host_binder.h"
#include "plugin/host_slots.h"
#include "plugin/message_dispatch.h"
#include "plugin/module_names.h"

namespace {
// Every group is requested: the word holds the flag of each.
constexpr uint32_t kAllGroups = 0x7FFFFFFF;
// The state messages the effect takes (0x1805).
constexpr int64_t kStateSubcodes = STATE_CREATE | STATE_DESTROY | STATE_LOAD | STATE_SAVE;

uint32_t requested_groups = 0;  // the host function groups to bind
}  // namespace

int32_t messiahAPI(void) { return HOST_API_VERSION; }

int32_t messiahEntry(char* name_buffer, host_lookup_fn lookup, uint32_t word3, uint32_t word4) {
  requested_groups = kAllGroups;
  if ((word4 & ENTRY_WORD4_MASK) != ENTRY_WORD4_VALUE) return ENTRY_WORD4_REFUSED;
  if (((word3 >> ENTRY_WORD3_SHIFT) & ENTRY_WORD3_MASK) < ENTRY_WORD3_MINIMUM) return ENTRY_WORD3_REFUSED;

  // Both values must be set before binding: bind_host_api calls host_lookup, and a missing
  // function is reported under plugin_name.
  strncpy(name_buffer, PLUGIN_NAME, ENTRY_NAME_SIZE);  // zero-fills the rest of the 255 bytes
  strcpy(plugin_name, name_buffer);
  host_lookup = lookup;

  if (!bind_host_api(requested_groups)) return ENTRY_FUNCTION_MISSING;

  // The fx calls go through slots that are null until binding fills them, so none may move above
  // it.
  fxModuleDescription(PLUGIN_NAME, 0);
  fxModuleAccess(MSG_STATE, kStateSubcodes, 0);
  fxModuleAccess(MSG_WEIGHT_TOOL, WEIGHT_TOOL_FILL, 0);
  fxModuleAccess(MSG_INTERFACE, INTERFACE_BUILD, 0);
  fxModuleAccess(MSG_UPDATE, UPDATE_DISPLAY, 0);
  fxModuleRegister(MODULE_TYPE_EFFECT, PLUGIN_NAME, effect_callback, EFFECT_MODULE_OPTIONS);

  fxModuleDescription("tamrel drag", 0);
  fxModuleAccess(MSG_ACTION_INIT, ACTION_INIT_REQUEST, 0);
  // The mask is -1, so drag_callback must expect any action sub-code.
  fxModuleAccess(MSG_ACTION, ALL_SUBCODES, 0);
  fxModuleRegister(MODULE_TYPE_ACTION, ACTION_MODULE_NAME, drag_callback, ACTION_MODULE_OPTIONS);
  return ENTRY_INITIALISED;
}

void messiahExit(void) {}
