#include "panel/panel_build.h"

#include "panel/panel_callbacks.h"
#include "plugin/host_slots.h"

namespace {
void place_on_tabs(const char* block_name, H block) {
  fxInterfaceBlockSet("Animate", "Animate", block_name, block, 0);
  fxInterfaceBlockSet("Setup", "Setup", block_name, block, 0);
}
}  // namespace

int32_t build_interface(H /*context*/, H /*object*/, int64_t subcode) {
  if (subcode != INTERFACE_BUILD) return 0;

  H import_block = fxCC_Block("Import", 0, 0, 0, 32);
  fxCC_Button("Load from ASCII", on_load_ascii, 1, 0, 150);
  fxCC_Button("Load from LWO", on_load_lwo, 1, 0, 150);
  fxCC_Button("Refresh weight", on_refresh_weight, 1, 0, 150);
  fxCC_String("Weight name", on_weight_name, 1, 0, 300, 8);
  place_on_tabs(nullptr, import_block);

  H edit_block = fxCC_Block("Edit", 0, 0, 0, 32);
  fxCC_ObjectPopup("Obj", on_object, 1, 0, 150, 0, 0, 0, 0x11F900);
  fxCC_BoolButton("Edit weightmap", on_edit_weightmap, 1, 0, 150);
  fxCC_Button("Create weightmap", on_create_weightmap, 1, 0, 150);
  place_on_tabs(nullptr, edit_block);

  place_on_tabs("WeightDraw", nullptr);
  return 0;
}
