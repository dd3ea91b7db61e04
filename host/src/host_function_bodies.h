// The bodies of the host functions, one a function of the list, named after it: each takes the
// call's recorder and then exactly the arguments of its `name_fn` type, so that a body of
// another signature is left undefined and the host does not link. The table of host functions
// (host_functions.cpp) wraps each in the function the plug-in calls; the files of functions/
// define them, a file a group.
#ifndef TAMREL_HOST_HOST_FUNCTION_BODIES_H
#define TAMREL_HOST_HOST_FUNCTION_BODIES_H

#include "call_recorder.h"
#include "tamrel/host_api.h"
#include "tamrel/host_function_list.h"

namespace tamrel_host {

template <class Fn>
struct BodyOf;
template <class R, class... A>
struct BodyOf<R(TAMREL_CDECL*)(A...)> {
  using type = R(CallRecorder&, A...);
};

namespace bodies {
#define X(name, group) BodyOf<name##_fn>::type name;
TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
}  // namespace bodies

}  // namespace tamrel_host

#endif
