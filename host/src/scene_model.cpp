// The checks of every handle the plug-in passes (of the right kind, given out by the host,
// alive), the deletion of an armature with what it carries, and the texts kept once.
#include "scene_model.h"

#include <cstring>
#include <string>

#include "handle_checks.h"

namespace tamrel_host {

ObjectEntry* SceneModel::checked_object(Handle h, CallRecorder& call) {
  return checked(objects, h, Kind::Object, call, always<ObjectEntry>);
}
ArmatureEntry* SceneModel::checked_armature(Handle h, CallRecorder& call) {
  return checked(armatures, h, Kind::Armature, call, is_alive<ArmatureEntry>);
}
HandleEntry* SceneModel::checked_handle(Handle h, CallRecorder& call) {
  return checked(handles, h, Kind::ArmatureHandle, call, is_alive<HandleEntry>);
}
ActionEntry* SceneModel::action(Handle h, CallRecorder& call) {
  return checked(actions, h, Kind::Action, call, [this](const ActionEntry& entry) { return action_alive(entry); });
}
SceneEntry* SceneModel::scene(Handle h, CallRecorder& call) {
  return checked(scenes, h, Kind::Scene, call, is_alive<SceneEntry>);
}
FormatEntry* SceneModel::format(Handle h, CallRecorder& call) {
  return checked(formats, h, Kind::Format, call, is_alive<FormatEntry>);
}

void SceneModel::delete_armature(ArmatureEntry& entry) {
  entry.alive = false;
  entry.for_each_handle([this](uint32_t id) { handles[id - 1].alive = 0; });
  entry.record.data.clear();
}

uint16_t SceneModel::intern(const char* text) {
  // Looked up before it is kept, so that a text seen before costs no allocation; the one found
  // last is tried first.
  if (text == nullptr) text = "";
  if (last_interned_ != 0 && std::strcmp(interned_[last_interned_ - 1u].c_str(), text) == 0) return last_interned_;
  const std::string_view key = text;
  for (size_t i = 0; i < interned_.size(); ++i) {
    if (interned_[i] == key) return last_interned_ = static_cast<uint16_t>(i + 1);
  }
  if (interned_.size() == UINT16_MAX) {
    log_.fail(FailureKind::StoreFull, "more than " + std::to_string(UINT16_MAX) + " different icon and module names; " +
                                          quoted(text) + " is not kept");
    return 0;
  }
  interned_.emplace_back(key);
  return last_interned_ = static_cast<uint16_t>(interned_.size());
}

}  // namespace tamrel_host
