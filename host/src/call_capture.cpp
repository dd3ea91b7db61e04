// Host calls kept whole, and made again through a host's function table.
#include "tamrel_host/call_capture.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "call_log.h"
#include "captured_calls.h"
#include "host_function_binding.h"
#include "host_functions.h"

namespace tamrel_host {

// ---- the store ------------------------------------------------------------------------------------

void CapturedCalls::add(const CallRecord& record) {
  const CallPlan& plan = *record.plan;
  if (first_cut_ == kNone) {
    size_t word = 0;
    for (size_t a = 0; a < plan.count; ++a) {
      const uint64_t bits = record.words[word];
      if (plan.args[a] == CallArg::Type::Quoted && bits != CallArg::kNullWord && ((bits >> 16) & CallArg::kCut) != 0)
        first_cut_ = calls_.size();
      word += CallArg::input_words(plan.args[a]);
    }
  }
  calls_.push_back(
      Call{record.function, record.plan, words_.size(), texts_.size(), record.count, record.text_used, record.cut});
  words_.insert(words_.end(), record.words, record.words + record.count);
  types_.insert(types_.end(), record.types, record.types + record.count);
  texts_.append(record.text, record.text_used);
}

void CapturedCalls::rebuild(size_t i, CallRecord* record) const {
  const Call& c = calls_[i];
  record->reset(c.function, *c.plan);
  record->count = c.count;
  record->text_used = c.text_used;
  record->cut = c.cut;
  std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(c.first_word), c.count, record->words);
  std::copy_n(types_.begin() + static_cast<std::ptrdiff_t>(c.first_word), c.count, record->types);
  std::copy_n(texts_.begin() + static_cast<std::ptrdiff_t>(c.first_text), c.text_used, record->text);
}

void CapturedCalls::clear() {
  calls_.clear();
  plugin_calls_.clear();
  words_.clear();
  types_.clear();
  texts_.clear();
  first_cut_ = kNone;
}

CallCapture::CallCapture() : calls_(std::make_unique<CapturedCalls>()) {}
CallCapture::~CallCapture() = default;

size_t CallCapture::size() const { return calls_->size(); }

std::string CallCapture::line(size_t i) const {
  CallRecord record;
  calls_->rebuild(i, &record);
  return record.line();
}

size_t CallCapture::plugin_calls() const { return calls_->plugin_calls().size(); }

std::string CapturedCalls::cut_problem() const {
  if (first_cut_ == kNone) return "";
  return "call " + std::to_string(first_cut_ + 1) + " (" + calls_[first_cut_].function +
         ") passed a text longer than a call's record keeps";
}

std::string CallCapture::why_not_replayable() const { return calls_->cut_problem(); }

void CallCapture::clear() { calls_->clear(); }

// ---- the replay -----------------------------------------------------------------------------------

// Every call made ready before the first is made, so that making one costs no more than the
// call itself: its function, the function that makes it, and its arguments, rebuilt from the
// record once (texts copied with their ends, triples, the callbacks and pointers this host knows)
// into blocks that stay where they are. Out pointers point into buffers shared by all calls, as
// many values each as the largest number any call passes could ask to be written (a size, a
// capacity or an index).
struct PluginCallReplay::Space {
  struct Ready {
    void* function;
    void (*make)(void* function, const void* arguments);
    const void* arguments;
  };
  std::vector<Ready> ready;

  // Blocks of bytes that stay where they are.
  static constexpr size_t kBlock = size_t{1} << 20;
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  size_t used = kBlock;
  void* take(size_t size, size_t align) {
    size_t at = (used + align - 1) / align * align;
    if (at + size > kBlock) {
      blocks.push_back(std::make_unique<unsigned char[]>(std::max(kBlock, size)));
      at = 0;
    }
    used = at + size;
    return blocks.back().get() + at;
  }

  std::vector<uint64_t> out;
  size_t out_values = 0;                           // values of 8 bytes an out pointer has
  std::unordered_map<uint64_t, size_t> stand_ins;  // the stand-in of each unknown callback's id
  const CallLog* log = nullptr;
};

namespace {

using Space = PluginCallReplay::Space;

// Values an out pointer may need at most: beyond, the replay refuses the calls.
constexpr size_t kMostOutValues = size_t{1} << 22;
constexpr size_t kLeastOutValues = 16;

// Callbacks of the same type that do nothing, each its own function: they stand for the plug-in's
// callbacks that this host has not seen, one for each, so that the host tells them apart as it
// told the plug-in's apart.
constexpr size_t kStandIns = 64;
template <class Fn, size_t K>
struct StandIn;
template <class R, class... P, size_t K>
struct StandIn<R(TAMREL_CDECL*)(P...), K> {
  static R TAMREL_CDECL call(P...) { return R(); }
};
template <class Fn, size_t... K>
Fn stand_in(size_t k, std::index_sequence<K...>) {
  static constexpr Fn kAll[] = {&StandIn<Fn, K>::call...};
  return kAll[k < sizeof...(K) ? k : sizeof...(K) - 1];
}

char unknown_pointer;  // what stands for a plug-in pointer this host has not seen

template <const char* Name, class Fn>
struct Replayer;
template <const char* Name, class R, class... A>
struct Replayer<Name, R(TAMREL_CDECL*)(A...)> {
  static constexpr CallPlan plan = kPlan<Name, A...>;
  using Arguments = std::tuple<A...>;
  static_assert(std::is_trivially_destructible_v<Arguments>, "arguments that need no ending");

  // The word of each argument (inputs only), and the slot of each out pointer among them.
  static constexpr std::array<size_t, sizeof...(A) + 1> word_at() {
    std::array<size_t, sizeof...(A) + 1> at{};
    for (size_t a = 0; a < plan.count; ++a) at[a + 1] = at[a] + CallArg::input_words(plan.args[a]);
    return at;
  }
  static constexpr std::array<size_t, sizeof...(A) + 1> out_slot() {
    std::array<size_t, sizeof...(A) + 1> slot{};
    for (size_t a = 0; a < plan.count; ++a) slot[a + 1] = slot[a] + (plan.args[a] == CallArg::Type::Output ? 1 : 0);
    return slot;
  }
  static constexpr size_t kOuts = out_slot()[sizeof...(A)];

  // The out pointers of the call and the values each may need; false when more than the
  // replay gives.
  static bool out_need(const CapturedCalls::View& call, size_t* outs, size_t* values) {
    *outs = kOuts;
    *values = 0;
    if constexpr (kOuts != 0) {
      size_t most = kLeastOutValues;
      for (size_t a = 0; a < plan.count; ++a) {
        if (plan.args[a] != CallArg::Type::Int) continue;
        const auto value = static_cast<int64_t>(call.words[word_at()[a]]);
        if (value < 0) continue;
        if (static_cast<uint64_t>(value) >= kMostOutValues) return false;
        most = std::max(most, static_cast<size_t>(value) + 1);
      }
      *values = most;
    }
    return true;
  }

  template <size_t I, class T>
  static T argument(const CapturedCalls::View& call, Space& space) {
    constexpr CallArg::Type type = kArgumentType<Name, I, T>;
    const uint64_t* word = call.words + word_at()[I];
    if constexpr (type == CallArg::Type::Output) {
      return reinterpret_cast<T>(space.out.data() + out_slot()[I] * space.out_values);
    } else if constexpr (type == CallArg::Type::HandleWord) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle's word as the plug-in passed it
      return reinterpret_cast<T>(static_cast<uintptr_t>(*word));
    } else if constexpr (type == CallArg::Type::Int) {
      return static_cast<T>(static_cast<int64_t>(*word));
    } else if constexpr (type == CallArg::Type::Float) {
      return word_float(*word);
    } else if constexpr (type == CallArg::Type::Quoted) {
      if (*word == CallArg::kNullWord) return nullptr;
      const size_t size = static_cast<uint16_t>(*word >> 16) & ~CallArg::kCut;
      auto* text = static_cast<char*>(space.take(size + 1, 1));
      std::copy_n(call.text + (*word & 0xFFFF), size, text);
      text[size] = '\0';
      return text;
    } else if constexpr (type == CallArg::Type::DoubleTriple || type == CallArg::Type::FloatTriple) {
      if (*word == CallArg::kNullWord) return nullptr;
      using Element = std::remove_const_t<std::remove_pointer_t<T>>;
      auto* triple = static_cast<Element*>(space.take(3 * sizeof(Element), alignof(Element)));
      for (size_t k = 0; k < 3; ++k) {
        if constexpr (std::is_same_v<Element, double>) {
          triple[k] = word_double(word[1 + k]);
        } else {
          triple[k] = word_float(word[1 + k]);
        }
      }
      return triple;
    } else if constexpr (type == CallArg::Type::Callback) {
      if (*word == 0) return nullptr;
      if (const void* known = space.log->function_of(static_cast<int>(*word)))
        return reinterpret_cast<T>(const_cast<void*>(known));
      const size_t k = space.stand_ins.emplace(*word, space.stand_ins.size()).first->second;
      return stand_in<T>(k, std::make_index_sequence<kStandIns>());
    } else {
      static_assert(type == CallArg::Type::Pointer, "a plug-in pointer");
      if (*word == 0) return nullptr;
      const void* known = space.log->pointer_of(static_cast<int>(*word));
      return static_cast<T>(const_cast<void*>(known != nullptr ? known : &unknown_pointer));
    }
  }

  template <size_t... I>
  static const void* arguments(const CapturedCalls::View& call, Space& space, std::index_sequence<I...>) {
    return new (space.take(sizeof(Arguments), alignof(Arguments))) Arguments(argument<I, A>(call, space)...);
  }
  static const void* ready(const CapturedCalls::View& call, Space& space) {
    return arguments(call, space, std::index_sequence_for<A...>());
  }

  static void make(void* function, const void* ready_arguments) {
    std::apply(reinterpret_cast<R(TAMREL_CDECL*)(A...)>(function), *static_cast<const Arguments*>(ready_arguments));
  }
};

struct Replay {
  bool (*out_need)(const CapturedCalls::View&, size_t*, size_t*);
  const void* (*ready)(const CapturedCalls::View&, Space&);
  void (*make)(void*, const void*);
};

// Each host function the plug-in calls, with its replay, by the name its records give.
const std::unordered_map<const char*, Replay>& replays() {
  static const std::unordered_map<const char*, Replay> table = {
#define X(name, group)                                                                                        \
  {names::name, Replay{&Replayer<names::name, name##_fn>::out_need, &Replayer<names::name, name##_fn>::ready, \
                       &Replayer<names::name, name##_fn>::make}},
      TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
  };
  return table;
}

}  // namespace

PluginCallReplay::PluginCallReplay(const CapturedCalls& calls, const CallLog& log)
    : calls_(calls), space_(std::make_unique<Space>()) {
  Space& space = *space_;
  space.log = &log;
  problem_ = calls.cut_problem();
  if (!problem_.empty()) return;
  // The function and the replay of each call, then the room of the out pointers, then the
  // arguments.
  struct Found {
    void* function;
    const Replay* replay;
  };
  std::unordered_map<const char*, Found> by_name;
  std::vector<Found> found;
  found.reserve(calls.size());
  size_t outs = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const CapturedCalls::View call = calls.at(i);
    auto known = by_name.find(call.function);
    if (known == by_name.end()) {
      const auto replay = replays().find(call.function);
      void* function = host_function(call.function);
      if (replay == replays().end() || function == nullptr) {
        problem_ = std::string("no replay of ") + call.function;
        return;
      }
      known = by_name.emplace(call.function, Found{function, &replay->second}).first;
    }
    found.push_back(known->second);
    size_t call_outs = 0, values = 0;
    if (!known->second.replay->out_need(call, &call_outs, &values)) {
      problem_ = "call " + std::to_string(i + 1) + " (" + call.function +
                 ") asks for more values through its out pointers than the replay gives";
      return;
    }
    outs = std::max(outs, call_outs);
    space.out_values = std::max(space.out_values, values);
  }
  space.out.assign(outs * space.out_values, 0);
  space.ready.reserve(calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    space.ready.push_back(
        Space::Ready{found[i].function, found[i].replay->make, found[i].replay->ready(calls.at(i), space)});
  }
}

PluginCallReplay::~PluginCallReplay() = default;

int32_t PluginCallReplay::next() {
  const std::vector<CapturedCalls::PluginCall>& plugin_calls = calls_.plugin_calls();
  if (!problem_.empty()) return 0;
  if (next_ == plugin_calls.size()) {
    problem_ = "the host called the plug-in more often than the capture holds (" + std::to_string(plugin_calls.size()) +
               " calls)";
    return 0;
  }
  const CapturedCalls::PluginCall& call = plugin_calls[next_++];
  const Space::Ready* ready = space_->ready.data();
  for (size_t i = call.first; i < call.end; ++i) ready[i].make(ready[i].function, ready[i].arguments);
  return call.answer;
}

}  // namespace tamrel_host
