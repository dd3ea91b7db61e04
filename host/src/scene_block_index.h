// A block of a saved or loaded scene with the index of its keys.
#ifndef TAMREL_HOST_SCENE_BLOCK_INDEX_H
#define TAMREL_HOST_SCENE_BLOCK_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_host {

// One block of a scene (fxFormatNew), with an index of its keys built on first load.
// A scene block with its key index. A plug-in reads its keys back in the order it wrote them, so
// a lookup first tries the value after the one found last; the hash index, a flat table, answers
// the others and tells which values are the first of their key.
struct FormatEntry {
  SceneBlock block;
  std::vector<uint64_t> slots;     // open addressing: hash tag << 32 | value index + 1; 0 is empty
  std::vector<bool> first_of_key;  // per indexed value: no earlier value has its key
  size_t indexed = 0;              // values already in the index
  size_t cursor = 0;               // the value after the one found last
  bool alive = true;
  const SceneValue* find(const std::string& key);
  void clear_index();

 private:
  void index_new_values();
  size_t probe(const std::string& key, uint64_t hash) const;  // the slot of key, or its empty slot
};

}  // namespace tamrel_host

#endif
