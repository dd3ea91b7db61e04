// One block of a scene (fxFormatNew) as the host keeps it: its values in the order written, held
// compactly (every key in one run of characters, 20 bytes a value besides), with the key index
// its loads use.
#ifndef TAMREL_HOST_SCENE_STORE_H
#define TAMREL_HOST_SCENE_STORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_host {

class StoredBlock {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  StoredBlock() = default;
  explicit StoredBlock(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Each false when the block cannot take another value (its keys would pass 4 GiB).
  bool add_string(std::string_view key, std::string_view text);
  bool add_int(std::string_view key, int32_t number);
  bool add_float(std::string_view key, float number, int32_t flags);

  void reserve(size_t values) { values_.reserve(values); }
  size_t size() const { return values_.size(); }
  SceneValue::Type type(size_t i) const { return values_[i].type; }
  std::string_view key(size_t i) const {
    return std::string_view(keys_).substr(values_[i].key_at, values_[i].key_size);
  }
  const std::string& text(size_t i) const { return texts_[values_[i].payload]; }  // a string value's
  int32_t int_value(size_t i) const;
  float float_value(size_t i) const;
  int32_t flags(size_t i) const { return values_[i].flags; }

  // The first value under `key`, or npos. A plug-in reads its keys back in the order it wrote
  // them, so a look-up first tries the value after the one found last: in a run of keys each
  // after the one before (v1, v2, ..., v10, ...: shorter first, then by their bytes) it is the
  // first of its key unless one of the few values before the run has its key. An index sorted
  // by a hash of the keys answers the others; it is made at the first look-up that needs it
  // after values came, in a few passes over the values.
  size_t find(std::string_view key);

  SceneBlock to_block() const;  // written out, for tests and tools
  void clear();                 // forgets the values and the index

 private:
  struct Value {
    uint32_t key_at;  // in keys_
    uint32_t key_size;
    uint32_t payload;  // the int's or the float's bits, or the index of the text
    int32_t flags;
    SceneValue::Type type;
  };
  bool add(std::string_view key, SceneValue::Type type, uint32_t payload, int32_t flags);
  void index_values();  // anew, when values came since the last look-up
  bool first_of_key(size_t i) const;
  // Whether value i is known to be the first of its key without the index: when only a few
  // values come before the last run of keys each after the one before, none of those before i
  // has its key (those of the run before i are all before it in the run's order).
  bool first_of_key_in_run(size_t i) const;
  static constexpr size_t kShortHead = 16;

  std::string name_;
  std::string keys_;
  std::vector<std::string> texts_;
  std::vector<Value> values_;
  // The index: tag << 32 | value index, sorted by tag (values of one tag in their order), and
  // the values whose key an earlier value has, in order.
  std::vector<uint64_t> by_tag_;
  std::vector<uint32_t> later_of_key_;
  size_t indexed_ = 0;    // values in the index
  size_t cursor_ = 0;     // the value after the one found last
  size_t run_start_ = 0;  // from here to the last value, every key comes after the one before
};

}  // namespace tamrel_host

#endif
