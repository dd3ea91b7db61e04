#include "weights/scene_persistence.h"

#include "editor/edit_teardown.h"
#include "plugin/host_slots.h"
#include "weights/decimal_text.h"
#include "weights/weight_state.h"

namespace {
const char kBlockName[] = "TamrelData";
// "v" and the decimal digits of any 32-bit count, with the NUL.
char vertex[16] = "v";
}  // namespace

const char* weight_key(uint32_t index) {
  *write_decimal_u32(index + 1u, vertex + 1) = '\0';
  return vertex;
}

int32_t save_scene_block(H scene, H object) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 0;
  edit_end(object, state);
  H block = fxFormatNew(scene, kBlockName, 0);
  if (block == nullptr) return 1;  // the host made no block: nothing can be written
  fxArgSaveString(block, "weight_name", state->weight_name, 0);
  fxArgSaveInt(block, "pcount", static_cast<int32_t>(state->pcount), 0);
  fxArgSaveString(block, "filename", state->filename, 0);
  fxArgSaveInt(block, "filetype", state->filetype, 0);
  if (state->w_table != nullptr) {
    // A key for every weight, in point order: the digits are counted up. In locals, which no
    // host call can change, unlike the record and the module's buffers.
    DecimalCounter number = {vertex + 1, 0, 0};
    const float* const table = state->w_table;
    const uint32_t weights = state->pcount;
    for (uint32_t i = 0; i < weights; ++i) {
      set_decimal_counter(&number, i + 1u);
      fxArgSaveFloat(block, vertex, table[i], SAVE_FLOAT_FLAGS);
    }
  }
  return 0;
}

int32_t load_scene_block(H scene, H object) {
  WeightState* state = get_state(object);
  if (state == nullptr) return 0;
  // A record still in edit mode gives up its armature before the fields that point to it go.
  if (state->e_armature != nullptr || state->editing != 0) edit_end(object, state);
  free_w_table(state);
  H block = fxFormatGet(scene, kBlockName);
  if (block == nullptr) return 0;

  int32_t count = static_cast<int32_t>(state->pcount);
  fxArgLoadString(block, "weight_name", state->weight_name, WEIGHT_NAME_SIZE);
  fxArgLoadInt(block, "pcount", &count);
  state->pcount = static_cast<uint32_t>(count);
  fxArgLoadString(block, "filename", state->filename, FILENAME_SIZE);
  fxArgLoadInt(block, "filetype", &state->filetype);
  // Whatever a host copies, both texts keep their terminator.
  state->weight_name[WEIGHT_NAME_SIZE - 1] = '\0';
  state->filename[FILENAME_SIZE - 1] = '\0';

  if (alloc_w_table(state)) {
    DecimalCounter number = {vertex + 1, 0, 0};  // as on save
    float* const table = state->w_table;
    const uint32_t weights = state->pcount;
    for (uint32_t i = 0; i < weights; ++i) {
      set_decimal_counter(&number, i + 1u);
      fxArgLoadFloat(block, vertex, &table[i]);
    }
  }

  reset_edit_fields(state);
  return 0;
}
