// The check of a handle the plug-in passes: of the right kind, given out by the host, alive.
#ifndef TAMREL_HOST_HANDLE_CHECKS_H
#define TAMREL_HOST_HANDLE_CHECKS_H

#include <string>

#include "call_recorder.h"
#include "host_text.h"

namespace tamrel_host {

// The id of `h` among `size` entries of that kind, or 0 after a failure with the call: a null
// handle, one of another kind, or one never given out.
inline uint32_t checked_id(size_t size, Handle h, Kind kind, CallRecorder& call) {
  // The text of a failure is made only when there is one.
  const auto what = [&call] { return std::string(call.function()) + ": "; };
  if (h == nullptr) {
    call.fail(FailureKind::NullHandle, what() + "null handle where " + kind_name(kind) + " was expected");
    return 0;
  }
  const Kind actual = handle_kind(h);
  if (actual == Kind::None) {
    call.fail(FailureKind::UnknownHandle,
              what() + handle_text(h) + " was never given out by the host (" + kind_name(kind) + " expected)");
    return 0;
  }
  if (actual != kind) {
    call.fail(FailureKind::WrongKind,
              what() + handle_text(h) + " is of the wrong kind (" + kind_name(kind) + " expected)");
    return 0;
  }
  const uint32_t id = handle_id(h);
  if (id == 0 || id > size) {
    call.fail(FailureKind::UnknownHandle, what() + handle_text(h) + " was never given out by the host");
    return 0;
  }
  return id;
}

// The failure of a handle that was given out and is dead; false.
inline bool dead(Handle h, CallRecorder& call) {
  call.fail(FailureKind::DeadHandle, std::string(call.function()) + ": " + handle_text(h) + " is dead (deleted)");
  return false;
}

// The entry of `h` in `entries`, or null after a failure with the call: as checked_id(), or
// (with `alive`) a deleted one.
template <class Entries, class Alive>
typename Entries::value_type* checked(Entries& entries, Handle h, Kind kind, CallRecorder& call, Alive alive) {
  const uint32_t id = checked_id(entries.size(), h, kind, call);
  if (id == 0) return nullptr;
  auto& entry = entries[id - 1];
  if (!alive(entry)) {
    dead(h, call);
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
