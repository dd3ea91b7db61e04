// The checks of every handle the plug-in passes (of the right kind, given out by the host,
// alive), the deletion of an armature with what it carries, and the texts kept once.
#include "scene_model.h"

#include <cstring>
#include <string>

#include "handle_checks.h"

namespace tamrel_host {

// Reached from object() once its quick look has found nothing, so this path is there to record the
// failure. Objects have no alive flag, hence the test that accepts any entry.
ObjectEntry* SceneModel::checked_object(Handle h, CallRecorder& call) {
  return checked(objects, h, Kind::Object, call, always<ObjectEntry>);
}
// A deleted armature keeps its place in the table with alive cleared, so besides a bad handle this
// also has to catch one that was good once.
ArmatureEntry* SceneModel::checked_armature(Handle h, CallRecorder& call) {
  return checked(armatures, h, Kind::Armature, call, is_alive<ArmatureEntry>);
}
HandleEntry* SceneModel::checked_handle(Handle h, CallRecorder& call) {
  return checked(handles, h, Kind::ArmatureHandle, call, is_alive<HandleEntry>);
}
// Ids start at 1, which leaves 0 for a failure already recorded by checked_id. An action has no
// life of its own: it is dead as soon as the handle it was made on is, and that is recorded here.
// The entry is returned as a copy.
std::optional<ActionEntry> SceneModel::action(Handle h, CallRecorder& call) const {
  const uint32_t id = checked_id(actions.size(), h, Kind::Action, call);
  if (id == 0) return std::nullopt;
  const ActionEntry entry = actions[id - 1];
  if (!action_alive(entry)) {
    dead(h, call);
    return std::nullopt;
  }
  return entry;
}
SceneEntry* SceneModel::scene(Handle h, CallRecorder& call) {
  return checked(scenes, h, Kind::Scene, call, is_alive<SceneEntry>);
}
FormatEntry* SceneModel::format(Handle h, CallRecorder& call) {
  return checked(formats, h, Kind::Format, call, is_alive<FormatEntry>);
}

// Entries are only marked, not erased: an id is a position in its table, so erasing one would make
// later ids name other entries. The actions need no pass of their own, as action_alive reads the
// flag of their handle. A run with first 5 and count 3 clears the flags at indices 4, 5 and 6.
void SceneModel::delete_armature(ArmatureEntry& entry) {
  entry.alive = false;
  entry.for_each_handle([this](uint32_t id) { handles[id - 1].alive = 0; });
  entry.record.data.clear();
}

std::vector<Handle> SceneModel::live_armatures() const {
  std::vector<Handle> out;
  for (const ArmatureEntry& entry : armatures) {
    if (entry.alive) out.push_back(entry.record.armature);
  }
  return out;
}

// The pointer leads into the armature table, so it holds only until that table grows. The list is
// rebuilt from the runs when its length differs from the count; make_handle takes an index, hence
// the id less 1.
const ArmatureRecord* SceneModel::armature_record(Handle armature) {
  ArmatureEntry* entry = find_armature(armature);
  if (entry == nullptr) return nullptr;
  std::vector<Handle>& listed = entry->record.handles;
  if (listed.size() != entry->handle_count) {  // handles are only ever added
    listed.clear();
    listed.reserve(entry->handle_count);
    entry->for_each_handle([&](uint32_t id) { listed.push_back(make_handle(Kind::ArmatureHandle, id - 1)); });
  }
  return &entry->record;
}

std::optional<HandleRecord> SceneModel::handle_record(Handle handle) const {
  const HandleEntry* entry = quiet(handles, handle, Kind::ArmatureHandle);
  if (entry == nullptr || !entry->alive) return std::nullopt;
  HandleRecord record;
  record.color = entry->color;
  record.color_set = entry->color_set != 0;
  record.position_set = entry->position_set != 0;
  record.position = Point{entry->position[0], entry->position[1], entry->position[2]};
  record.position_type = entry->position_type;
  record.options = entry->options;
  record.handle = handle;
  record.armature = make_handle(Kind::Armature, entry->armature - 1);
  record.name = names.at(entry->name);
  record.icon = interned_text(entry->icon);
  record.active_icon = interned_text(entry->active_icon);
  // Id 0 means no action and needs its own case: less 1 it would wrap to 4294967295 and name an
  // action that does not exist.
  record.first_action = entry->first_action == 0 ? nullptr : make_handle(Kind::Action, entry->first_action - 1);
  record.action_count = entry->action_count;
  return record;
}

// Takes only what lies in the handle's own entry, so unlike handle_record it touches neither the
// name store nor the kept texts.
std::optional<HandleLook> SceneModel::handle_look(Handle handle) const {
  const HandleEntry* entry = live_handle(handle);
  if (entry == nullptr) return std::nullopt;
  HandleLook look;
  look.color = entry->color;
  look.color_set = entry->color_set != 0;
  look.position_set = entry->position_set != 0;
  look.position_type = entry->position_type;
  look.position = Point{entry->position[0], entry->position[1], entry->position[2]};
  return look;
}

Handle SceneModel::handle_named(Handle armature, const std::string& name) const {
  const ArmatureEntry* entry = find_armature(armature);
  if (entry == nullptr) return nullptr;
  Handle found = nullptr;
  // The walk over the runs cannot stop early, so the null test keeps the first match when names
  // repeat and spares the later comparisons.
  entry->for_each_handle([&](uint32_t id) {
    if (found == nullptr && names.at(handles[id - 1].name) == name) {
      found = make_handle(Kind::ArmatureHandle, id - 1);
    }
  });
  return found;
}

Handle SceneModel::edit_armature_of(Handle object) const {
  for (const ArmatureEntry& entry : armatures) {
    if (!entry.alive) continue;
    for (const auto& block : entry.record.data) {
      // A block counts as belonging to the object when its first bytes are the object's handle.
      // Shorter blocks are skipped so that the copy does not read past their end, and memcpy is
      // used because the bytes need not be aligned for a Handle.
      if (block.second.size() < sizeof(Handle)) continue;
      Handle stored = nullptr;
      std::memcpy(&stored, block.second.data(), sizeof stored);
      if (stored == object) return entry.record.armature;
    }
  }
  return nullptr;
}

std::optional<ActionRecord> SceneModel::action_record(Handle action) const {
  const std::optional<ActionEntry> entry = find_action(action);
  if (!entry || !action_alive(*entry)) return std::nullopt;
  ActionRecord record;
  record.action = action;
  record.handle = make_handle(Kind::ArmatureHandle, entry->handle - 1);
  record.a = entry->a;
  record.b = entry->b;
  record.module = module_text(entry->module);
  return record;
}

// A plain walk over the kept texts. A hit goes through found(), so the next look-up of the same
// text ends at its first comparison; a miss leaves the last one found in place.
uint16_t SceneModel::find_interned(std::string_view text) {
  for (size_t i = 0; i < interned_.size(); ++i) {
    if (interned_[i] == text) return found(static_cast<uint16_t>(i + 1));
  }
  return 0;
}

uint16_t SceneModel::intern(const char* text) {
  // Looked up before it is kept, so that a text seen before costs no allocation; the one found
  // last is tried first.
  if (text == nullptr) text = "";
  if (const uint16_t kept = interned_id(text)) return kept;
  // Ids are 16 bits wide and 0 means none, so 1 to 65535 is all there is to give out.
  if (interned_.size() == UINT16_MAX) {
    log_.fail(FailureKind::StoreFull, "more than " + std::to_string(UINT16_MAX) + " different icon and module names; " +
                                          quoted(text) + " is not kept");
    return 0;
  }
  // Adding at the end of a deque leaves its other elements where they are, so last_text_ and the
  // pointers from interned_text stay good. The new size is the new text's id.
  interned_.emplace_back(text);
  return found(static_cast<uint16_t>(interned_.size()));
}

}  // namespace tamrel_host
