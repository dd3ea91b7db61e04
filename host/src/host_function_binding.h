// How a host function is made: its body, named after it, takes the call's recorder and then
// exactly the arguments of its `name_fn` type; TAMREL_HOST_FUNCTION(name) before the body's
// parameters binds it. The one construct checks the body against the type (a body of other
// parameters is no declared function, and does not compile), names the recorder, and makes the
// function the plug-in calls: Bound<...>::call, made in the body's own file so that the body
// is in line there. The table of host functions (host_functions.cpp) takes each from the list.
//
//   TAMREL_HOST_FUNCTION(fxConGetInt)(CallRecorder& call, H control, int32_t* value) { ... }
//
// The binding writes the call's inputs into its record from the function's type, before the
// body runs: a body records only what it writes through its out pointers (call_recorder.h).
#ifndef TAMREL_HOST_HOST_FUNCTION_BINDING_H
#define TAMREL_HOST_HOST_FUNCTION_BINDING_H

#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "call_log.h"
#include "call_recorder.h"
#include "current_models.h"
#include "host_text.h"
#include "tamrel/host_api.h"
#include "tamrel/host_function_list.h"

namespace tamrel_host {

template <class Fn>
struct BodyOf;
template <class R, class... A>
struct BodyOf<R(TAMREL_CDECL*)(A...)> {
  using type = R(CallRecorder&, A...);
  using result = R;
};

// The bodies, declared from the list and the types.
namespace bodies {
#define X(name, group) BodyOf<name##_fn>::type name;
TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
}  // namespace bodies

// The name each function's recorder gives it, kept once.
namespace names {
#define X(name, group) inline constexpr char name[] = #name;
TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
}  // namespace names

// ---- the record of an argument, from its type ---------------------------------------------------
// A handle (H), an integer, a float, a text (const char*, null allowed), three doubles or floats
// (const double*, const float*: a place or a colour, the interface's only arrays passed in) and
// a callback are inputs; any other pointer is an out pointer, which the body records.
template <class T>
constexpr CallArg::Type type_of_argument() {
  if constexpr (std::is_same_v<T, H>) {
    return CallArg::Type::HandleWord;
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    return CallArg::Type::Int;
  } else if constexpr (std::is_same_v<T, float>) {
    return CallArg::Type::Float;
  } else if constexpr (std::is_same_v<T, const char*>) {
    return CallArg::Type::Quoted;
  } else if constexpr (std::is_same_v<T, const double*>) {
    return CallArg::Type::DoubleTriple;
  } else if constexpr (std::is_same_v<T, const float*>) {
    return CallArg::Type::FloatTriple;
  } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
    return CallArg::Type::Callback;
  } else {
    static_assert(std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>, "an out pointer");
    return CallArg::Type::Output;
  }
}

// Argument `I` of function `Name`: as its type says, but where the type says less than the
// argument is. fxObjectSetTypeData's data is the plug-in's own pointer, not a handle.
template <const char* Name, size_t I, class T>
inline constexpr CallArg::Type kArgumentType = type_of_argument<T>();
template <const char* Name, size_t I>
inline constexpr CallArg::Type kArgumentType<Name, I, std::string_view> = CallArg::Type::Quoted;
template <>
inline constexpr CallArg::Type kArgumentType<names::fxObjectSetTypeData, 1, void*> = CallArg::Type::Pointer;

template <const char* Name, class... A, size_t... I>
constexpr CallPlan make_plan(std::index_sequence<I...>) {
  static_assert(sizeof...(A) <= CallPlan::kMaxArgs, "room for every argument");
  CallPlan plan;
  plan.count = static_cast<uint8_t>(sizeof...(A));
  size_t words = 0;
  ((plan.args[I] = kArgumentType<Name, I, A>, words += CallArg::input_words(plan.args[I])), ...);
  plan.input_words = static_cast<uint8_t>(words);
  return plan;
}
template <const char* Name, class... A>
inline constexpr CallPlan kPlan = make_plan<Name, A...>(std::index_sequence_for<A...>());

// The index of a plan's first text, whose place in the record's buffer is its start.
constexpr size_t first_text(const CallPlan& plan) {
  for (size_t k = 0; k < plan.count; ++k) {
    if (plan.args[k] == CallArg::Type::Quoted) return k;
  }
  return CallPlan::kMaxArgs;
}

// The words of input `I` at `word` (none for an out pointer); the word after them. A text goes
// into the buffer of `record`.
template <const char* Name, size_t I, class T, size_t FirstText = CallPlan::kMaxArgs>
[[gnu::always_inline]] inline uint64_t* write_input(CallRecord* record, CallLog& log, uint64_t* word, T value) {
  constexpr CallArg::Type type = kArgumentType<Name, I, T>;
  // The first text goes at the start of the buffer: no offset to read.
  const auto text_word = [record](const char* text, size_t size) {
    return I == FirstText ? record->first_text_word(text, size) : record->text_word(text, size);
  };
  if constexpr (type == CallArg::Type::Output) {
    return word;
  } else if constexpr (type == CallArg::Type::HandleWord) {
    *word = reinterpret_cast<uintptr_t>(value);
  } else if constexpr (type == CallArg::Type::Int) {
    *word = static_cast<uint64_t>(static_cast<int64_t>(value));
  } else if constexpr (type == CallArg::Type::Float) {
    *word = float_word(value);
  } else if constexpr (type == CallArg::Type::Quoted) {
    if constexpr (std::is_same_v<T, std::string_view>) {  // measured for a quick path
      *word = value.data() != nullptr ? text_word(value.data(), value.size()) : CallArg::kNullWord;
    } else {
      *word = value != nullptr ? text_word(value, std::strlen(value)) : CallArg::kNullWord;
    }
  } else if constexpr (type == CallArg::Type::Pointer) {
    *word = value != nullptr ? static_cast<uint64_t>(log.pointer_id(value)) : 0;
  } else if constexpr (type == CallArg::Type::Callback) {
    *word = value != nullptr ? static_cast<uint64_t>(log.function_id(reinterpret_cast<const void*>(value))) : 0;
  } else {
    static_assert(type == CallArg::Type::DoubleTriple || type == CallArg::Type::FloatTriple, "a triple");
    constexpr CallArg::Type element =
        type == CallArg::Type::DoubleTriple ? CallArg::Type::Double : CallArg::Type::Float;
    if (value == nullptr) {
      word[0] = CallArg::kNullWord;
    } else {
      word[0] = 3;
      for (size_t k = 0; k < 3; ++k) word[1 + k] = element_word(element, value[k]);
    }
    return word + 4;
  }
  return word + 1;
}

template <const char* Name, size_t I, class T>
void keep_input_text(CallRecorder& call, T value) {
  constexpr CallArg::Type type = kArgumentType<Name, I, T>;
  if constexpr (type == CallArg::Type::Quoted) {
    call.keep_input(quoted(value));  // whole, where the record may cut it
  } else if constexpr (type == CallArg::Type::DoubleTriple) {
    call.keep_input(doubles_text(value, 3));
  } else if constexpr (type == CallArg::Type::FloatTriple) {
    call.keep_input(floats_text(value, 3));
  } else if constexpr (type == CallArg::Type::Float) {
    call.keep_input(float_text(value));
  } else if constexpr (type != CallArg::Type::Output) {
    // A number, a handle or an interned id, as the record holds it.
    uint64_t word = 0;
    write_input<Name, I>(&call.record(), call.log(), &word, value);
    call.keep_input(number_text(type, word));
  }
}

// Every input of a call into its words from `word`, in argument order, its texts into the
// buffer of `record` (none when it passes no text); the word after them.
template <const char* Name, class... A, size_t... I>
[[gnu::always_inline]] inline uint64_t* write_inputs(CallRecord* record, CallLog& log, uint64_t* word,
                                                     std::index_sequence<I...>, A... args) {
  constexpr size_t kFirstText = first_text(kPlan<Name, A...>);
  ((word = write_input<Name, I, A, kFirstText>(record, log, word, args)), ...);
  return word;
}

template <const char* Name, class... A, size_t... I>
void keep_input_texts(CallRecorder& call, std::index_sequence<I...>, A... args) {
  (keep_input_text<Name, I>(call, args), ...);
}

// ---- quick paths --------------------------------------------------------------------------------
// A function's own quick path, for the calls made a million at a time: when its file defines one
// (before TAMREL_HOST_FUNCTION), a call nothing watches first asks it, and it answers (having
// changed what the body would) or gives none, and the body runs. It takes the body's own common
// case, through the same helpers as the body, and does only its work on the model: the binding
// records the call. It takes the call's arguments with each text measured, as a string_view
// (empty with a null data() for null), measured once for it and the record. An answered call
// wrote every out pointer; the binding reads each back as its type says (double*: a place,
// three doubles; float*, int32_t*, uint32_t*, H*: one value). The tests compare what both paths
// record and answer.
template <const char* Name>
struct QuickPath {
  static constexpr bool defined = false;
};

// An argument as a quick path takes it: a text measured.
template <class T>
[[gnu::always_inline]] inline T measured(T value) noexcept {
  return value;
}
[[gnu::always_inline]] inline std::string_view measured(const char* text) noexcept {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// The types of the words of the outputs a quick path wrote, from the word after the inputs.
template <class... A>
constexpr std::array<CallArg::Type, CallRecord::kArgs> quick_output_types(size_t first) {
  std::array<CallArg::Type, CallRecord::kArgs> types{};
  size_t word = first;
  const auto add = [&](auto* pointer) {
    using T = std::remove_pointer_t<decltype(pointer)>;
    if constexpr (std::is_same_v<T, double>) {
      types[word++] = CallArg::Type::List;
      for (int k = 0; k < 3; ++k) types[word++] = CallArg::Type::Double;
    } else if constexpr (std::is_same_v<T, float>) {
      types[word++] = CallArg::Type::Float;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      types[word++] = CallArg::Type::Int;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      types[word++] = CallArg::Type::Uint;
    } else if constexpr (std::is_same_v<T, H>) {
      types[word++] = CallArg::Type::HandleWord;
    }
  };
  (
      [&] {
        if constexpr (type_of_argument<A>() == CallArg::Type::Output) add(static_cast<A>(nullptr));
      }(),
      ...);
  (void)add;
  return types;
}

// Whether an argument as a quick path takes it is an out pointer (a measured text is not).
template <class T>
constexpr bool is_out_pointer() {
  if constexpr (std::is_same_v<T, std::string_view>) {
    return false;
  } else {
    return type_of_argument<T>() == CallArg::Type::Output;
  }
}

// The outputs of an answered quick call, read back through its out pointers.
template <class T>
[[gnu::always_inline]] inline uint64_t* write_quick_output(uint64_t* word, T value) {
  if constexpr (!is_out_pointer<T>()) {
    return word;
  } else if constexpr (std::is_same_v<T, double*>) {
    word[0] = 3;
    for (size_t k = 0; k < 3; ++k) word[1 + k] = double_word(value[k]);
    return word + 4;
  } else if constexpr (std::is_same_v<T, float*>) {
    *word = float_word(*value);
    return word + 1;
  } else if constexpr (std::is_same_v<T, int32_t*>) {
    *word = static_cast<uint64_t>(static_cast<int64_t>(*value));
    return word + 1;
  } else if constexpr (std::is_same_v<T, uint32_t*>) {
    *word = *value;
    return word + 1;
  } else {
    static_assert(std::is_same_v<T, H*>, "an out pointer a quick path can write");
    *word = reinterpret_cast<uintptr_t>(*value);
    return word + 1;
  }
}

// The bytes an argument of type `T` takes in a QuickCall's fixed part, as a quick path takes it
// (none for a text, which comes after them).
template <const char* Name, size_t I, class T>
constexpr size_t quick_bytes() {
  constexpr CallArg::Type type = kArgumentType<Name, I, T>;
  if constexpr (std::is_same_v<T, std::string_view> || type == CallArg::Type::Quoted) {
    return 0;
  } else if constexpr (type == CallArg::Type::Output) {
    return std::is_same_v<T, double*> ? 3 * sizeof(double) : sizeof(std::remove_pointer_t<T>);
  } else if constexpr (type == CallArg::Type::DoubleTriple || type == CallArg::Type::FloatTriple) {
    return 3 * sizeof(std::remove_pointer_t<T>);
  } else if constexpr (type == CallArg::Type::Pointer || type == CallArg::Type::Callback) {
    return sizeof(uint64_t);
  } else {
    return sizeof(T);
  }
}

// An argument's bytes at `at`; the byte after them.
template <const char* Name, size_t I, class T>
[[gnu::always_inline]] inline unsigned char* write_quick_bytes(CallLog& log, unsigned char* at, T value) {
  constexpr CallArg::Type type = kArgumentType<Name, I, T>;
  constexpr size_t size = quick_bytes<Name, I, T>();
  if constexpr (std::is_same_v<T, std::string_view>) {
    return at;
  } else if constexpr (type == CallArg::Type::Output || type == CallArg::Type::DoubleTriple ||
                       type == CallArg::Type::FloatTriple) {
    // A value at a time, as they were written: a wider load would wait for the stores of them.
    using Element = std::remove_const_t<std::remove_pointer_t<T>>;
    for (size_t k = 0; k < size / sizeof(Element); ++k)
      std::memcpy(at + k * sizeof(Element), &value[k], sizeof(Element));
  } else if constexpr (type == CallArg::Type::Pointer || type == CallArg::Type::Callback) {
    uint64_t word = 0;
    write_input<Name, I>(nullptr, log, &word, value);
    std::memcpy(at, &word, size);
  } else {
    std::memcpy(at, &value, size);
  }
  return at + size;
}

// Whether an argument is a place or a colour passed in as null, which a QuickCall cannot hold.
template <const char* Name, size_t I, class T>
[[gnu::always_inline]] inline bool null_triple(T value) {
  constexpr CallArg::Type type = kArgumentType<Name, I, T>;
  if constexpr (type == CallArg::Type::DoubleTriple || type == CallArg::Type::FloatTriple) {
    return value == nullptr;
  } else {
    return false;
  }
}

// The text a quick path took, kept in `text` (the one text of a QuickCall).
[[gnu::always_inline]] inline void take_text(std::string_view* text, std::string_view value) { *text = value; }
template <class T>
[[gnu::always_inline]] inline void take_text(std::string_view* /*text*/, T /*value*/) {}

constexpr size_t texts_of(const CallPlan& plan) {
  size_t n = 0;
  for (size_t k = 0; k < plan.count; ++k) n += plan.args[k] == CallArg::Type::Quoted ? 1 : 0;
  return n;
}

template <const char* Name, class... A>
struct QuickRecord {
  static constexpr CallPlan plan = kPlan<Name, A...>;
  static constexpr bool has_outputs = ((type_of_argument<A>() == CallArg::Type::Output) || ...);
  static constexpr std::array<CallArg::Type, CallRecord::kArgs> types = quick_output_types<A...>(plan.input_words);
  template <class T>
  static constexpr size_t output_words() {
    if constexpr (type_of_argument<T>() != CallArg::Type::Output) return 0;
    return std::is_same_v<T, double*> ? 4 : 1;
  }
  static constexpr uint32_t count = static_cast<uint32_t>(plan.input_words + (output_words<A>() + ... + 0));

  template <size_t... I>
  static constexpr std::array<uint8_t, CallPlan::kMaxArgs> bytes_of(std::index_sequence<I...>) {
    return {static_cast<uint8_t>(quick_bytes<Name, I, A>())...};
  }
  template <size_t... I>
  static constexpr size_t total_bytes(std::index_sequence<I...>) {
    return (quick_bytes<Name, I, A>() + ... + 0);
  }
  // A call of one text at most whose fixed part fits, with a byte for its text's size, is kept as
  // a QuickCall while its text fits too.
  static constexpr size_t fixed = total_bytes(std::index_sequence_for<A...>());
  static constexpr size_t text_bytes = texts_of(plan);  // its size's byte, if it has one
  static constexpr bool compact = text_bytes <= 1 && fixed + text_bytes <= QuickCall::kBytes;
  static constexpr size_t text_room = compact ? QuickCall::kBytes - fixed - text_bytes : 0;
  static constexpr QuickShape shape{Name, &plan, count, types, bytes_of(std::index_sequence_for<A...>())};

  // The record of the answered call, in the ring's next slot.
  template <class... M>
  [[gnu::always_inline]] static void write(CallLog& log, M... args) {
    if constexpr (compact) {
      std::string_view text;
      (take_text(&text, args), ...);
      if (text.size() <= text_room && !null_triples(std::index_sequence_for<M...>(), args...)) {
        QuickCall& quick = CallRecorder::quick_call(log);
        quick.shape = &shape;
        write_bytes(log, quick.bytes, std::index_sequence_for<M...>(), args...);
        if constexpr (text_bytes == 1) {
          quick.bytes[fixed] = text.data() != nullptr ? static_cast<unsigned char>(text.size()) : QuickCall::kNullText;
          if (!text.empty()) std::memcpy(quick.bytes + fixed + 1, text.data(), text.size());
        }
        return;
      }
    }
    CallRecord& record = CallRecorder::quick_record(log);
    record.reset(Name, plan);
    write_inputs<Name>(&record, log, record.words, std::index_sequence_for<M...>(), args...);
    if constexpr (has_outputs) {
      for (size_t k = plan.input_words; k < count; ++k) record.types[k] = types[k];
      record.count = count;
      uint64_t* word = record.words + plan.input_words;
      ((word = write_quick_output(word, args)), ...);
    }
  }

 private:
  template <class... M, size_t... I>
  [[gnu::always_inline]] static bool null_triples(std::index_sequence<I...>, M... args) {
    return (null_triple<Name, I>(args) || ...);
  }
  template <class... M, size_t... I>
  [[gnu::always_inline]] static void write_bytes(CallLog& log, unsigned char* at, std::index_sequence<I...>,
                                                 M... args) {
    ((at = write_quick_bytes<Name, I>(log, at, args)), ...);
  }
};

// ---- the function the plug-in calls -------------------------------------------------------------

// What a host function answers when its body throws: what a failing host answers, with a note
// of an allocation that failed, or a failure of the host for anything else.
void answered_after_exception(CallLog& log, const char* function, bool out_of_memory) noexcept;

// The function's own quick path when it has one and nothing watches the call, otherwise the
// call's recorder, named, with the call's inputs, then the body, in line. With no Host, or when
// the body throws, it answers none or 0.
template <class Fn, auto Body, const char* Name>
struct Bound;
template <class R, class... A, R (*Body)(CallRecorder&, A...), const char* Name>
struct Bound<R(TAMREL_CDECL*)(A...), Body, Name> {
  static R TAMREL_CDECL call(A... args) noexcept;
  // The recorded call, out of line so that a quick path stays small.
  [[gnu::noinline]] static R recorded(CallLog* log, A... args) noexcept;
};

// Out of line, so that only the body's file makes them (see host_functions.cpp).
template <class R, class... A, R (*Body)(CallRecorder&, A...), const char* Name>
R TAMREL_CDECL Bound<R(TAMREL_CDECL*)(A...), Body, Name>::call(A... args) noexcept {
  CallLog* log = current_models.log;
  if constexpr (QuickPath<Name>::defined) {
    static_assert(noexcept(QuickPath<Name>::answer(measured(args)...)), "a quick path throws nothing");
    if (log != nullptr && CallRecorder::quick_path_open(*log)) {
      const auto quick = [log](auto... taken) -> std::optional<R> {
        std::optional<R> answer = QuickPath<Name>::answer(taken...);
        if (answer) QuickRecord<Name, A...>::write(*log, taken...);
        return answer;
      };
      if (const std::optional<R> answer = quick(measured(args)...)) return *answer;
    }
  }
  return recorded(log, args...);
}

template <class R, class... A, R (*Body)(CallRecorder&, A...), const char* Name>
R Bound<R(TAMREL_CDECL*)(A...), Body, Name>::recorded(CallLog* log, A... args) noexcept {
  if (log == nullptr) return R();
  try {
    CallRecorder call(log, Name, kPlan<Name, A...>);
    write_inputs<Name>(&call.record(), *log, call.record().words, std::index_sequence_for<A...>(), args...);
    if (call.on()) keep_input_texts<Name>(call, std::index_sequence_for<A...>(), args...);
    if (call.refused()) return R();
    return Body(call, args...);
  } catch (const std::bad_alloc&) {
    answered_after_exception(*log, Name, true);
  } catch (...) {
    answered_after_exception(*log, Name, false);
  }
  return R();
}

template <class Fn>
using ResultOf = typename BodyOf<Fn>::result;

}  // namespace tamrel_host

// In namespace tamrel_host, before the body's parameters.
#define TAMREL_HOST_FUNCTION(name)                                         \
  template struct Bound<name##_fn, &bodies::name, names::name>; /* made */ \
  [[gnu::always_inline]] inline ResultOf<name##_fn> bodies::name

#endif
