// One block of a scene (fxFormatNew) as the host keeps it: its values in the order written, held
// compactly. Floats in a row whose keys go on counting under one prefix (v1, v2, v3, ...) with the
// same flags are a run, kept as their values alone; every other value keeps its key in one run of
// characters for the whole block, 20 bytes a value besides.
#ifndef TAMREL_HOST_SCENE_STORE_H
#define TAMREL_HOST_SCENE_STORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tamrel_host/records.h"

namespace tamrel_host {

class StoredBlock {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  StoredBlock() = default;
  explicit StoredBlock(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Each false when the block cannot take another value (its keys would pass 4 GiB, or its values
  // 2^32 - 2).
  bool add_string(std::string_view key, std::string_view text);
  bool add_int(std::string_view key, int32_t number);
  bool add_float(std::string_view key, float number, int32_t flags);
  // A float under the key prefix + number ("v" and 17: v17), as add_float with that key.
  bool add_numbered_float(std::string_view prefix, uint64_t number, float value, int32_t flags);
  // `count` such floats under prefix + first, prefix + first + 1, ...: made ready, then each
  // given with add_numbered_value, exactly `count` times.
  bool begin_numbered_floats(std::string_view prefix, uint64_t first, int32_t flags, size_t count);
  void add_numbered_value(float value);
  // add_float in its common case, a float that goes on the last run (its prefix, its next number,
  // its flags) while the run has room for it: nothing is allocated. False, with nothing changed,
  // in any other case, which add_float answers.
  bool add_to_last_run(std::string_view key, float value, int32_t flags) noexcept;

  size_t size() const { return size_; }
  SceneValue::Type type(size_t i) const;
  std::string key(size_t i) const;
  const std::string& text(size_t i) const;  // a string value's
  int32_t int_value(size_t i) const;
  float float_value(size_t i) const {
    const Run* r = run_of(i);
    return r != nullptr ? floats_[r->floats_at + (i - r->begin)] : plain_float_value(i);
  }
  int32_t flags(size_t i) const;

  // Floats in a row under the keys prefix + first, prefix + first + 1, ..., with the same flags.
  struct Run {
    size_t begin = 0, count = 0;  // the values it holds
    std::string prefix;
    uint64_t first = 0;
    int32_t flags = 0;
    size_t floats_at = 0;  // its first value in floats_
    // Whether the keys that values before the run have among the run's numbers are known (the
    // run is the block's first, after a few plain values), and those numbers.
    bool earlier_keys_known = false;
    std::vector<uint64_t> earlier_keys;
  };
  const float* run_values(const Run& r) const { return floats_.data() + r.floats_at; }  // its count of them
  const Run* run_of(size_t i) const {  // the run that value i is in, or null
    const Segment& s = segment_of(i);
    return s.run == npos ? nullptr : &runs_[s.run];
  }

  // The first value under `key`, or npos. A plug-in reads its keys back in the order it wrote
  // them, so a look-up first tries the value after the one found last: when the block is a few
  // plain values and a few runs, that one is the first of its key unless one of those before it
  // has its key, which a few comparisons tell. An index sorted by a hash of the keys answers the
  // others; it is made at the first look-up that needs it after values came, in a few passes
  // over the values.
  size_t find(std::string_view key);
  // find in its common case, the next weight of a run read back in order whose key is already
  // written out: nothing is allocated. npos, with nothing changed, in any other case, which find
  // answers.
  size_t find_next_weight(std::string_view key) noexcept;

  SceneBlock to_block() const;  // written out, for tests and tools
  void clear();                 // forgets the values and the index

 private:
  struct Value {      // a value outside the runs
    uint32_t key_at;  // in keys_
    uint32_t key_size;
    uint32_t payload;  // the int's or the float's bits, or the index of the text
    int32_t flags;
    SceneValue::Type type;
  };
  struct Segment {  // values in a row of one kind: plain ones, or one run
    size_t begin = 0, count = 0;
    size_t run = npos;  // in runs_, or npos for plain values
    size_t at = 0;      // plain: the first in values_
  };
  bool add(std::string_view key, SceneValue::Type type, uint32_t payload, int32_t flags);
  bool room_for_one() const;
  // The segment of value i: where the last look-up was, as a run of weights is read in order,
  // or else found by a search.
  const Segment& segment_of(size_t i) const {
    const Segment& last = segments_[last_segment_];
    return i - last.begin < last.count ? last : find_segment(i);  // i before begin wraps around
  }
  const Segment& find_segment(size_t i) const;
  float plain_float_value(size_t i) const;
  const Value& plain(size_t i) const;  // value i, outside the runs
  std::string_view plain_key(size_t i) const;
  // Where `key` is in run r, or npos: key is r's prefix and a whole number as to_chars writes it.
  size_t place_in_run(const Run& r, std::string_view key) const;
  bool key_is(size_t i, std::string_view key) const;
  // Whether value i is the first of its key, told without the index when the block is a few
  // plain values and a few runs; false also when it cannot be told so.
  bool known_first_of_key(size_t i) const;
  // Whether `key` is that of the value at the cursor, a weight of a run whose keys no value
  // before it has: the look-up of weights read back in order.
  bool next_weight_is(std::string_view key);
  // The run of the value at the cursor when no value before it has one of its keys, or null.
  const Run* cursor_run() const;
  // expected_ counted up to the key of the value after it in run r.
  void count_up_expected(const Run& r);
  void index_values();  // anew, when values came since the last look-up
  bool first_of_key(size_t i) const;
  static constexpr size_t kFewPlain = 16;
  static constexpr size_t kFewRuns = 4;

  std::string name_;
  std::string keys_;
  std::vector<std::string> texts_;
  std::vector<Value> values_;
  std::vector<float> floats_;  // the values of the runs
  std::vector<Run> runs_;
  std::vector<Segment> segments_;
  size_t size_ = 0;
  mutable size_t last_segment_ = 0;  // where the last look-up of a value was
  // The index: tag << 32 | value index, sorted by tag (values of one tag in their order), and
  // the values whose key an earlier value has, in order.
  std::vector<uint64_t> by_tag_;
  std::vector<uint32_t> later_of_key_;
  size_t indexed_ = 0;  // values in the index
  size_t cursor_ = 0;   // the value after the one found last
  // The key of value expected_for_ written out, when that is in a run: the weights read in order
  // are compared with it, and it is counted up as they come.
  std::string expected_;
  size_t expected_for_ = npos;
  // The digits of the number that goes on the last run (its first + count) while the block
  // holds next_digits_for_ values: the keys of values saved in order are compared with them,
  // and they are counted up as the values come.
  char next_digits_[20] = {};
  size_t next_digits_size_ = 0;
  size_t next_digits_for_ = npos;
};

}  // namespace tamrel_host

#endif
