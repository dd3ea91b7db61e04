/*
 * Builds the Import and Edit blocks, ties their controls to the panel callbacks and sets both
 * blocks on the Animate and Setup tabs.
 */
#include "panel/panel_build.h"

#include "panel/panel_callbacks.h"
#include "plugin/host_slots.h"

namespace {
// Both tabs get the same block, so one set of controls serves both.
void place_on_tabs(const char* block_name, H block) {
  fxInterfaceBlockSet("Animate", "Animate", block_name, block, 0);
  fxInterfaceBlockSet("Setup", "Setup", block_name, block, 0);
}
}  // namespace

int32_t build_interface(H /*context*/, H /*object*/, int64_t subcode) {
  if (subcode != INTERFACE_BUILD) return 0;

  H import_block = fxCC_Block("Import", 0, 0, 0, BLOCK_WORD);
  fxCC_Button("Load from ASCII", on_load_ascii, CONTROL_WORD, 0, CONTROL_WIDTH);
  fxCC_Button("Load from LWO", on_load_lwo, CONTROL_WORD, 0, CONTROL_WIDTH);
  fxCC_Button("Refresh weight", on_refresh_weight, CONTROL_WORD, 0, CONTROL_WIDTH);
  fxCC_String("Weight name", on_weight_name, CONTROL_WORD, 0, STRING_WIDTH, STRING_WORD);
  place_on_tabs(nullptr, import_block);

  // The controls take no block argument, so only the order of calls puts the following ones in
  // Edit rather than Import.
  H edit_block = fxCC_Block("Edit", 0, 0, 0, BLOCK_WORD);
  fxCC_ObjectPopup("Obj", on_object, CONTROL_WORD, 0, CONTROL_WIDTH, 0, 0, 0, OBJECT_POPUP_FILTER);
  fxCC_BoolButton("Edit weightmap", on_edit_weightmap, CONTROL_WORD, 0, CONTROL_WIDTH);
  fxCC_Button("Create weightmap", on_create_weightmap, CONTROL_WORD, 0, CONTROL_WIDTH);
  place_on_tabs(nullptr, edit_block);

  place_on_tabs("WeightDraw", nullptr);
  return 0;
}
