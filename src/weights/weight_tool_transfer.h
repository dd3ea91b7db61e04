// Hands the weights, point by point, to the host's weight tool.
#ifndef TAMREL_WEIGHTS_WEIGHT_TOOL_TRANSFER_H
#define TAMREL_WEIGHTS_WEIGHT_TOOL_TRANSFER_H

#include "tamrel/host_api.h"

// MSG_WEIGHT_TOOL: 0 when the weights were handed over or the sub-code is not 1; 1 when the
// object has none to give.
int32_t apply_to_weight_tool(H context, H object, int64_t subcode);

#endif
