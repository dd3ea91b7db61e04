// The callbacks of the panel's seven controls. The host calls each with the control, the object
// whose state the panel shows, an unused value and the event: CON_EVENT_CHANGED when the user
// operates the control, CON_EVENT_REFRESH when the host brings its look up to date.
#ifndef TAMREL_PANEL_PANEL_CALLBACKS_H
#define TAMREL_PANEL_PANEL_CALLBACKS_H

#include "tamrel/host_api.h"

extern "C" {
int32_t TAMREL_CDECL on_load_ascii(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_load_lwo(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_refresh_weight(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_weight_name(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_object(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_edit_weightmap(H control, H object, H unused, int64_t event);
int32_t TAMREL_CDECL on_create_weightmap(H control, H object, H unused, int64_t event);
}

#endif
