#include "scene_store.h"

#include <cstring>
#include <functional>
#include <limits>

namespace tamrel_host {

namespace {
uint32_t bits_of(float number) {
  uint32_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}
}  // namespace

bool StoredBlock::add(std::string_view key, SceneValue::Type type, uint32_t payload, int32_t flags) {
  constexpr size_t kMost = std::numeric_limits<uint32_t>::max();
  if (key.size() > kMost - keys_.size() || values_.size() >= kMost - 1) return false;
  values_.push_back(
      Value{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), payload, flags, type});
  keys_.append(key);
  return true;
}

bool StoredBlock::add_string(std::string_view key, std::string_view text) {
  if (texts_.size() >= std::numeric_limits<uint32_t>::max()) return false;
  texts_.emplace_back(text);
  if (add(key, SceneValue::Type::String, static_cast<uint32_t>(texts_.size() - 1), 0)) return true;
  texts_.pop_back();
  return false;
}

bool StoredBlock::add_int(std::string_view key, int32_t number) {
  return add(key, SceneValue::Type::Int, static_cast<uint32_t>(number), 0);
}

bool StoredBlock::add_float(std::string_view key, float number, int32_t flags) {
  return add(key, SceneValue::Type::Float, bits_of(number), flags);
}

int32_t StoredBlock::int_value(size_t i) const { return static_cast<int32_t>(values_[i].payload); }

float StoredBlock::float_value(size_t i) const {
  float number = 0;
  std::memcpy(&number, &values_[i].payload, sizeof number);
  return number;
}

size_t StoredBlock::probe(std::string_view key, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0 || this->key(slot - 1) == key) return at;
  }
}

void StoredBlock::index_new_values() {
  const size_t size = values_.size();
  if (indexed_ == size) return;
  if (size * 2 > slots_.size()) {
    // Grow to a power of two at least twice the values, and index everything anew.
    size_t capacity = 16;
    while (capacity < size * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    first_of_key_.clear();
    indexed_ = 0;
  }
  first_of_key_.resize(size);
  for (; indexed_ < size; ++indexed_) {
    const std::string_view k = key(indexed_);
    const size_t at = probe(k, std::hash<std::string_view>{}(k));
    first_of_key_[indexed_] = slots_[at] == 0;
    if (slots_[at] == 0) slots_[at] = static_cast<uint32_t>(indexed_ + 1);
  }
}

size_t StoredBlock::find(std::string_view wanted) {
  index_new_values();
  if (cursor_ < values_.size() && first_of_key_[cursor_] && key(cursor_) == wanted) return cursor_++;
  if (slots_.empty()) return npos;
  const uint32_t slot = slots_[probe(wanted, std::hash<std::string_view>{}(wanted))];
  if (slot == 0) return npos;
  cursor_ = slot;
  return slot - 1;
}

SceneBlock StoredBlock::to_block() const {
  SceneBlock block;
  block.name = name_;
  block.values.reserve(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    SceneValue value;
    value.type = type(i);
    value.key = std::string(key(i));
    switch (value.type) {
      case SceneValue::Type::String:
        value.text = text(i);
        break;
      case SceneValue::Type::Int:
        value.int_value = int_value(i);
        break;
      case SceneValue::Type::Float:
        value.float_value = float_value(i);
        value.flags = flags(i);
        break;
    }
    block.values.push_back(std::move(value));
  }
  return block;
}

void StoredBlock::clear() {
  std::string().swap(keys_);
  std::vector<std::string>().swap(texts_);
  std::vector<Value>().swap(values_);
  std::vector<uint32_t>().swap(slots_);
  std::vector<bool>().swap(first_of_key_);
  indexed_ = 0;
  cursor_ = 0;
}

}  // namespace tamrel_host
