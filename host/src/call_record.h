// What the host keeps of a host call: a compact record of numbers, handles and interned ids,
// with the call's texts copied into a small buffer of its own. Making one costs no allocation;
// the text of a call is written only when a failure needs its context or a trace asks for it.
//
// A record has two parts. Its inputs, one fixed run of words for every argument the plug-in
// passes in, in argument order, written by the function's binding from the function's type;
// their types are the function's plan (static storage), not kept a call. Then its outputs, what
// the function wrote through its out pointers, in order, each with its type, written by the
// body (or, for a call its quick path answered, read back by the binding). The text of the call
// puts each output in its argument's place; an output the call did not write is "untouched".
#ifndef TAMREL_HOST_CALL_RECORD_H
#define TAMREL_HOST_CALL_RECORD_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tamrel_host/records.h"

namespace tamrel_host {

// The type of one argument, or of one word of an output.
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
    List,
    // Of a plan only: three doubles or three floats passed in (a place, a colour), and an out
    // pointer.
    DoubleTriple,
    FloatTriple,
    Output
  };
  // Sizes with kCut set did not fit: shown with "...".
  static constexpr uint16_t kCut = 0x8000;
  // The word of a null text or a null triple passed in.
  static constexpr uint64_t kNullWord = ~uint64_t{0};
  // The words an input of `type` takes: a triple its count (3, or kNullWord) and three values.
  static constexpr size_t input_words(Type type) {
    return type == Type::Output ? 0 : type == Type::DoubleTriple || type == Type::FloatTriple ? 4 : 1;
  }
};

// A function's arguments as its record keeps them: the type of each input, or Output.
struct CallPlan {
  static constexpr size_t kMaxArgs = 10;
  uint8_t count = 0;        // arguments
  uint8_t input_words = 0;  // the words the inputs take, first in the record
  std::array<CallArg::Type, kMaxArgs> args{};
};

// The words of the values: a double's bits, a float's in the low half, an integer's as int64,
// a handle's word, the interned id of a pointer or callback (0 for null); a text's place in the
// record's buffer (its first byte, and its size above it); a list's number of elements kept
// after it.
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
  static constexpr size_t kArgs = 20;        // words, inputs and list elements included
  static constexpr size_t kTextBytes = 160;  // string arguments, cut when they do not fit
  CallRecord() = default;
  // Not copied as a whole: copy_from() copies the used part.
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;
  // Left unset until reset(): making a record costs nothing.
  const char* function;  // a name with static storage
  const CallPlan* plan;  // static storage
  uint32_t count;        // words; not a character type: stores of arguments cannot change it
  uint16_t text_used;
  uint16_t cut;  // outputs were left out for want of words (0 or 1)
  uint64_t words[kArgs];
  CallArg::Type types[kArgs];  // of the outputs' words, from plan->input_words on
  char text[kTextBytes];

  // A record of `name` whose inputs, as `plan` lays them out, are written next, in place, and
  // then its outputs.
  void reset(const char* name, const CallPlan& arguments) {
    function = name;
    plan = &arguments;
    count = arguments.input_words;
    text_used = 0;
    cut = 0;
  }
  // The word of a text kept in the buffer: as much of it as fits.
  uint64_t text_word(const char* value, size_t size) {
    const size_t room = kTextBytes - text_used;
    const size_t kept = size < room ? size : room;
    const uint64_t word = text_used | uint64_t{static_cast<uint16_t>(kept | (kept < size ? CallArg::kCut : 0))} << 16;
    if (kept != 0) std::memcpy(text + text_used, value, kept);
    text_used = static_cast<uint16_t>(text_used + kept);
    return word;
  }
  // The same for the record's first text, at the start of the buffer.
  uint64_t first_text_word(const char* value, size_t size) {
    const size_t kept = size < kTextBytes ? size : kTextBytes;
    if (kept != 0) std::memcpy(text, value, kept);
    text_used = static_cast<uint16_t>(kept);
    return uint64_t{static_cast<uint16_t>(kept | (kept < size ? CallArg::kCut : 0))} << 16;
  }

  // ---- outputs, in the order of their arguments
  void add_number(CallArg::Type type, uint64_t word) {
    if (count == kArgs) {
      cut = 1;
      return;
    }
    types[count] = type;
    words[count++] = word;
  }
  void add_text(CallArg::Type type, const char* value, size_t size);
  // A list of `n` values, as many as fit; null for a null list.
  template <class T>
  void add_list(CallArg::Type element, const T* values, size_t n);

  void copy_from(const CallRecord& other);  // the used part only
  std::string line() const;                 // "fxName(arg, arg, ...)"
};

template <class T>
void CallRecord::add_list(CallArg::Type element, const T* values, size_t n) {
  if (values != nullptr && n < kArgs - count) {
    // The common case: the whole list fits, with no cut to work out.
    CallArg::Type* type = types + count;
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

// The text of a number, handle or marker word: 12, object#3, untouched, ptr#2, null.
std::string number_text(CallArg::Type type, uint64_t bits);

// The ring's record of a call a quick path answered, when it passes one text at most and its
// arguments fit in one cache line: its shape (static storage) and each argument's bytes as
// passed, in argument order: a number or a handle as its type holds it, the three values of a
// place or a colour, an out pointer's value as the call wrote it, an interned id as 8 bytes;
// then the text, its size in a byte (kNullText for null) and its bytes. Writing one is a store
// or two an argument; it is made into a CallRecord only when the ring is read.
struct QuickShape {
  const char* function;
  const CallPlan* plan;
  uint32_t count;                                      // the words of its CallRecord
  std::array<CallArg::Type, CallRecord::kArgs> types;  // of the outputs' words
  std::array<uint8_t, CallPlan::kMaxArgs> bytes;       // each argument's, none for the text
};
struct alignas(64) QuickCall {
  static constexpr size_t kBytes = 56;
  static constexpr unsigned char kNullText = 0xFF;  // more than a text can take
  const QuickShape* shape;
  unsigned char bytes[kBytes];
  void expand(CallRecord& record) const;  // as the call's CallRecord
};

// The last calls, oldest first once full.
class CallRing {
 public:
  static constexpr size_t kSize = 20;
  static constexpr size_t kSlots = 32;  // a power of two: the slot of a call is a mask away
  void push(const CallRecord& record);
  // The next record, left for the call to fill in with reset().
  CallRecord& next() {
    const size_t slot = count_++ % kSlots;
    quick_[slot].shape = nullptr;
    return records_[slot];
  }
  // The next record of a quick call, left for the call to fill in whole.
  QuickCall& next_quick() { return quick_[count_++ % kSlots]; }
  size_t size() const { return count_ < kSize ? count_ : kSize; }
  std::string line(size_t i) const;  // of the call kept i-th, 0 the oldest: "fxName(arg, arg, ...)"

 private:
  // A slot holds a quick call while its shape is set, and otherwise its record.
  std::array<QuickCall, kSlots> quick_{};
  std::array<CallRecord, kSlots> records_;
  size_t count_ = 0;
};

}  // namespace tamrel_host

#endif
