// The check of a handle the plug-in passes: of the right kind, given out by the host, alive.
#ifndef TAMREL_HOST_HANDLE_CHECKS_H
#define TAMREL_HOST_HANDLE_CHECKS_H

#include <string>

#include "call_recorder.h"
#include "host_text.h"

namespace tamrel_host {

// The entry of `h` in `entries`, or null after a failure with the call: a null handle, one of
// another kind, one never given out, or (with `alive`) a deleted one.
template <class Entries, class Alive>
typename Entries::value_type* checked(Entries& entries, Handle h, Kind kind, CallRecorder& call, Alive alive) {
  // The text of a failure is made only when there is one.
  const auto what = [&call] { return std::string(call.function()) + ": "; };
  if (h == nullptr) {
    call.fail(FailureKind::NullHandle, what() + "null handle where " + kind_name(kind) + " was expected");
    return nullptr;
  }
  const Kind actual = handle_kind(h);
  if (actual == Kind::None) {
    call.fail(FailureKind::UnknownHandle,
              what() + handle_text(h) + " was never given out by the host (" + kind_name(kind) + " expected)");
    return nullptr;
  }
  if (actual != kind) {
    call.fail(FailureKind::WrongKind,
              what() + handle_text(h) + " is of the wrong kind (" + kind_name(kind) + " expected)");
    return nullptr;
  }
  const uint32_t id = handle_id(h);
  if (id == 0 || id > entries.size()) {
    call.fail(FailureKind::UnknownHandle, what() + handle_text(h) + " was never given out by the host");
    return nullptr;
  }
  auto& entry = entries[id - 1];
  if (!alive(entry)) {
    call.fail(FailureKind::DeadHandle, what() + handle_text(h) + " is dead (deleted)");
    return nullptr;
  }
  return &entry;
}

template <class Entry>
inline bool is_alive(const Entry& entry) {
  return entry.alive;
}
template <class Entry>
inline bool always(const Entry&) {
  return true;
}

}  // namespace tamrel_host

#endif
