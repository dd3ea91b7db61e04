// The action events of the edit handles: a pick centres the brush on a point handle; a drag
// changes the radius or the falloff, or paints the weights.
#ifndef TAMREL_EDITOR_DRAG_ACTION_H
#define TAMREL_EDITOR_DRAG_ACTION_H

#include "tamrel/host_api.h"

// MSG_ACTION: 0 when the event was handled or ignored; 1 when the handle's armature leads to no
// record.
int32_t drag_event(H context, H action, int64_t subcode);

#endif
