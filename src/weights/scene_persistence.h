// The weight map in the scene file: the block "TamrelData" of each object carrying the effect.
#ifndef TAMREL_WEIGHTS_SCENE_PERSISTENCE_H
#define TAMREL_WEIGHTS_SCENE_PERSISTENCE_H

#include <stdint.h>

#include "tamrel/host_api.h"

// STATE_SAVE: ends edit mode and writes the block under `scene`. Gives 0.
int32_t save_scene_block(H scene, H object);
// STATE_LOAD: reads the block back, if the scene has one, and resets the edit fields. Gives 0.
int32_t load_scene_block(H scene, H object);

// The key of weight `index` in the block: "v" and the index plus one, in a module buffer that
// the next call reuses.
const char* weight_key(uint32_t index);

#endif
