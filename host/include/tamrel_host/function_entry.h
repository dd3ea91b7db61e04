// One row of a host's table of functions: the name the lookup answers, its group and the function
// handed out. A row is made by TAMREL_FUNCTION_ENTRY(name, group, function), which takes the name
// once and compiles only when `function` has exactly the type `name_fn` of
// tamrel/function_types.h. The stand-in host and the benchmarks' null host both make their
// tables this way, from the list in tamrel/host_function_list.h.
#ifndef TAMREL_HOST_FUNCTION_ENTRY_H
#define TAMREL_HOST_FUNCTION_ENTRY_H

#include <cstdint>

#include "tamrel/host_api.h"

namespace tamrel_host {

struct FunctionEntry {
  const char* name;
  int32_t group;
  void* function;
};

template <class T>
struct Exactly {
  using type = T;
};

// `Fn` is given, never deduced: a function of another type does not convert to it.
template <class Fn>
FunctionEntry typed_entry(const char* name, int32_t group, typename Exactly<Fn>::type function) noexcept {
  return FunctionEntry{name, group, reinterpret_cast<void*>(function)};
}

}  // namespace tamrel_host

#define TAMREL_FUNCTION_ENTRY(name, group, function) \
  ::tamrel_host::typed_entry<name##_fn>(#name, static_cast<int32_t>(group), function)

#endif
