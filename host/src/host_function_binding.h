// How a host function is made: its body, named after it, takes the call's recorder and then
// exactly the arguments of its `name_fn` type; TAMREL_HOST_FUNCTION(name) before the body's
// parameters binds it. The one construct checks the body against the type (a body of other
// parameters is no declared function, and does not compile), names the recorder, and makes the
// function the plug-in calls: Bound<...>::call, made in the body's own file so that the body
// is in line there. The table of host functions (host_functions.cpp) takes each from the list.
//
//   TAMREL_HOST_FUNCTION(fxConEnable)(CallRecorder& call, H control) { ... }
#ifndef TAMREL_HOST_HOST_FUNCTION_BINDING_H
#define TAMREL_HOST_HOST_FUNCTION_BINDING_H

#include <new>
#include <optional>

#include "call_log.h"
#include "call_recorder.h"
#include "current_models.h"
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

// What a host function answers when its body throws: what a failing host answers, with a note
// of an allocation that failed, or a failure of the host for anything else.
void answered_after_exception(CallLog& log, const char* function, bool out_of_memory) noexcept;

// A function's own quick path, for the calls made a million at a time: when its file defines one
// (before TAMREL_HOST_FUNCTION), a call nothing watches first asks it, and it answers (writing
// the call's record with CallRecorder::quick_record and changing what the body would) or gives
// none, and the body runs. It takes the body's own common case, through the same helpers as the
// body; the tests compare what both paths record and answer.
template <const char* Name>
struct QuickPath {
  static constexpr bool defined = false;
};

// The function the plug-in calls: the function's own quick path when it has one and nothing
// watches the call, otherwise the call's recorder, named, then the body, in line. With no Host,
// or when the body throws, it answers none or 0.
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
    static_assert(noexcept(QuickPath<Name>::answer(*log, args...)), "a quick path throws nothing");
    if (log != nullptr && CallRecorder::quick_path_open(*log)) {
      if (const std::optional<R> answer = QuickPath<Name>::answer(*log, args...)) return *answer;
    }
  }
  return recorded(log, args...);
}

template <class R, class... A, R (*Body)(CallRecorder&, A...), const char* Name>
R Bound<R(TAMREL_CDECL*)(A...), Body, Name>::recorded(CallLog* log, A... args) noexcept {
  if (log == nullptr) return R();
  try {
    CallRecorder call(log, Name);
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
