#include "scene_store.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace tamrel_host {

namespace {
uint32_t bits_of(float number) {
  uint32_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

// A whole number as to_chars writes it (no sign, no leading zero), of at most 19 digits.
bool whole_number(std::string_view digits, uint64_t* number) {
  if (digits.empty() || digits.size() > 19 || (digits.size() > 1 && digits[0] == '0')) return false;
  uint64_t n = 0;  // 19 digits do not overflow
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *number = n;
  return true;
}

// A key that ends in such a whole number ("v12"): the text before the number, and the number.
bool numbered_key(std::string_view key, std::string_view* prefix, uint64_t* number) {
  size_t digits = 0;
  while (digits < key.size() && digits < 19 && key[key.size() - 1 - digits] >= '0' &&
         key[key.size() - 1 - digits] <= '9')
    ++digits;
  if (!whole_number(key.substr(key.size() - digits), number)) return false;
  *prefix = key.substr(0, key.size() - digits);
  return true;
}

// FNV-1a, then mixed: the high 32 bits tag the key in the index.
uint32_t tag_of(std::string_view key) {
  uint64_t h = 14695981039346656037ull;
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>((h ^ (h >> 32)) >> 32);
}

// The decimal digits [digits, digits + size) counted up by one in place; false when they were
// all nines, which are then all zeros and want a '1' before them.
bool count_up_digits(char* digits, size_t size) {
  size_t at = size;
  while (at > 0 && digits[at - 1] == '9') digits[--at] = '0';
  if (at == 0) return false;
  ++digits[at - 1];
  return true;
}

// Whether the bytes at `at` are those of `text`: a byte at a time, for the few of a key.
bool same_bytes(const char* at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (at[i] != text[i]) return false;
  }
  return true;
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

// ---- adding -------------------------------------------------------------------------------------

bool StoredBlock::room_for_one() const { return size_ < std::numeric_limits<uint32_t>::max() - 1; }

bool StoredBlock::add(std::string_view key, SceneValue::Type type, uint32_t payload, int32_t flags) {
  if (!room_for_one() || key.size() > std::numeric_limits<uint32_t>::max() - keys_.size()) return false;
  if (segments_.empty() || segments_.back().run != npos) segments_.push_back(Segment{size_, 0, npos, values_.size()});
  values_.push_back(
      Value{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), payload, flags, type});
  keys_.append(key);
  ++segments_.back().count;
  ++size_;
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
  std::string_view prefix;
  uint64_t n = 0;
  if (numbered_key(key, &prefix, &n)) return add_numbered_float(prefix, n, number, flags);
  return add(key, SceneValue::Type::Float, bits_of(number), flags);
}

bool StoredBlock::add_numbered_float(std::string_view prefix, uint64_t number, float value, int32_t flags) {
  if (!begin_numbered_floats(prefix, number, flags, 1)) return false;
  add_numbered_value(value);
  return true;
}

bool StoredBlock::begin_numbered_floats(std::string_view prefix, uint64_t first, int32_t flags, size_t count) {
  if (count > std::numeric_limits<uint32_t>::max() - 1 - size_) return false;
  const bool follows = !segments_.empty() && segments_.back().run != npos && [&] {
    const Run& last = runs_[segments_.back().run];
    return last.prefix == prefix && last.flags == flags && first > last.first && first - last.first == last.count;
  }();
  if (!follows) {
    next_digits_for_ = npos;  // of the run before
    Run run;
    run.begin = size_;
    run.prefix = std::string(prefix);
    run.first = first;
    run.flags = flags;
    run.floats_at = floats_.size();
    // The plain values before the first run never change: the numbers of theirs that are keys of
    // the run are noted once, so that its look-ups need compare nothing.
    run.earlier_keys_known = runs_.empty() && values_.size() <= kFewPlain;
    for (size_t j = 0; run.earlier_keys_known && j < values_.size(); ++j) {
      const std::string_view other = std::string_view(keys_).substr(values_[j].key_at, values_[j].key_size);
      uint64_t n = 0;
      if (other.size() > prefix.size() && other.substr(0, prefix.size()) == prefix &&
          whole_number(other.substr(prefix.size()), &n) && n >= first)
        run.earlier_keys.push_back(n);
    }
    runs_.push_back(std::move(run));
    segments_.push_back(Segment{size_, 0, runs_.size() - 1, 0});
  }
  if (count > 1) floats_.reserve(floats_.size() + count);
  return true;
}

void StoredBlock::add_numbered_value(float value) {
  floats_.push_back(value);
  ++runs_.back().count;
  ++segments_.back().count;
  ++size_;
}

bool StoredBlock::add_to_last_run(std::string_view key, float value, int32_t flags) noexcept {
  if (segments_.empty() || segments_.back().run == npos || floats_.size() == floats_.capacity() || !room_for_one())
    return false;
  const Run& last = runs_[segments_.back().run];
  // The key is the run's prefix and next number as numbered_key reads it (the prefix ends in no
  // digit, the number has at most 19): the value goes on the run, as add_float would add it.
  const std::string_view prefix = last.prefix;
  if (last.flags != flags || key.size() <= prefix.size() || !same_bytes(key.data(), prefix) ||
      (!prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9'))
    return false;
  if (next_digits_for_ != size_) {
    const std::to_chars_result end =
        std::to_chars(next_digits_, next_digits_ + sizeof next_digits_, last.first + last.count);
    next_digits_size_ = static_cast<size_t>(end.ptr - next_digits_);
    next_digits_for_ = size_;
  }
  if (next_digits_size_ > 19 || key.size() - prefix.size() != next_digits_size_ ||
      !same_bytes(key.data() + prefix.size(), std::string_view(next_digits_, next_digits_size_)))
    return false;
  add_numbered_value(value);
  // The digits of the number after it.
  if (!count_up_digits(next_digits_, next_digits_size_)) {  // one digit more, at most 20
    std::memmove(next_digits_ + 1, next_digits_, next_digits_size_);
    next_digits_[0] = '1';
    ++next_digits_size_;
  }
  next_digits_for_ = size_;
  return true;
}

// ---- reading ------------------------------------------------------------------------------------

const StoredBlock::Segment& StoredBlock::find_segment(size_t i) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), i,
                                      [](size_t value, const Segment& s) { return value < s.begin; });
  last_segment_ = static_cast<size_t>(after - segments_.begin()) - 1;
  return segments_[last_segment_];
}

const StoredBlock::Value& StoredBlock::plain(size_t i) const {
  const Segment& s = segment_of(i);
  return values_[s.at + (i - s.begin)];
}

std::string_view StoredBlock::plain_key(size_t i) const {
  const Value& v = plain(i);
  return std::string_view(keys_).substr(v.key_at, v.key_size);
}

SceneValue::Type StoredBlock::type(size_t i) const {
  return run_of(i) != nullptr ? SceneValue::Type::Float : plain(i).type;
}

std::string StoredBlock::key(size_t i) const {
  const Run* r = run_of(i);
  if (r == nullptr) return std::string(plain_key(i));
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, r->first + (i - r->begin));
  return r->prefix + std::string(digits, end.ptr);
}

const std::string& StoredBlock::text(size_t i) const { return texts_[plain(i).payload]; }

int32_t StoredBlock::int_value(size_t i) const { return static_cast<int32_t>(plain(i).payload); }

float StoredBlock::plain_float_value(size_t i) const {
  float number = 0;
  std::memcpy(&number, &plain(i).payload, sizeof number);
  return number;
}

int32_t StoredBlock::flags(size_t i) const {
  const Run* r = run_of(i);
  return r != nullptr ? r->flags : plain(i).flags;
}

// ---- looking up ---------------------------------------------------------------------------------

size_t StoredBlock::place_in_run(const Run& r, std::string_view key) const {
  uint64_t number = 0;
  if (key.size() <= r.prefix.size() || key.substr(0, r.prefix.size()) != r.prefix ||
      !whole_number(key.substr(r.prefix.size()), &number) || number < r.first || number - r.first >= r.count)
    return npos;
  return static_cast<size_t>(number - r.first);
}

bool StoredBlock::key_is(size_t i, std::string_view key) const {
  const Run* r = run_of(i);
  return r != nullptr ? place_in_run(*r, key) == i - r->begin : plain_key(i) == key;
}

bool StoredBlock::known_first_of_key(size_t i) const {
  if (values_.size() > kFewPlain || runs_.size() > kFewRuns) return false;
  const Segment& own = segment_of(i);
  const Run* run = own.run == npos ? nullptr : &runs_[own.run];
  if (run != nullptr && run->earlier_keys_known) {
    const uint64_t number = run->first + (i - run->begin);
    return std::find(run->earlier_keys.begin(), run->earlier_keys.end(), number) == run->earlier_keys.end();
  }
  // Value i's key against those before it: a run's keys differ from each other, and a key of a
  // run is compared without writing it out. The segments are walked as they lie, with no look-up
  // of a value.
  const auto same_key = [&](std::string_view other) {
    if (run != nullptr) return place_in_run(*run, other) == i - run->begin;
    const Value& v = values_[own.at + (i - own.begin)];
    return std::string_view(keys_).substr(v.key_at, v.key_size) == other;
  };
  for (const Segment& s : segments_) {
    if (s.begin >= i) break;
    if (s.run == npos) {
      for (size_t k = 0; k < s.count && s.begin + k < i; ++k) {
        const Value& v = values_[s.at + k];
        if (same_key(std::string_view(keys_).substr(v.key_at, v.key_size))) return false;
      }
    } else if (s.run != own.run && place_in_run(runs_[s.run], key(i)) != npos) {
      return false;
    }
  }
  return true;
}

void StoredBlock::index_values() {
  if (indexed_ == size_) return;
  by_tag_.resize(size_);
  for (size_t i = 0; i < size_; ++i) by_tag_[i] = uint64_t{tag_of(key(i))} << 32 | i;
  sort_by_tag(&by_tag_);
  // A value is the first of its key unless an earlier one of its tag has its key.
  later_of_key_.clear();
  for (size_t same = 0; same < by_tag_.size();) {
    size_t end = same + 1;
    while (end < by_tag_.size() && tag(by_tag_[end]) == tag(by_tag_[same])) ++end;
    for (size_t i = same + 1; i < end; ++i) {
      for (size_t j = same; j < i; ++j) {
        if (key(index(by_tag_[j])) == key(index(by_tag_[i]))) {
          later_of_key_.push_back(static_cast<uint32_t>(index(by_tag_[i])));
          break;
        }
      }
    }
    same = end;
  }
  std::sort(later_of_key_.begin(), later_of_key_.end());
  indexed_ = size_;
}

bool StoredBlock::first_of_key(size_t i) const {
  return later_of_key_.empty() || !std::binary_search(later_of_key_.begin(), later_of_key_.end(), i);
}

const StoredBlock::Run* StoredBlock::cursor_run() const {
  if (cursor_ >= size_) return nullptr;
  const Segment& s = segment_of(cursor_);
  if (s.run == npos) return nullptr;
  const Run& r = runs_[s.run];
  return r.earlier_keys_known && r.earlier_keys.empty() ? &r : nullptr;
}

void StoredBlock::count_up_expected(const Run& r) {
  // The key of the value after, if the run goes on: the number counted up in its digits.
  ++expected_for_;
  if (expected_for_ - r.begin >= r.count) {
    expected_for_ = npos;  // written out anew for whatever comes next
    return;
  }
  const size_t digits = r.prefix.size();
  if (!count_up_digits(&expected_[digits], expected_.size() - digits)) expected_.insert(digits, 1, '1');
}

bool StoredBlock::next_weight_is(std::string_view key) {
  const Run* r = cursor_run();
  if (r == nullptr) return false;
  if (expected_for_ != cursor_) {
    expected_ = this->key(cursor_);
    expected_for_ = cursor_;
  }
  if (key != expected_) return false;
  count_up_expected(*r);
  return true;
}

size_t StoredBlock::find_next_weight(std::string_view key) noexcept {
  const Run* r = expected_for_ == cursor_ ? cursor_run() : nullptr;
  // Counting up past a number of nines lengthens the key: only while it has room.
  if (r == nullptr || key != expected_ || (expected_.size() == expected_.capacity() && expected_.back() == '9'))
    return npos;
  count_up_expected(*r);
  return cursor_++;
}

size_t StoredBlock::find(std::string_view key) {
  // The weights of a run read back in order, its keys all new: one comparison each.
  if (next_weight_is(key)) return cursor_++;
  if (cursor_ < size_ && key_is(cursor_, key)) {
    if (known_first_of_key(cursor_)) return cursor_++;
    index_values();
    if (first_of_key(cursor_)) return cursor_++;
  }
  index_values();
  const uint64_t t = tag_of(key);
  auto at = std::lower_bound(by_tag_.begin(), by_tag_.end(), t << 32);
  for (; at != by_tag_.end() && tag(*at) == t; ++at) {
    if (key_is(index(*at), key)) {
      cursor_ = index(*at) + 1;
      return index(*at);
    }
  }
  return npos;
}

// ---- the rest -----------------------------------------------------------------------------------

SceneBlock StoredBlock::to_block() const {
  SceneBlock block;
  block.name = name_;
  block.values.reserve(size_);
  for (size_t i = 0; i < size_; ++i) {
    SceneValue value;
    value.type = type(i);
    value.key = key(i);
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
  std::vector<float>().swap(floats_);
  std::vector<Run>().swap(runs_);
  std::vector<Segment>().swap(segments_);
  std::vector<uint64_t>().swap(by_tag_);
  std::vector<uint32_t>().swap(later_of_key_);
  size_ = 0;
  last_segment_ = 0;
  indexed_ = 0;
  cursor_ = 0;
  expected_.clear();
  expected_for_ = npos;
  next_digits_for_ = npos;
}

}  // namespace tamrel_host
