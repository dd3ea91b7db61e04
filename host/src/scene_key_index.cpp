// The key index of a scene block: a plug-in reads its keys back in the order it wrote them, so a
// lookup first tries the value after the one found last, and a flat hash table answers the rest.
#include <cstdint>
#include <functional>
#include <string>

#include "scene_block_index.h"

namespace tamrel_host {

size_t FormatEntry::probe(const std::string& key, uint64_t hash) const {
  const size_t mask = slots.size() - 1;
  const uint64_t tag = hash >> 32;
  for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
    const uint64_t slot = slots[at];
    if (slot == 0) return at;
    if ((slot >> 32) == tag && block.values[static_cast<size_t>((slot & 0xFFFFFFFFu) - 1)].key == key) return at;
  }
}

void FormatEntry::index_new_values() {
  const size_t size = block.values.size();
  if (indexed == size) return;
  if (size * 2 > slots.size()) {
    // Grow to a power of two at least twice the values, and index everything anew.
    size_t capacity = 16;
    while (capacity < size * 2) capacity *= 2;
    slots.assign(capacity, 0);
    first_of_key.clear();
    indexed = 0;
  }
  first_of_key.resize(size);
  for (; indexed < size; ++indexed) {
    const std::string& key = block.values[indexed].key;
    const uint64_t hash = std::hash<std::string>{}(key);
    const size_t at = probe(key, hash);
    first_of_key[indexed] = slots[at] == 0;
    if (slots[at] == 0) slots[at] = (hash >> 32) << 32 | (indexed + 1);
  }
}

void FormatEntry::clear_index() {
  slots.clear();
  slots.shrink_to_fit();
  first_of_key.clear();
  first_of_key.shrink_to_fit();
  indexed = 0;
  cursor = 0;
}

const SceneValue* FormatEntry::find(const std::string& key) {
  index_new_values();
  if (cursor < block.values.size() && first_of_key[cursor] && block.values[cursor].key == key) {
    return &block.values[cursor++];
  }
  if (slots.empty()) return nullptr;
  const uint64_t slot = slots[probe(key, std::hash<std::string>{}(key))];
  if (slot == 0) return nullptr;
  const size_t found = static_cast<size_t>((slot & 0xFFFFFFFFu) - 1);
  cursor = found + 1;
  return &block.values[found];
}

}  // namespace tamrel_host
