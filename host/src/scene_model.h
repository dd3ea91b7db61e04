// The scene model: the objects and their meshes, the armatures, handles and actions the plug-in
// makes, the scenes being saved or loaded with their blocks, and the texts kept for them. A
// handle's id is its index + 1 in the table of its kind (host_text.h). Look-ups come in two
// sorts: checked ones for the host functions, which record a failure with the call for a handle
// that is null, of another kind, never given out or dead; and quiet ones for the Host's own
// accessors.
#ifndef TAMREL_HOST_SCENE_MODEL_H
#define TAMREL_HOST_SCENE_MODEL_H

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "action_store.h"
#include "call_recorder.h"
#include "chunked_store.h"
#include "handle_names.h"
#include "host_text.h"
#include "run_column.h"
#include "scene_file.h"
#include "scene_store.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

struct ObjectEntry {
  std::string name;
  Mesh mesh;
  uint64_t mesh_revision = 0;  // see Host::mesh_revision
  void* type_data = nullptr;
  bool has_effect = false;
};

// An armature keeps its handles as runs of consecutive ids: the million handles edit mode makes
// one after another are one run of 8 bytes, with nothing to grow and copy as they come. The
// record's list of handles is written out from the runs when the host is asked for it.
struct ArmatureEntry {
  struct Run {
    uint32_t first;  // a handle id
    uint32_t count;
  };
  ArmatureRecord record;  // record.handles: see Host::armature()
  std::vector<Run> runs;
  size_t handle_count = 0;
  bool alive = true;

  void add_handle(uint32_t id) {
    if (!extends_run(id)) runs.push_back(Run{id, 0});
    ++runs.back().count;
    ++handle_count;
  }
  // Whether the handle `id` goes on the last run: adding it allocates nothing.
  bool extends_run(uint32_t id) const { return !runs.empty() && runs.back().first + runs.back().count == id; }
  template <class F>
  void for_each_handle(F&& f) const {
    for (const Run& run : runs) {
      for (uint32_t k = 0; k < run.count; ++k) f(run.first + k);
    }
  }
};

// A handle as the host keeps it, one per mesh point in edit mode: what a display update sets
// (its colour and position, and whether each was set) and whether it lives, 40 bytes. Its own id
// is its index + 1. What the plug-in sets once for a million handles alike (their armature,
// icons, options and names) the model keeps by id in runs (HandleTraits, HandleNames), and its
// actions are found in the store of actions.
struct HandleEntry {
  std::array<double, 3> position;
  std::array<float, 3> color;
  uint32_t alive : 1;
  uint32_t color_set : 1;
  uint32_t position_set : 1;
  uint32_t color_listed : 1;  // among the handles whose colour changed (SceneModel::take_look_changes)
  uint32_t place_listed : 1;  // among those whose place changed
};
static_assert(sizeof(HandleEntry) == 40, "a handle entry is its place, its colour and five flags");

// Whether the values kept and the values given are the same bit for bit: a NaN kept is the same
// NaN, and 0 and -0 differ.
template <class T, size_t N>
bool same_bits(const std::array<T, N>& kept, const T* given) {
  static_assert(sizeof(T) == sizeof(uint32_t) || sizeof(T) == sizeof(uint64_t), "a float or a double");
  using Word = std::conditional_t<sizeof(T) == sizeof(uint32_t), uint32_t, uint64_t>;
  for (size_t k = 0; k < N; ++k) {
    Word a = 0, b = 0;
    std::memcpy(&a, &kept[k], sizeof a);
    std::memcpy(&b, &given[k], sizeof b);
    if (a != b) return false;
  }
  return true;
}

// What a handle has like the ones made before it: the same for a run of handles.
struct HandleTraits {
  uint32_t armature = 0;  // the id of its armature
  int32_t options = 0;
  int32_t position_type = 0;
  uint16_t icon = 0;         // interned id, 0 until set
  uint16_t active_icon = 0;  // interned id, 0 until set
  HandleTraits advanced(uint32_t /*n*/) const { return *this; }
  bool operator==(const HandleTraits& o) const {
    return armature == o.armature && options == o.options && position_type == o.position_type && icon == o.icon &&
           active_icon == o.active_icon;
  }
};

// One block of a scene (fxFormatNew).
struct FormatEntry {
  StoredBlock block;
  bool alive = true;
};

// The format handle an object's STATE_SAVE or STATE_LOAD message carries, with its blocks.
struct SceneEntry {
  Handle object = nullptr;
  std::vector<uint32_t> blocks;  // ids of format blocks
  bool alive = true;
};

// The entry a handle names in one of the host's tables, or null, with no failure recorded: a
// handle of that kind that the host gave out. In line: the host's own look-ups use it, and so
// does the common case of every check of a handle the plug-in passes.
template <class Entries>
auto quiet(Entries& entries, Handle h, Kind kind) -> decltype(&entries[0]) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(h);
  const uintptr_t id = word & kMaxId;
  if ((word >> kKindShift) != static_cast<uintptr_t>(kind) || id == 0 || id > entries.size()) return nullptr;
  return &entries[id - 1];
}

class SceneModel {
 public:
  explicit SceneModel(CallLog& log) : log_(log) {}
  SceneModel(const SceneModel&) = delete;  // last_text_ points into its own texts
  SceneModel& operator=(const SceneModel&) = delete;

  // ---- objects: made by the host's user, each with its mesh
  Handle add_object(std::string name, Mesh mesh);
  Handle object_named(const std::string& name) const;  // the first of that name, or null
  std::vector<Handle> object_handles() const;          // in the order made
  std::vector<Handle> effect_objects() const;          // those that carry the effect

  // ---- what the plug-in makes: in line where edit mode makes a million of them
  Handle add_armature(std::string name, int32_t flags) {
    ArmatureEntry entry;
    entry.record.armature = make_handle(Kind::Armature, armatures_.size());
    entry.record.name = std::move(name);
    entry.record.flags = flags;
    armatures_.push_back(std::move(entry));
    return armatures_.back().record.armature;
  }
  // A new live handle on the armature `entry` (of handle `armature`), named `name`: false in
  // `name_kept` when the name could not be kept (it is named "").
  Handle add_handle(ArmatureEntry& entry, Handle armature, std::string_view name, bool* name_kept) {
    const Handle made = new_handle(entry, armature);
    *name_kept = names_.push(name);
    return made;
  }
  // The same for a name that counts on from the last handle's, when nothing is allocated: the
  // handle goes on the armature's last run, where the stores have room.
  bool handle_fits(const ArmatureEntry& entry, std::string_view name) const {
    return handles_.has_room() && entry.extends_run(static_cast<uint32_t>(handles_.size() + 1)) &&
           traits_.push_fits() && names_.continues(name);
  }
  Handle add_counted_handle(ArmatureEntry& entry, Handle armature) {
    const Handle made = new_handle(entry, armature);
    names_.push_continued();
    return made;
  }
  // Names the live handle `handle` anew: false when the name could not be kept.
  bool rename_handle(Handle handle, std::string_view name) { return names_.rename(handle_id(handle), name); }

  // A live handle's colour or place as the plug-in sets it. While looks are listed, one that
  // differs from the one kept (bit for bit) lists the handle; look_fits says whether that needs
  // no room the list does not have (make_look_room makes it).
  void set_color(Handle handle, HandleEntry& entry, const float* rgb) noexcept {
    if (listing_looks() && entry.color_listed == 0 && (entry.color_set == 0 || !same_bits(entry.color, rgb))) {
      if (list_look(handle_id(handle))) entry.color_listed = 1;
    }
    std::memcpy(entry.color.data(), rgb, sizeof entry.color);
    entry.color_set = 1;
  }
  void set_position(Handle handle, HandleEntry& entry, const double* xyz) noexcept {
    if (listing_looks() && entry.place_listed == 0 && (entry.position_set == 0 || !same_bits(entry.position, xyz))) {
      if (list_look(handle_id(handle) | kMovedBit)) entry.place_listed = 1;
    }
    std::memcpy(entry.position.data(), xyz, sizeof entry.position);
    entry.position_set = 1;
  }
  bool look_fits() const { return !listing_looks() || listed_ < changed_looks_.size(); }
  void make_look_room() noexcept;
  // Tracking the looks of the handles, for a window that redraws only what changed: the live
  // handles whose colour or place changed since the last take, each once, and whether that is
  // all that changed (false when a handle was made or died, its kind of place changed, tracking
  // began, or the list could not grow: anything may have changed then, and nothing is listed
  // until the next take). The list keeps its memory from take to take.
  void track_looks(bool on) {
    track_looks_ = on;
    all_looks_changed_ = true;
  }
  bool take_look_changes(HandleLookChanges* changes);
  // A handle made or killed, or its kind of place set: every look may have changed.
  void looks_rearranged() { all_looks_changed_ = true; }

  // What a live handle has like others, changed by update_traits (traits_fit: without allocating).
  HandleTraits traits(Handle handle) const { return traits_.at(handle_id(handle)); }
  template <class F>
  void update_traits(Handle handle, F&& f) {
    traits_.update(handle_id(handle), f);
  }
  bool traits_fit(Handle handle) const { return traits_.set_fits(handle_id(handle)); }
  Handle armature_of(Handle handle) const { return make_handle(Kind::Armature, traits(handle).armature - 1); }
  // The id of the first action made on the handle, 0 for none, and how many there are.
  std::pair<uint32_t, uint32_t> actions_of(Handle handle) const {
    const auto [first, count] = actions_.of_handle(handle_id(handle));
    return {count == 0 ? 0 : static_cast<uint32_t>(first + 1), count};
  }

  // A new action on the live handle `handle`, of the module kept as `module`.
  Handle add_action(Handle handle, int32_t a, int32_t b, uint16_t module) {
    const Handle made = make_handle(Kind::Action, actions_.size());
    actions_.push_back(ActionEntry{handle_id(handle), a, b, module});
    return made;
  }
  bool action_fits(const ActionEntry& entry) const { return actions_.has_room(entry); }
  // A new block in the scene `entry` being saved (fxFormatNew).
  Handle add_format(SceneEntry& entry, std::string name) {
    FormatEntry block;
    block.block = StoredBlock(std::move(name));
    formats_.push_back(std::move(block));
    entry.blocks.push_back(static_cast<uint32_t>(formats_.size()));
    return make_handle(Kind::Format, formats_.size() - 1);
  }
  // The first block of that name in the scene `entry`, or null.
  Handle format_named(const SceneEntry& entry, std::string_view name) const {
    for (uint32_t id : entry.blocks) {
      if (formats_[id - 1].block.name() == name) return make_handle(Kind::Format, id - 1);
    }
    return nullptr;
  }

  // ---- a scene saved or loaded: the Host delivers STATE_SAVE and STATE_LOAD in between. A new
  // save or load retires the scenes of the one before, whose blocks stay readable through
  // scene_blocks() until then.
  std::vector<Handle> begin_save();                               // the objects with the effect, in order
  Handle save_scene_of(Handle object);                            // the scene that the object's STATE_SAVE carries
  bool finish_save(const std::string& path, std::string* error);  // what the scenes hold, written
  // Reads the file: false with the reason, and nothing changed, when it is no scene.
  bool begin_load(const std::string& path, std::string* error);
  struct LoadedObject {
    Handle object = nullptr;  // found by name, or made with the file's mesh
    bool effect = false;      // carries the effect now
    bool has_record = false;  // the plug-in's record is there already: no STATE_CREATE
  };
  std::optional<LoadedObject> load_next();  // the file's objects in order, none after the last
  Handle load_scene_of(Handle object);      // the scene that STATE_LOAD carries, with the file's blocks
  void finish_load();
  // The blocks of the scenes of the last save or load, by object.
  std::map<Handle, std::vector<SceneBlock>> scene_blocks() const;

  // Checked: the entry, or null after a failure with the call. In line where the calls made
  // most ask: every mesh call, a million handles in edit mode, a million of them a display.
  ObjectEntry* object(Handle h, CallRecorder& call) {
    ObjectEntry* entry = quiet(objects_, h, Kind::Object);
    return entry != nullptr ? entry : checked_object(h, call);
  }
  ArmatureEntry* armature(Handle h, CallRecorder& call) {
    ArmatureEntry* entry = quiet(armatures_, h, Kind::Armature);
    return entry != nullptr && entry->alive ? entry : checked_armature(h, call);
  }
  HandleEntry* handle(Handle h, CallRecorder& call) {
    HandleEntry* entry = live_handle(h);
    return entry != nullptr ? entry : checked_handle(h, call);
  }
  std::optional<ActionEntry> action(Handle h, CallRecorder& call) const;
  SceneEntry* scene(Handle h, CallRecorder& call);
  FormatEntry* format(Handle h, CallRecorder& call);

  // Quiet: the entry, or null with nothing recorded.
  FormatEntry* live_format(Handle h) {
    FormatEntry* entry = quiet(formats_, h, Kind::Format);
    return entry != nullptr && entry->alive ? entry : nullptr;
  }
  ObjectEntry* find_object(Handle h) { return quiet(objects_, h, Kind::Object); }
  const ObjectEntry* find_object(Handle h) const { return quiet(objects_, h, Kind::Object); }
  ArmatureEntry* find_armature(Handle h) {
    ArmatureEntry* entry = quiet(armatures_, h, Kind::Armature);
    return entry && entry->alive ? entry : nullptr;
  }
  const ArmatureEntry* find_armature(Handle h) const {
    const ArmatureEntry* entry = quiet(armatures_, h, Kind::Armature);
    return entry && entry->alive ? entry : nullptr;
  }
  HandleEntry* live_handle(Handle h) {
    HandleEntry* entry = quiet(handles_, h, Kind::ArmatureHandle);
    return entry != nullptr && entry->alive ? entry : nullptr;
  }
  const HandleEntry* live_handle(Handle h) const {
    const HandleEntry* entry = quiet(handles_, h, Kind::ArmatureHandle);
    return entry != nullptr && entry->alive ? entry : nullptr;
  }
  std::optional<ActionEntry> find_action(Handle h) const {
    const uintptr_t word = reinterpret_cast<uintptr_t>(h);
    const uintptr_t id = word & kMaxId;
    if ((word >> kKindShift) != static_cast<uintptr_t>(Kind::Action) || id == 0 || id > actions_.size()) {
      return std::nullopt;
    }
    return actions_[id - 1];
  }
  bool action_alive(const ActionEntry& entry) const { return handles_[entry.handle - 1].alive != 0; }

  // Gives the object's mesh a revision no mesh of this model had before: after every change.
  void mesh_changed(ObjectEntry& entry) { entry.mesh_revision = ++mesh_revisions_; }

  // Kills the armature, its handles and with them their actions, and drops its data blocks.
  void delete_armature(ArmatureEntry& entry);

  // What the host knows of its entries, written out for its callers (see Host::armature and
  // the other accessors of the same names).
  std::vector<Handle> live_armatures() const;
  const ArmatureRecord* armature_record(Handle armature);  // its list of handles brought up to date
  std::optional<HandleRecord> handle_record(Handle handle) const;
  std::optional<HandleLook> handle_look(Handle handle) const;
  Handle handle_named(Handle armature, const std::string& name) const;
  Handle edit_armature_of(Handle object) const;
  std::optional<ActionRecord> action_record(Handle action) const;

  // Icons and module names, each kept once: the id of a text (from 1), or 0 after a failure
  // when 65535 texts are kept.
  uint16_t intern(const char* text);
  // The id of a text kept before, or 0 when it is not kept: nothing is kept or recorded.
  uint16_t interned_id(std::string_view text) {
    if (last_interned_ != 0 && *last_text_ == text) return last_interned_;
    return find_interned(text);
  }
  // The same for a C string, whose length it gives in `length`: the text found last is compared
  // byte by byte first, reading no further than its end or the string's, so that the string's
  // length comes with the comparison.
  uint16_t interned_id(const char* text, size_t* length) {
    if (last_interned_ != 0) {
      const std::string& last = *last_text_;
      size_t k = 0;
      while (k < last.size() && text[k] == last[k]) ++k;
      if (k == last.size() && text[k] == '\0') {
        *length = k;
        return last_interned_;
      }
    }
    *length = std::strlen(text);
    return find_interned(std::string_view(text, *length));
  }
  const std::string* interned_text(uint16_t id) const { return id == 0 ? nullptr : &interned_[id - 1u]; }
  std::string_view module_text(uint16_t id) const { return id == 0 ? std::string_view() : interned_[id - 1u]; }

 private:
  ObjectEntry* checked_object(Handle h, CallRecorder& call);
  ArmatureEntry* checked_armature(Handle h, CallRecorder& call);
  HandleEntry* checked_handle(Handle h, CallRecorder& call);
  static constexpr uint32_t kMovedBit = 1u << 31;  // above every id: a place, not a colour, changed
  bool listing_looks() const { return track_looks_ && !all_looks_changed_; }
  // Lists `word` (an id, with kMovedBit for a place); false when there is no room for it.
  bool list_look(uint32_t word) noexcept {
    if (listed_ == changed_looks_.size()) {
      all_looks_changed_ = true;  // no room: what is listed no longer says all
      return false;
    }
    changed_looks_[listed_++] = word;
    return true;
  }
  Handle new_handle(ArmatureEntry& entry, Handle armature) {
    all_looks_changed_ = true;
    const Handle made = make_handle(Kind::ArmatureHandle, handles_.size());
    HandleEntry& handle = handles_.emplace_back();
    handle.alive = 1;
    traits_.push_back(HandleTraits{handle_id(armature)});
    entry.add_handle(handle_id(made));
    return made;
  }
  uint16_t find_interned(std::string_view text);  // past the one found last
  uint16_t found(uint16_t id) {                   // the one found last, tried first next time
    last_text_ = &interned_[id - 1u];
    return last_interned_ = id;
  }

  void retire_scenes();
  Handle new_scene(Handle object);

  CallLog& log_;
  std::vector<ObjectEntry> objects_;
  std::vector<ArmatureEntry> armatures_;
  ChunkedStore<HandleEntry> handles_;  // a million in edit mode
  RunColumn<HandleTraits> traits_;     // by handle id
  HandleNames names_;
  ActionStore actions_;
  std::vector<SceneEntry> scenes_;
  std::vector<FormatEntry> formats_;
  std::vector<Handle> saving_;              // the scene of each object in the save under way
  std::vector<SceneObjectData> loading_;    // the file's objects in the load under way
  size_t loaded_ = 0;                       // how many of them load_next gave
  uint64_t mesh_revisions_ = 0;             // the last revision given to a mesh
  std::deque<std::string> interned_;        // a handful
  uint16_t last_interned_ = 0;              // the id found last: the same icon is set a million times
  const std::string* last_text_ = nullptr;  // its text
  bool track_looks_ = false, all_looks_changed_ = true;
  std::vector<uint32_t> changed_looks_;  // its first listed_: ids of handles (kMovedBit), each once
  size_t listed_ = 0;
};

}  // namespace tamrel_host

#endif
