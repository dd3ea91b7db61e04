// What the host keeps of a host call: a compact record of numbers, handles and interned ids,
// with the call's texts copied into a small buffer of its own. Making one costs no allocation;
// the text of a call is written only when a failure needs its context or a trace asks for it.
#ifndef TAMREL_HOST_CALL_RECORD_H
#define TAMREL_HOST_CALL_RECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tamrel_host/host.h"

namespace tamrel_host {

// One argument. A plain record, left unset until used, so that a call record costs nothing to make.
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
  // Sizes with kCut set did not fit: shown with "...". No field is a character type, which the
  // compiler would have to assume every other store may change.
  static constexpr uint16_t kCut = 0x8000;
  Type type;
  uint16_t count;     // of a list: the elements kept after it
  uint16_t at, size;  // of a text: its bytes in the record's buffer
  union {
    int64_t i;
    uint64_t u;
    double d;
    float f;
    uintptr_t p;  // a handle's word; the interned id of a pointer or callback
  };
};

struct CallRecord {
  static constexpr size_t kArgs = 20;        // argument slots, list elements included
  static constexpr size_t kTextBytes = 160;  // string arguments, cut when they do not fit
  // Left unset until reset(): making a record costs nothing.
  const char* function;  // a name with static storage
  uint32_t count;        // not a character type: stores of arguments cannot change it
  bool cut;              // arguments were left out for want of slots
  uint16_t text_used;
  CallArg args[kArgs];
  char text[kTextBytes];

  void reset(const char* name) {
    function = name ? name : "";
    count = 0;
    cut = false;
    text_used = 0;
  }
  void add_number(CallArg::Type type, uint64_t bits) {
    if (count == kArgs) {
      cut = true;
      return;
    }
    CallArg& arg = args[count++];
    arg.type = type;
    arg.u = bits;
  }
  void add_float(float value) {
    if (count == kArgs) {
      cut = true;
      return;
    }
    CallArg& arg = args[count++];
    arg.type = CallArg::Type::Float;
    arg.f = value;
  }
  void add_text(CallArg::Type type, const char* value, size_t size);
  // Two numbers, as two add_number() would add them, with one look at the room left.
  void add_two(CallArg::Type first, uint64_t a, CallArg::Type second, uint64_t b) {
    if (count + 2 > kArgs) {
      add_number(first, a);
      add_number(second, b);
      return;
    }
    CallArg* at = args + count;
    at[0].type = first;
    at[0].u = a;
    at[1].type = second;
    at[1].u = b;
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
    args[0].type = CallArg::Type::HandleWord;
    args[0].p = handle;
    args[1].type = CallArg::Type::List;
    args[1].count = 3;
    for (size_t k = 0; k < 3; ++k) {
      args[2 + k].type = element;
      if (element == CallArg::Type::Double) {
        args[2 + k].d = static_cast<double>(values[k]);
      } else {
        args[2 + k].f = static_cast<float>(values[k]);
      }
    }
    args[5].type = CallArg::Type::Int;
    args[5].i = last;
    count = 6;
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
    CallArg* at = args + count;
    at[0].type = CallArg::Type::List;
    at[0].count = 3;
    for (size_t k = 0; k < 3; ++k) store_element(at[1 + k], element, values[k]);
    at[4].type = CallArg::Type::Int;
    at[4].i = last;
    count += 5;
  }
  // A list of `n` values, as many as fit; null for a null list.
  template <class T>
  void add_list(CallArg::Type element, const T* values, size_t n);
  void copy_from(const CallRecord& other);  // the used part only
  std::string line() const;                 // "fxName(arg, arg, ...)"
};

// One element of a list argument, kept as the list's element type.
template <class T>
inline void store_element(CallArg& arg, CallArg::Type element, T value) {
  arg.type = element;
  if (element == CallArg::Type::Double) {
    arg.d = static_cast<double>(value);
  } else if (element == CallArg::Type::Float) {
    arg.f = static_cast<float>(value);
  } else {
    arg.i = static_cast<int64_t>(value);
  }
}

template <class T>
void CallRecord::add_list(CallArg::Type element, const T* values, size_t n) {
  if (values != nullptr && n < kArgs - count) {
    // The common case: the whole list fits, with no cut to work out.
    CallArg* at = args + count;
    at->type = CallArg::Type::List;
    at->count = static_cast<uint16_t>(n);
    for (size_t k = 0; k < n; ++k) store_element(at[1 + k], element, values[k]);
    count += static_cast<uint32_t>(n + 1);
    return;
  }
  if (values == nullptr) {
    add_number(CallArg::Type::Null, 0);
    return;
  }
  if (count == kArgs) {
    cut = true;
    return;
  }
  CallArg& head = args[count++];
  head.type = CallArg::Type::List;
  const size_t room = kArgs - count;
  const size_t kept = n < room ? n : room;
  head.count = static_cast<uint16_t>(kept | (kept < n ? CallArg::kCut : 0));
  for (size_t k = 0; k < kept; ++k) store_element(args[count++], element, values[k]);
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
    CallRecord& record = records_[count_++ % kSlots];
    record.reset(function);
    return record;
  }
  size_t size() const { return count_ < kSize ? count_ : kSize; }
  const CallRecord& at(size_t i) const;  // 0 is the oldest kept

 private:
  std::array<CallRecord, kSlots> records_;
  size_t count_ = 0;
};

}  // namespace tamrel_host

#endif
