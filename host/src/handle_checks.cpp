// The checks of every handle the plug-in passes: of the right kind, given out by the host, alive;
// and the quiet lookups and the deletion of an armature with what it carries.
#include <string>

#include "host_impl.h"
#include "host_text.h"

namespace tamrel_host {

namespace {
// The entry of `h` in `entries`, or null after a failure with the call: a null handle, one of
// another kind, one never given out, or (with `alive`) a deleted one.
template <class Entries, class Alive>
typename Entries::value_type* checked(Entries& entries, Handle h, Kind kind, CallRecorder& call, Alive alive) {
  // The text of a failure is made only when there is one.
  const auto what = [&call] { return std::string(call.function()) + ": "; };
  if (h == nullptr) {
    call.fail(what() + "null handle where " + kind_name(kind) + " was expected");
    return nullptr;
  }
  const Kind actual = handle_kind(h);
  if (actual == Kind::None) {
    call.fail(what() + handle_text(h) + " was never given out by the host (" + kind_name(kind) + " expected)");
    return nullptr;
  }
  if (actual != kind) {
    call.fail(what() + handle_text(h) + " is of the wrong kind (" + kind_name(kind) + " expected)");
    return nullptr;
  }
  const uint32_t id = handle_id(h);
  if (id == 0 || id > entries.size()) {
    call.fail(what() + handle_text(h) + " was never given out by the host");
    return nullptr;
  }
  auto& entry = entries[id - 1];
  if (!alive(entry)) {
    call.fail(what() + handle_text(h) + " is dead (deleted)");
    return nullptr;
  }
  return &entry;
}

template <class Entry>
bool is_alive(const Entry& entry) {
  return entry.alive;
}
template <class Entry>
bool always(const Entry&) {
  return true;
}

}  // namespace

ObjectEntry* Host::Impl::checked_object(Handle h, CallRecorder& call) {
  return checked(objects, h, Kind::Object, call, always<ObjectEntry>);
}
ArmatureEntry* Host::Impl::checked_armature(Handle h, CallRecorder& call) {
  return checked(armatures, h, Kind::Armature, call, is_alive<ArmatureEntry>);
}
HandleEntry* Host::Impl::checked_handle(Handle h, CallRecorder& call) {
  return checked(handles, h, Kind::ArmatureHandle, call, is_alive<HandleEntry>);
}
ActionEntry* Host::Impl::action(Handle h, CallRecorder& call) {
  return checked(actions, h, Kind::Action, call, [this](const ActionEntry& entry) { return action_alive(entry); });
}
ControlRecord* Host::Impl::control(Handle h, CallRecorder& call) {
  return checked(controls, h, Kind::Control, call, always<ControlRecord>);
}
SceneEntry* Host::Impl::scene(Handle h, CallRecorder& call) {
  return checked(scenes, h, Kind::Scene, call, is_alive<SceneEntry>);
}
FormatEntry* Host::Impl::format(Handle h, CallRecorder& call) {
  return checked(formats, h, Kind::Format, call, is_alive<FormatEntry>);
}

ObjectEntry* Host::Impl::find_object(Handle h) { return quiet(objects, h, Kind::Object); }
ArmatureEntry* Host::Impl::find_armature(Handle h) {
  ArmatureEntry* entry = quiet(armatures, h, Kind::Armature);
  return entry && entry->alive ? entry : nullptr;
}

void Host::Impl::delete_armature(ArmatureEntry& entry) {
  entry.alive = false;
  entry.for_each_handle([this](uint32_t id) { handles[id - 1].alive = 0; });  // and with them their actions
  entry.record.data.clear();
}

const ModuleRecord* Host::Impl::module_of_type(int32_t type) const {
  for (const ModuleRecord& m : modules) {
    if (m.type == type) return &m;
  }
  return nullptr;
}

bool Host::Impl::action_alive(const ActionEntry& entry) const { return handles[entry.handle - 1].alive != 0; }

const ModuleRecord* Host::Impl::module_named(std::string_view name) const {
  for (const ModuleRecord& m : modules) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace tamrel_host
