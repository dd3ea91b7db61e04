// The record's life through the host's state messages: created with the object's effect,
// destroyed with it, written to and read from the scene.
#ifndef TAMREL_WEIGHTS_STATE_MESSAGES_H
#define TAMREL_WEIGHTS_STATE_MESSAGES_H

#include <stdint.h>

#include "tamrel/host_api.h"

// MSG_STATE: create, destroy, load and save the record.
int32_t state_message(H context, H object, int64_t subcode);

#endif
