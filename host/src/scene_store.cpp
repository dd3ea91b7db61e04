#include "scene_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tamrel_host {

namespace {
uint32_t bits_of(float number) {
  uint32_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

// The order of a run of keys: shorter keys first, then by their bytes ("v9" before "v10").
bool shorter_or_before(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}
}  // namespace

bool StoredBlock::add(std::string_view key, SceneValue::Type type, uint32_t payload, int32_t flags) {
  constexpr size_t kMost = std::numeric_limits<uint32_t>::max();
  if (key.size() > kMost - keys_.size() || values_.size() >= kMost - 1) return false;
  values_.push_back(
      Value{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), payload, flags, type});
  keys_.append(key);
  const size_t last = values_.size() - 1;
  if (last != 0 && !shorter_or_before(this->key(last - 1), this->key(last))) run_start_ = last;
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

namespace {
// FNV-1a, then mixed: the high 32 bits tag the key in the index.
uint32_t tag_of(std::string_view key) {
  uint64_t h = 14695981039346656037ull;
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>((h ^ (h >> 32)) >> 32);
}

uint32_t tag(uint64_t entry) { return static_cast<uint32_t>(entry >> 32); }
size_t index(uint64_t entry) { return static_cast<size_t>(entry & 0xFFFFFFFFu); }

// Sorts tag << 32 | index entries by their tags, in four passes of a byte each: a pass is
// stable, so entries of one tag stay in the order of their values.
void sort_by_tag(std::vector<uint64_t>* entries) {
  std::vector<uint64_t> other(entries->size());
  for (int shift = 32; shift < 64; shift += 8) {
    size_t start[257] = {};
    for (uint64_t e : *entries) ++start[((e >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (uint64_t e : *entries) other[start[(e >> shift) & 0xFF]++] = e;
    entries->swap(other);
  }
}
}  // namespace

void StoredBlock::index_values() {
  if (indexed_ == values_.size()) return;
  by_tag_.resize(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) by_tag_[i] = uint64_t{tag_of(key(i))} << 32 | i;
  sort_by_tag(&by_tag_);
  // A value is the first of its key unless an earlier one of its tag has its key.
  later_of_key_.clear();
  for (size_t run = 0; run < by_tag_.size();) {
    size_t end = run + 1;
    while (end < by_tag_.size() && tag(by_tag_[end]) == tag(by_tag_[run])) ++end;
    for (size_t i = run + 1; i < end; ++i) {
      for (size_t j = run; j < i; ++j) {
        if (key(index(by_tag_[j])) == key(index(by_tag_[i]))) {
          later_of_key_.push_back(static_cast<uint32_t>(index(by_tag_[i])));
          break;
        }
      }
    }
    run = end;
  }
  std::sort(later_of_key_.begin(), later_of_key_.end());
  indexed_ = values_.size();
}

bool StoredBlock::first_of_key(size_t i) const {
  return later_of_key_.empty() || !std::binary_search(later_of_key_.begin(), later_of_key_.end(), i);
}

bool StoredBlock::first_of_key_in_run(size_t i) const {
  if (run_start_ > kShortHead) return false;
  for (size_t j = 0; j < std::min(i, run_start_); ++j) {
    if (key(j) == key(i)) return false;
  }
  return true;
}

size_t StoredBlock::find(std::string_view key) {
  if (cursor_ < values_.size() && this->key(cursor_) == key) {
    // The keys of the last run differ from each other: only the few before it are compared, and
    // the index is made for the other values.
    if (first_of_key_in_run(cursor_)) return cursor_++;
    index_values();
    if (first_of_key(cursor_)) return cursor_++;
  }
  index_values();
  const uint64_t t = tag_of(key);
  auto at = std::lower_bound(by_tag_.begin(), by_tag_.end(), t << 32);
  for (; at != by_tag_.end() && tag(*at) == t; ++at) {
    if (this->key(index(*at)) == key) {
      cursor_ = index(*at) + 1;
      return index(*at);
    }
  }
  return npos;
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
  std::vector<uint64_t>().swap(by_tag_);
  std::vector<uint32_t>().swap(later_of_key_);
  indexed_ = 0;
  cursor_ = 0;
  run_start_ = 0;
}

}  // namespace tamrel_host
