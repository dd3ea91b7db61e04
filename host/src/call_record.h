// What the host keeps of a host call: a compact record of numbers, handles and interned ids,
// with the call's texts copied into a small buffer of its own. Making one costs no allocation;
// the text of a call is written only when a failure needs its context or a trace asks for it.
#ifndef TAMREL_HOST_CALL_RECORD_H
#define TAMREL_HOST_CALL_RECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

// The type of one argument; its value is a word of the record (CallRecord::words).
struct CallArg {
  enum class Type : uint16_t {
    Int,
    Uint,
    Float,
    Double,
    HandleWord,
    Text,
    Quoted,
    Null,
    Untouched,
    Pointer,
    Callback,
    List
  };
  // Sizes with kCut set did not fit: shown with "...".
  static constexpr uint16_t kCut = 0x8000;
};

// The words of the values: a double's bits, a float's in the low half, an integer's as int64,
// a handle's word, the interned id of a pointer or callback; a text's place in the record's
// buffer (its first byte, and its size above it); a list's number of elements kept after it.
inline uint64_t double_word(double value) {
  uint64_t word = 0;
  std::memcpy(&word, &value, sizeof value);
  return word;
}
inline uint64_t float_word(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}
inline double word_double(uint64_t word) {
  double value = 0;
  std::memcpy(&value, &word, sizeof value);
  return value;
}
inline float word_float(uint64_t word) {
  const auto bits = static_cast<uint32_t>(word);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
template <class T>
inline uint64_t element_word(CallArg::Type element, T value) {
  if (element == CallArg::Type::Double) return double_word(static_cast<double>(value));
  if (element == CallArg::Type::Float) return float_word(static_cast<float>(value));
  return static_cast<uint64_t>(static_cast<int64_t>(value));
}

struct CallRecord {
  static constexpr size_t kArgs = 20;        // argument slots, list elements included
  static constexpr size_t kTextBytes = 160;  // string arguments, cut when they do not fit
  CallRecord() = default;
  // Not copied as a whole: `types` may point into the record itself (copy_from() copies one).
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;
  // Left unset until reset() or shaped(): making a record costs nothing.
  const char* function;        // a name with static storage
  const CallArg::Type* types;  // own_types, or the shape of a whole call (static storage)
  uint32_t count;              // not a character type: stores of arguments cannot change it
  uint16_t text_used;
  uint16_t cut;  // arguments were left out for want of slots (0 or 1)
  uint64_t words[kArgs];
  CallArg::Type own_types[kArgs];
  char text[kTextBytes];

  void reset(const char* name) {
    function = name ? name : "";
    types = own_types;
    count = 0;
    text_used = 0;
    cut = 0;
  }
  // A call's arguments written in one go, as the quick paths write them: the `n` types of
  // `shape` (static storage), whose words the caller writes into the words it is given.
  uint64_t* shaped(const char* name, const CallArg::Type* shape, uint32_t n) {
    function = name;
    types = shape;
    count = n;
    text_used = 0;
    cut = 0;
    return words;
  }
  void add_number(CallArg::Type type, uint64_t word) {
    if (count == kArgs) {
      cut = 1;
      return;
    }
    own()[count] = type;
    words[count++] = word;
  }
  void add_text(CallArg::Type type, const char* value, size_t size);
  // The word of a text kept in the buffer: as much of it as fits.
  uint64_t text_word(const char* value, size_t size) {
    const size_t room = kTextBytes - text_used;
    const size_t kept = size < room ? size : room;
    const uint64_t word = text_used | uint64_t{static_cast<uint16_t>(kept | (kept < size ? CallArg::kCut : 0))} << 16;
    if (kept != 0) std::memcpy(text + text_used, value, kept);
    text_used = static_cast<uint16_t>(text_used + kept);
    return word;
  }
  // Two numbers, as two add_number() would add them, with one look at the room left.
  void add_two(CallArg::Type first, uint64_t a, CallArg::Type second, uint64_t b) {
    if (count + 2 > kArgs) {
      add_number(first, a);
      add_number(second, b);
      return;
    }
    CallArg::Type* type = own() + count;
    type[0] = first;
    type[1] = second;
    words[count] = a;
    words[count + 1] = b;
    count += 2;
  }
  // A handle, a list of three values and a number, as h(), a list and a number would add them,
  // written in one go when the record is new and the list is there (the display sets a million).
  template <class T>
  void add_handle_triple(CallArg::Type element, uintptr_t handle, const T* values, int64_t last) {
    if (count != 0 || values == nullptr) {
      add_number(CallArg::Type::HandleWord, handle);
      add_list(element, values, 3);
      add_number(CallArg::Type::Int, static_cast<uint64_t>(last));
      return;
    }
    set_handle_triple(function, element, handle, values, last);
  }
  // The whole record of such a call, the three values there.
  template <class T>
  void set_handle_triple(const char* name, CallArg::Type element, uintptr_t handle, const T* values, int64_t last) {
    static constexpr CallArg::Type kDoubles[] = {CallArg::Type::HandleWord, CallArg::Type::List,
                                                 CallArg::Type::Double,     CallArg::Type::Double,
                                                 CallArg::Type::Double,     CallArg::Type::Int};
    static constexpr CallArg::Type kFloats[] = {CallArg::Type::HandleWord, CallArg::Type::List,  CallArg::Type::Float,
                                                CallArg::Type::Float,      CallArg::Type::Float, CallArg::Type::Int};
    uint64_t* word = shaped(name, element == CallArg::Type::Double ? kDoubles : kFloats, 6);
    word[0] = handle;
    word[1] = 3;
    for (size_t k = 0; k < 3; ++k) word[2 + k] = element_word(element, values[k]);
    word[5] = static_cast<uint64_t>(last);
  }
  // A list of three values and a number after the arguments so far, as add_list() and
  // add_number() would add them: the shape of the results of the calls that read a point.
  template <class T>
  void add_triple_number(CallArg::Type element, const T* values, int64_t last) {
    if (values == nullptr || count + 5 > kArgs) {
      add_list(element, values, 3);
      add_number(CallArg::Type::Int, static_cast<uint64_t>(last));
      return;
    }
    CallArg::Type* type = own() + count;
    uint64_t* word = words + count;
    type[0] = CallArg::Type::List;
    word[0] = 3;
    for (size_t k = 0; k < 3; ++k) {
      type[1 + k] = element;
      word[1 + k] = element_word(element, values[k]);
    }
    type[4] = CallArg::Type::Int;
    word[4] = static_cast<uint64_t>(last);
    count += 5;
  }
  // A list of `n` values, as many as fit; null for a null list.
  template <class T>
  void add_list(CallArg::Type element, const T* values, size_t n);
  void copy_from(const CallRecord& other);  // the used part only
  std::string line() const;                 // "fxName(arg, arg, ...)"

 private:
  // The record's own types, with those of its shape copied in first: for arguments added to it.
  CallArg::Type* own() {
    if (types != own_types) {
      std::memcpy(own_types, types, sizeof(CallArg::Type) * count);
      types = own_types;
    }
    return own_types;
  }
};

template <class T>
void CallRecord::add_list(CallArg::Type element, const T* values, size_t n) {
  if (values != nullptr && n < kArgs - count) {
    // The common case: the whole list fits, with no cut to work out.
    CallArg::Type* type = own() + count;
    uint64_t* word = words + count;
    type[0] = CallArg::Type::List;
    word[0] = n;
    for (size_t k = 0; k < n; ++k) {
      type[1 + k] = element;
      word[1 + k] = element_word(element, values[k]);
    }
    count += static_cast<uint32_t>(n + 1);
    return;
  }
  if (values == nullptr) {
    add_number(CallArg::Type::Null, 0);
    return;
  }
  if (count == kArgs) {
    cut = 1;
    return;
  }
  const size_t room = kArgs - count - 1;
  const size_t kept = n < room ? n : room;
  add_number(CallArg::Type::List, kept | (kept < n ? CallArg::kCut : 0));
  for (size_t k = 0; k < kept; ++k) add_number(element, element_word(element, values[k]));
}

// The text of a number, handle or marker argument: 12, object#3, untouched, ptr#2.
std::string number_text(CallArg::Type type, uint64_t bits);

// The last calls, oldest first once full.
class CallRing {
 public:
  static constexpr size_t kSize = 20;
  static constexpr size_t kSlots = 32;  // a power of two: the slot of a call is a mask away
  void push(const CallRecord& record);
  // The next record, made empty for a call that fills it in place.
  CallRecord& claim(const char* function) {
    CallRecord& record = next();
    record.reset(function);
    return record;
  }
  // The next record, left for the call to fill in with reset() or shaped().
  CallRecord& next() { return records_[count_++ % kSlots]; }
  size_t size() const { return count_ < kSize ? count_ : kSize; }
  const CallRecord& at(size_t i) const;  // 0 is the oldest kept

 private:
  std::array<CallRecord, kSlots> records_;
  size_t count_ = 0;
};

}  // namespace tamrel_host

#endif
