// Host calls kept whole, and made again through a host's function table.
#include "tamrel_host/call_capture.h"

#include <algorithm>
#include <array>
#include <string>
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

std::string CallCapture::why_not_replayable() const {
  const size_t cut = calls_->first_cut();
  if (cut == calls_->size()) return "";
  return "call " + std::to_string(cut + 1) + " (" + calls_->at(cut).function +
         ") passed a text longer than a call's record keeps";
}

void CallCapture::clear() { calls_->clear(); }

// ---- the replay -----------------------------------------------------------------------------------

// What the arguments of one call are made of, kept while the call runs: its texts and triples,
// and the buffers its out pointers point into (as many values each as the call's largest number
// could ask to be written: a size, a capacity or an index). And the stand-ins given for the
// plug-in's callbacks that this host has not seen.
struct PluginCallReplay::Space {
  std::array<std::string, CallPlan::kMaxArgs> texts;
  std::array<std::array<double, 3>, CallPlan::kMaxArgs> doubles{};
  std::array<std::array<float, 3>, CallPlan::kMaxArgs> floats{};
  std::vector<uint64_t> out;
  size_t out_values = 0;  // values of 8 bytes an out pointer has
  size_t stand_ins = 0;   // callbacks stood in for so far
  const CallLog* log = nullptr;
  // The function and the replay of each call, looked up before.
  using Replay = bool (*)(void*, const CapturedCalls::View&, Space&);
  struct Made {
    void* function;
    Replay replay;
  };
  std::vector<Made> made;
};

namespace {

using Space = PluginCallReplay::Space;

// Values an out pointer may need at most: beyond, the replay refuses the call.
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

  template <size_t I, class T>
  static T argument(const CapturedCalls::View& call, Space& space) {
    constexpr CallArg::Type type = kArgumentType<Name, I, T>;
    const uint64_t* word = call.words + word_at()[I];
    if constexpr (type == CallArg::Type::Output) {
      return reinterpret_cast<T>(space.out.data() + out_slot()[I] * space.out_values);
    } else if constexpr (type == CallArg::Type::HandleWord) {
      return reinterpret_cast<T>(static_cast<uintptr_t>(*word));
    } else if constexpr (type == CallArg::Type::Int) {
      return static_cast<T>(static_cast<int64_t>(*word));
    } else if constexpr (type == CallArg::Type::Float) {
      return word_float(*word);
    } else if constexpr (type == CallArg::Type::Quoted) {
      if (*word == CallArg::kNullWord) return nullptr;
      const size_t size = static_cast<uint16_t>(*word >> 16) & ~CallArg::kCut;
      return space.texts[I].assign(call.text + (*word & 0xFFFF), size).c_str();
    } else if constexpr (type == CallArg::Type::DoubleTriple) {
      if (*word == CallArg::kNullWord) return nullptr;
      for (size_t k = 0; k < 3; ++k) space.doubles[I][k] = word_double(word[1 + k]);
      return space.doubles[I].data();
    } else if constexpr (type == CallArg::Type::FloatTriple) {
      if (*word == CallArg::kNullWord) return nullptr;
      for (size_t k = 0; k < 3; ++k) space.floats[I][k] = word_float(word[1 + k]);
      return space.floats[I].data();
    } else if constexpr (type == CallArg::Type::Callback) {
      if (*word == 0) return nullptr;
      if (const void* known = space.log->function_of(static_cast<int>(*word)))
        return reinterpret_cast<T>(const_cast<void*>(known));
      return stand_in<T>(space.stand_ins++, std::make_index_sequence<kStandIns>());
    } else {
      static_assert(type == CallArg::Type::Pointer, "a plug-in pointer");
      if (*word == 0) return nullptr;
      const void* known = space.log->pointer_of(static_cast<int>(*word));
      return static_cast<T>(const_cast<void*>(known != nullptr ? known : &unknown_pointer));
    }
  }

  // The room the call's out pointers need: false when it is more than the replay gives.
  static bool make_room(const CapturedCalls::View& call, Space& space) {
    constexpr size_t outs = out_slot()[sizeof...(A)];
    if constexpr (outs == 0) {
      return true;
    } else {
      size_t most = kLeastOutValues;
      for (size_t a = 0; a < plan.count; ++a) {
        if (plan.args[a] != CallArg::Type::Int) continue;
        const auto value = static_cast<int64_t>(call.words[word_at()[a]]);
        if (value < 0) continue;
        if (static_cast<uint64_t>(value) >= kMostOutValues) return false;
        most = std::max(most, static_cast<size_t>(value) + 1);
      }
      if (most > space.out_values || space.out.size() < outs * space.out_values) {
        space.out_values = std::max(most, space.out_values);
        space.out.resize(outs * space.out_values);
      }
      return true;
    }
  }

  template <size_t... I>
  static void call_with(void* function, const CapturedCalls::View& call, Space& space, std::index_sequence<I...>) {
    const auto typed = reinterpret_cast<R(TAMREL_CDECL*)(A...)>(function);
    typed(argument<I, A>(call, space)...);
  }

  static bool make(void* function, const CapturedCalls::View& call, Space& space) {
    if (!make_room(call, space)) return false;
    call_with(function, call, space, std::index_sequence_for<A...>());
    return true;
  }
};

// Each host function the plug-in calls, with its replay, by the name its records give.
const std::unordered_map<const char*, Space::Replay>& replays() {
  static const std::unordered_map<const char*, Space::Replay> table = {
#define X(name, group) {names::name, &Replayer<names::name, name##_fn>::make},
      TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
  };
  return table;
}

}  // namespace

PluginCallReplay::PluginCallReplay(const CapturedCalls& calls, const CallLog& log)
    : calls_(calls), space_(std::make_unique<Space>()) {
  space_->log = &log;
  std::unordered_map<const char*, Space::Made> by_name;
  space_->made.reserve(calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    const char* name = calls.at(i).function;
    auto found = by_name.find(name);
    if (found == by_name.end()) {
      const auto replay = replays().find(name);
      void* function = host_function(name);
      if (replay == replays().end() || function == nullptr) {
        problem_ = std::string("no replay of ") + name;
        return;
      }
      found = by_name.emplace(name, Space::Made{function, replay->second}).first;
    }
    space_->made.push_back(found->second);
  }
  if (const size_t cut = calls.first_cut(); cut != calls.size()) {
    problem_ = "call " + std::to_string(cut + 1) + " (" + calls.at(cut).function +
               ") passed a text longer than a call's record keeps";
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
  for (size_t i = call.first; i < call.end; ++i) {
    const CapturedCalls::View view = calls_.at(i);
    const Space::Made& made = space_->made[i];
    if (!made.replay(made.function, view, *space_)) {
      problem_ = "call " + std::to_string(i + 1) + " (" + view.function +
                 ") asks for more values through its out pointers than the replay gives";
      return 0;
    }
  }
  return call.answer;
}

}  // namespace tamrel_host
