// Builds the control panel: the blocks "Import" and "Edit" on the "Animate" and "Setup" tabs.
#ifndef TAMREL_PANEL_PANEL_BUILD_H
#define TAMREL_PANEL_PANEL_BUILD_H

#include "tamrel/host_api.h"

// Builds a complete new set of blocks and controls for sub-code 1; gives 0 in every case.
int32_t build_interface(H context, H object, int64_t subcode);

#endif
