// The checks of every handle the plug-in passes (of the right kind, given out by the host,
// alive), the deletion of an armature with what it carries, and the texts kept once.
#include "scene_model.h"

#include <cstring>
#include <string>
#include <utility>

#include "handle_checks.h"

namespace tamrel_host {

// Objects are only added here, not deleted, so the test is `always` where the other kinds ask
// whether the entry is alive.
ObjectEntry* SceneModel::checked_object(Handle h, CallRecorder& call) {
  return checked(objects_, h, Kind::Object, call, always<ObjectEntry>);
}
ArmatureEntry* SceneModel::checked_armature(Handle h, CallRecorder& call) {
  return checked(armatures_, h, Kind::Armature, call, is_alive<ArmatureEntry>);
}
HandleEntry* SceneModel::checked_handle(Handle h, CallRecorder& call) {
  return checked(handles_, h, Kind::ArmatureHandle, call, is_alive<HandleEntry>);
}
std::optional<ActionEntry> SceneModel::action(Handle h, CallRecorder& call) const {
  // Ids count from 1 and entries from 0, so id 5 is entry 4; id 0 means the handle was refused.
  const uint32_t id = checked_id(actions_.size(), h, Kind::Action, call);
  if (id == 0) return std::nullopt;
  const ActionEntry entry = actions_[id - 1];
  // Whether an action lives is asked of the model, not of the entry alone, so a dead one is
  // reported here instead of inside checked().
  if (!action_alive(entry)) {
    dead(h, call);
    return std::nullopt;
  }
  return entry;
}
SceneEntry* SceneModel::scene(Handle h, CallRecorder& call) {
  return checked(scenes_, h, Kind::Scene, call, is_alive<SceneEntry>);
}
FormatEntry* SceneModel::format(Handle h, CallRecorder& call) {
  return checked(formats_, h, Kind::Format, call, is_alive<FormatEntry>);
}

// Hands over the looks listed since the last take and empties the list. Gives false when the list
// does not tell the whole change, as after an armature's deletion; that flag is reset by the call.
bool SceneModel::take_look_changes(HandleLookChanges* changes) {
  // Written in place through a plain pointer, the output's size set once: a change costs a few
  // loads and stores.
  std::vector<HandleColor>& recoloured = changes->recoloured;
  std::vector<uint32_t>& moved = changes->moved;
  // Each listed word yields at most one colour, so this size keeps the writes through `out` in
  // bounds; the resize after the loop trims it.
  if (recoloured.size() < listed_) recoloured.resize(listed_);
  moved.clear();
  HandleColor* out = recoloured.data();
  const uint32_t* const words = changed_looks_.data();
  const size_t listed = listed_;
  size_t colours = 0;
  for (size_t k = 0; k < listed; ++k) {
    const uint32_t word = words[k];
    // A word is a handle's id, with kMovedBit added when its place changed rather than its colour.
    // A handle that changed both ways has a word for each.
    const uint32_t id = word & ~kMovedBit;
    HandleEntry& entry = handles_[id - 1];
    if ((word & kMovedBit) != 0) {
      // Cleared for dead handles too, so that the mark agrees with the list, which is emptied
      // below.
      entry.place_listed = 0;
      if (entry.alive != 0) moved.push_back(id);
      continue;
    }
    entry.color_listed = 0;
    out[colours].number = id;
    out[colours].color = entry.color;
    // The slot is always written but only kept when `alive` is 1; a dead handle's slot is
    // overwritten by the next. Alive values 1, 0, 1 leave two colours, of the first and third
    // handle. This needs `alive` to be exactly 0 or 1.
    colours += entry.alive;
  }
  recoloured.resize(colours);
  listed_ = 0;
  return !std::exchange(all_looks_changed_, false);
}

void SceneModel::make_look_room() noexcept {
  // There is still a free word; otherwise the list grows, from nothing to 4096 words, then to 8192
  // and so on by doubling.
  if (listed_ < changed_looks_.size()) return;
  try {
    // A failed resize leaves the old list as it was, and the flag set below makes the next take
    // answer false instead of losing a change unseen.
    changed_looks_.resize(std::max<size_t>(4096, 2 * changed_looks_.size()));
  } catch (...) {
    all_looks_changed_ = true;  // nothing is listed until the next take
  }
}

void SceneModel::delete_armature(ArmatureEntry& entry) {
  // One flag stands for all the handles that go, so none of them has to be listed.
  all_looks_changed_ = true;
  entry.alive = false;
  // Entries are marked, not erased: an id is a position in its table, and erasing one would shift
  // the ids after it.
  entry.for_each_handle([this](uint32_t id) { handles_[id - 1].alive = 0; });
  entry.record.data.clear();
}

std::vector<Handle> SceneModel::live_armatures() const {
  std::vector<Handle> out;
  for (const ArmatureEntry& entry : armatures_) {
    if (entry.alive) out.push_back(entry.record.armature);
  }
  return out;
}

const ArmatureRecord* SceneModel::armature_record(Handle armature) {
  ArmatureEntry* entry = find_armature(armature);
  if (entry == nullptr) return nullptr;
  std::vector<Handle>& listed = entry->record.handles;
  // The list is a cache, filled when asked for. As handles only get added, an equal count means an
  // unchanged list; otherwise it is rebuilt whole.
  if (listed.size() != entry->handle_count) {  // handles are only ever added
    listed.clear();
    listed.reserve(entry->handle_count);
    entry->for_each_handle([&](uint32_t id) { listed.push_back(make_handle(Kind::ArmatureHandle, id - 1)); });
  }
  return &entry->record;
}

// Gathers one handle's record from where its parts are kept: colour and position in its entry, the
// rest by its id in the traits, names and actions. Icons are kept as interned ids and turned back
// into text here.
std::optional<HandleRecord> SceneModel::handle_record(Handle handle) const {
  const HandleEntry* entry = quiet(handles_, handle, Kind::ArmatureHandle);
  if (entry == nullptr || !entry->alive) return std::nullopt;
  HandleRecord record;
  record.color = entry->color;
  record.color_set = entry->color_set != 0;
  record.position_set = entry->position_set != 0;
  record.position = Point{entry->position[0], entry->position[1], entry->position[2]};
  const uint32_t id = handle_id(handle);
  const HandleTraits traits = traits_.at(id);
  record.position_type = traits.position_type;
  record.options = traits.options;
  record.handle = handle;
  record.armature = make_handle(Kind::Armature, traits.armature - 1);
  record.name = names_.at(id);
  record.icon = interned_text(traits.icon);
  record.active_icon = interned_text(traits.active_icon);
  const auto [first_action, action_count] = actions_of(handle);
  // Id 0 means the handle has no action; taking 1 from it would name an entry that does not exist.
  record.first_action = first_action == 0 ? nullptr : make_handle(Kind::Action, first_action - 1);
  record.action_count = action_count;
  return record;
}

// The part of handle_record that drawing needs, without the cost of copying names and icons or
// finding actions.
std::optional<HandleLook> SceneModel::handle_look(Handle handle) const {
  const HandleEntry* entry = live_handle(handle);
  if (entry == nullptr) return std::nullopt;
  HandleLook look;
  look.color = entry->color;
  look.color_set = entry->color_set != 0;
  look.position_set = entry->position_set != 0;
  look.position_type = traits_.at(handle_id(handle)).position_type;
  look.position = Point{entry->position[0], entry->position[1], entry->position[2]};
  return look;
}

Handle SceneModel::handle_named(Handle armature, const std::string& name) const {
  const ArmatureEntry* entry = find_armature(armature);
  if (entry == nullptr) return nullptr;
  // The first of that name in the armature's order: its runs of ids, each looked through a run
  // of names at a time.
  for (const ArmatureEntry::Run& run : entry->runs) {
    // The end is one past the run: first 10 and count 5 search ids 10 to 14, with 15 as the end.
    // An answer of 0 means no match, and the next run is tried.
    const uint32_t id = names_.first_named(run.first, run.first + run.count, name);
    if (id != 0) return make_handle(Kind::ArmatureHandle, id - 1);
  }
  return nullptr;
}

// Finds the armature by its stored data: the first live one with a block that begins with the
// object's handle.
Handle SceneModel::edit_armature_of(Handle object) const {
  for (const ArmatureEntry& entry : armatures_) {
    if (!entry.alive) continue;
    for (const auto& block : entry.record.data) {
      // A shorter block cannot hold a handle, and copying from it would read past its end.
      if (block.second.size() < sizeof(Handle)) continue;
      Handle stored = nullptr;
      // Copied bytewise, since the block is plain bytes and need not be aligned for a pointer.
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

Handle SceneModel::add_object(std::string name, Mesh mesh) {
  // The polygons of each point are worked out when the plug-in first asks for them.
  ObjectEntry entry;
  entry.name = std::move(name);
  entry.mesh = std::move(mesh);
  // Done before the entry is stored, so the model does not hold an object whose mesh was not yet
  // announced as changed.
  mesh_changed(entry);
  objects_.push_back(std::move(entry));
  return make_handle(Kind::Object, objects_.size() - 1);
}

// add_object does not refuse a name already in use, so several objects can share one; the earliest
// added is found.
Handle SceneModel::object_named(const std::string& name) const {
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].name == name) return make_handle(Kind::Object, i);
  }
  return nullptr;
}

std::vector<Handle> SceneModel::object_handles() const {
  std::vector<Handle> out;
  for (size_t i = 0; i < objects_.size(); ++i) out.push_back(make_handle(Kind::Object, i));
  return out;
}

std::vector<Handle> SceneModel::effect_objects() const {
  std::vector<Handle> out;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].has_effect) out.push_back(make_handle(Kind::Object, i));
  }
  return out;
}

// ---- scenes saved and loaded ----------------------------------------------------------------------

void SceneModel::retire_scenes() {
  // Both a save and a load start here, so handles of earlier scenes and blocks are refused from
  // then on. The entries stay, to keep later ids in place, and only the values are freed.
  for (SceneEntry& scene : scenes_) {
    if (!scene.alive) continue;
    scene.alive = false;
    for (uint32_t id : scene.blocks) {
      formats_[id - 1].alive = false;
      // The values stay readable through scene_blocks() only while the scene is the last one.
      formats_[id - 1].block.clear();
    }
  }
}

Handle SceneModel::new_scene(Handle object) {
  SceneEntry scene;
  scene.object = object;
  scenes_.push_back(std::move(scene));
  return make_handle(Kind::Scene, scenes_.size() - 1);
}

// Starts a save: one empty slot for each object, and the objects with the effect as the answer.
// save_scene_of then fills slots, and finish_save writes the file.
std::vector<Handle> SceneModel::begin_save() {
  retire_scenes();
  saving_.assign(objects_.size(), nullptr);
  return effect_objects();
}

Handle SceneModel::save_scene_of(Handle object) {
  const Handle scene = new_scene(object);
  // The object with id 3 has slot 2. An object added after begin_save has no slot, and at() throws
  // for it.
  saving_.at(handle_id(object) - 1) = scene;
  return scene;
}

bool SceneModel::finish_save(const std::string& path, std::string* error) {
  std::vector<SceneObjectView> views;
  // The views only point at names, meshes and blocks, so the model must not change until the file
  // is written. Every object is written, those without a saved scene with no blocks.
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObjectView view;
    view.name = &objects_[i].name;
    view.mesh = &objects_[i].mesh;
    view.effect = objects_[i].has_effect;
    if (i < saving_.size() && saving_[i] != nullptr) {
      for (uint32_t id : scenes_[handle_id(saving_[i]) - 1].blocks) view.blocks.push_back(&formats_[id - 1].block);
    }
    views.push_back(std::move(view));
  }
  // The views point at the blocks themselves, not at these slots, so the slots can go first, and
  // go even when writing fails.
  saving_.clear();
  return write_scene_file(path, views, error);
}

bool SceneModel::begin_load(const std::string& path, std::string* error) {
  std::vector<SceneObjectData> records;
  // The whole file is read before anything is retired, so a file that cannot be read leaves the
  // current scenes as they were.
  if (!read_scene_file(path, &records, error)) return false;
  retire_scenes();
  loading_ = std::move(records);
  loaded_ = 0;
  return true;
}

std::optional<SceneModel::LoadedObject> SceneModel::load_next() {
  if (loaded_ == loading_.size()) return std::nullopt;
  // Moves on to the next record; load_scene_of looks back at this one, so it must be called before
  // the next load_next.
  SceneObjectData& record = loading_[loaded_++];
  LoadedObject loaded;
  loaded.object = object_named(record.name);
  // An object already present by name keeps its own mesh; the file's mesh is used only for a new
  // one.
  if (loaded.object == nullptr) loaded.object = add_object(record.name, std::move(record.mesh));
  loaded.effect = record.effect;
  if (record.effect) {
    ObjectEntry& entry = objects_[handle_id(loaded.object) - 1];
    entry.has_effect = true;
    loaded.has_record = entry.type_data != nullptr;
  }
  return loaded;
}

Handle SceneModel::load_scene_of(Handle object) {
  const Handle scene = new_scene(object);
  // Blocks are moved out of the record, so this is for one call per loaded object. Before the
  // first load_next the index wraps around and at() throws.
  for (StoredBlock& block : loading_.at(loaded_ - 1).blocks) {
    FormatEntry format;
    format.block = std::move(block);
    formats_.push_back(std::move(format));
    // The size after the push is the new block's id: the seventh block has id 7 and sits at
    // position 6.
    scenes_[handle_id(scene) - 1].blocks.push_back(static_cast<uint32_t>(formats_.size()));
  }
  return scene;
}

void SceneModel::finish_load() {
  loading_.clear();
  loaded_ = 0;
}

std::map<Handle, std::vector<SceneBlock>> SceneModel::scene_blocks() const {
  std::map<Handle, std::vector<SceneBlock>> out;
  for (const SceneEntry& scene : scenes_) {
    if (!scene.alive) continue;
    // Makes the object's list even when its scene has no blocks, so a scene saved empty still
    // shows. Scenes of the same object add to one list.
    auto& list = out[scene.object];
    for (uint32_t id : scene.blocks) list.push_back(formats_[id - 1].block.to_block());
  }
  return out;
}

uint16_t SceneModel::find_interned(std::string_view text) {
  for (size_t i = 0; i < interned_.size(); ++i) {
    // Ids are positions plus 1, which leaves 0 free to mean not kept.
    if (interned_[i] == text) return found(static_cast<uint16_t>(i + 1));
  }
  return 0;
}

uint16_t SceneModel::intern(const char* text) {
  // Looked up before it is kept, so that a text seen before costs no allocation; the one found
  // last is tried first.
  if (text == nullptr) text = "";
  if (const uint16_t kept = interned_id(text)) return kept;
  // Ids are 16 bits wide: with 65535 texts kept, the next id would be 65536, which wraps to 0 and
  // would read as no text.
  if (interned_.size() == UINT16_MAX) {
    log_.fail(FailureKind::StoreFull, "more than " + std::to_string(UINT16_MAX) + " different icon and module names; " +
                                          quoted(text) + " is not kept");
    return 0;
  }
  interned_.emplace_back(text);
  return found(static_cast<uint16_t>(interned_.size()));
}

}  // namespace tamrel_host
