// The inside of the stand-in host: the scene model, the logs and the plug-in it has loaded.
// Shared by the host functions (host_functions.cpp) and the Host class (host.cpp).
#ifndef TAMREL_HOST_HOST_IMPL_H
#define TAMREL_HOST_HOST_IMPL_H

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "call_log.h"
#include "chunked_store.h"
#include "host_text.h"
#include "plugin_library.h"
#include "tamrel_host/host.h"

namespace tamrel_host {

struct ObjectEntry {
  std::string name;
  Mesh mesh;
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
    if (runs.empty() || runs.back().first + runs.back().count != id) {
      runs.push_back(Run{id, 0});
    }
    ++runs.back().count;
    ++handle_count;
  }
  template <class F>
  void for_each_handle(F&& f) const {
    for (const Run& run : runs) {
      for (uint32_t k = 0; k < run.count; ++k) f(run.first + k);
    }
  }
};

// A handle as the host keeps it, one per mesh point in edit mode: 64 bytes, one cache line, with
// what a display update sets (colour, position, the flags) all in it. Its own id is its index + 1;
// names, icons and its armature are ids or offsets rather than pointers.
struct alignas(64) HandleEntry {
  std::array<float, 3> color;
  uint16_t icon;         // interned id, 0 until set
  uint16_t active_icon;  // interned id, 0 until set
  std::array<double, 3> position;
  int32_t position_type;
  int32_t options;
  uint32_t armature;           // the id of its armature
  uint32_t name;               // the offset of its name in the name store
  uint32_t first_action;       // the id of the first action made on it, 0 for none
  uint32_t action_count : 28;  // no more than there are handle ids
  uint32_t alive : 1;
  uint32_t color_set : 1;
  uint32_t position_set : 1;
};
static_assert(sizeof(HandleEntry) == 64, "a handle entry is one cache line");

// An action lives as long as its handle.
struct ActionEntry {
  uint32_t handle;  // the id of its handle
  int32_t a, b;
  uint16_t module;  // interned id
};

// Texts kept for the life of the host in blocks that never move, each ended by a zero byte and
// known by its offset in the sequence of blocks: the names of a million handles in 4 bytes
// each, without a heap block each, and views of them stay valid.
class NameStore {
 public:
  static constexpr uint32_t kFull = UINT32_MAX;  // the offset given when 4 GiB are taken
  uint32_t keep(const char* text);
  std::string_view at(uint32_t offset) const;  // "" for kFull

 private:
  static constexpr size_t kBlock = size_t{64} * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    uint64_t base;  // the offset of its first byte
  };
  std::vector<Block> blocks_;
  uint64_t end_ = 0;                // the offset after the last block
  size_t capacity_ = 0, used_ = 0;  // of the last block
};

// The format handle an object's STATE_SAVE or STATE_LOAD message carries, with its blocks.
struct SceneEntry {
  Handle object = nullptr;
  std::vector<uint32_t> blocks;  // ids of format blocks
  bool alive = true;
};

// One block of a scene (fxFormatNew), with an index of its keys built on first load.
// A scene block with its key index. A plug-in reads its keys back in the order it wrote them, so
// a lookup first tries the value after the one found last; the hash index, a flat table, answers
// the others and tells which values are the first of their key.
struct FormatEntry {
  SceneBlock block;
  std::vector<uint64_t> slots;     // open addressing: hash tag << 32 | value index + 1; 0 is empty
  std::vector<bool> first_of_key;  // per indexed value: no earlier value has its key
  size_t indexed = 0;              // values already in the index
  size_t cursor = 0;               // the value after the one found last
  bool alive = true;
  const SceneValue* find(const std::string& key);
  void clear_index();

 private:
  void index_new_values();
  size_t probe(const std::string& key, uint64_t hash) const;  // the slot of key, or its empty slot
};

class CallRecorder;

// The host calls made to fail on request: each call of a host function is counted by name, and
// the calls asked for answer as a failing host would.
struct CallFailures {
  struct Planned {
    std::string function;
    uint64_t occurrence = 0;  // counted from 1; 0 for every call
  };
  std::vector<Planned> planned;
  std::map<std::string, uint64_t> counts;  // calls of each function since counting began
  bool counting = false;                   // off, a call costs no lookup: the common case
  std::vector<std::string> answered;       // "fxDataCreate #2" for each call that failed
  bool paused = false;                     // the host's own use of its functions

  // Counts a call of `function`: true when it is to fail. Asked only while the host's calls are
  // watched (Host::Impl::watched).
  bool fails(const char* function) { return !paused && (counting || !planned.empty()) && counted_fails(function); }

 private:
  bool counted_fails(const char* function);
};

struct Host::Impl {
  Host* owner = nullptr;
  Host* previous = nullptr;  // the current host when this one was made

  // ---- the plug-in
  PluginLibrary library;
  messiah_api_fn api_fn = nullptr;
  messiah_entry_fn entry_fn = nullptr;
  messiah_exit_fn exit_fn = nullptr;
  std::array<char, 257> name_buffer{};
  bool in_plugin = false;
  uint64_t plugin_calls = 0;  // serial of the current or last plug-in call

  // ---- lookup and modules
  std::unordered_set<std::string> lacking;
  std::vector<Lookup> lookups;
  std::vector<ModuleRecord> modules;
  std::unordered_set<std::string> refused_modules;  // registrations answered with a failure
  std::optional<std::string> pending_description;
  std::map<int32_t, int64_t> pending_masks;

  // ---- scene model; a handle's id is its index + 1 in the vector of its kind
  std::vector<ObjectEntry> objects;
  std::vector<ArmatureEntry> armatures;
  ChunkedStore<HandleEntry> handles;  // a million in edit mode
  ChunkedStore<ActionEntry> actions;
  std::vector<SceneEntry> scenes;
  std::vector<FormatEntry> formats;

  // ---- interface
  std::vector<BlockRecord> blocks;
  std::vector<ControlRecord> controls;
  std::vector<Placement> placements;
  size_t set_blocks_begin = 0, set_controls_begin = 0;  // the set built last
  uint64_t set_serial = 0;                              // the plug-in call that built it
  Handle panel_object = nullptr;
  std::vector<int32_t> refresh_requests;
  bool refresh_pending = false;

  // ---- what is being delivered
  bool dragging = false;
  int32_t drag_dx = 0, drag_dy = 0;
  WeightToolResult* tool = nullptr;
  Handle tool_target = nullptr;
  uint32_t tool_points = 0;

  // ---- dialog
  struct DialogAnswer {
    std::optional<std::string> path;  // none for a cancel
    std::function<void()> meanwhile;  // what the user does while the dialog is open, or empty
  };
  std::deque<DialogAnswer> dialog_queue;
  std::function<std::optional<std::string>(const DialogRecord&)> dialog_hook;  // asked when none is queued
  std::vector<DialogRecord> dialogs;

  // ---- logs
  bool record_calls = false;
  CallFailures call_failures;   // host calls made to answer as a failing host does
  std::vector<HostCall> calls;  // every call, while record_calls is on
  CallRing recent;              // the last host calls, for the context of failures
  int recorders = 0;            // host calls being recorded now
  std::vector<MessageBox> messages;
  std::vector<std::string> failures;
  std::vector<std::string> notes;
  std::function<void(const MessageBox&)> message_hook;
  std::function<void(const HostCall&)> call_hook;
  std::unordered_map<const void*, int> pointer_ids;
  NameStore names;
  std::deque<std::string> interned;  // icons and module names, each kept once: a handful
  uint16_t last_interned = 0;        // the id found last: the same icon is set a million times
  std::unordered_map<const void*, int> function_ids;

  // ---- helpers
  void fail(const std::string& what);  // a strictness failure with the last host calls
  void note(const std::string& what);
  bool recording() const { return record_calls || static_cast<bool>(call_hook); }
  // Whether a host call needs more than its record in the ring: its text (the full log or a call
  // hook) or a count (failures asked for or counted). One flag, so that the common call reads one
  // byte; set again by watch_changed() whenever one of those changes.
  bool watched = false;
  void watch_changed() { watched = recording() || call_failures.counting || !call_failures.planned.empty(); }
  // The id of a text kept once (from 1), or 0 after a failure when 65535 texts are kept.
  uint16_t intern(const char* text);
  const std::string* interned_text(uint16_t id) const { return id == 0 ? nullptr : &interned[id - 1u]; }
  std::string_view module_text(uint16_t id) const { return id == 0 ? std::string_view() : interned[id - 1u]; }
  int pointer_id(const void* p);  // ids in order of first sight, from 1
  int function_id(const void* p);

  // Whether a call may take the quick path of the calls made most (a million a display):
  // nothing watches it and no other call is in progress, so that all it needs is its record
  // in the ring, which it writes itself. Anything out of the common case takes the full path.
  bool quick_path_open() const { return !watched && recorders == 0; }
  // The entry of a live handle or of an object, or null with nothing recorded.
  ObjectEntry* live_object(Handle h);
  HandleEntry* live_handle(Handle h);

  // Entries by handle: null when the handle is null, of another kind, never given out or
  // dead, after recording a failure with the call.
  ObjectEntry* object(Handle h, CallRecorder& call);      // in line below: every mesh call asks
  ArmatureEntry* armature(Handle h, CallRecorder& call);  // in line below: a million in edit mode
  HandleEntry* handle(Handle h, CallRecorder& call);      // in line below: a million a display
  ActionEntry* action(Handle h, CallRecorder& call);
  ControlRecord* control(Handle h, CallRecorder& call);
  SceneEntry* scene(Handle h, CallRecorder& call);
  FormatEntry* format(Handle h, CallRecorder& call);

  ObjectEntry* checked_object(Handle h, CallRecorder& call);  // with the failure when not
  ArmatureEntry* checked_armature(Handle h, CallRecorder& call);
  HandleEntry* checked_handle(Handle h, CallRecorder& call);

  // Quiet look-ups for the Host's own accessors.
  ObjectEntry* find_object(Handle h);
  ArmatureEntry* find_armature(Handle h);

  const ModuleRecord* module_of_type(int32_t type) const;
  const ModuleRecord* module_named(std::string_view name) const;
  bool action_alive(const ActionEntry& entry) const;

  // Calls into the plug-in, one at a time: none (and a failure) when it is already running.
  std::optional<int32_t> call_plugin(const char* what, const std::function<int32_t()>& call);
  std::optional<int32_t> deliver(const ModuleRecord* module, Handle context, Handle target, int32_t kind,
                                 int64_t subcode);
  std::optional<int32_t> deliver_effect(Handle context, Handle object, int32_t kind, int64_t subcode);
  void refresh();
  void delete_armature(ArmatureEntry& entry);
  ControlRecord* panel_control(const std::string& label, bool force, const char* action);
  void note_control(ControlRecord& control);
};

// The Impl of the current Host, or null: read by every host call.
extern Host::Impl* the_impl;
inline Host::Impl* current_impl() { return the_impl; }

// One host function call being recorded: arguments are added in order; the call goes into the
// ring of recent calls when the recorder ends (and, while a trace or the full log wants them,
// to those as text), followed by the failures found during the call.
class CallRecorder {
 public:
  // The common path of every host call, kept in line.
  [[gnu::always_inline]] CallRecorder(Host::Impl* impl, const char* function) : impl_(impl) {
    if (impl != nullptr && !impl->watched && impl->recorders == 0) {
      // Nothing watches the call and no other is being recorded: its arguments go straight
      // into the ring, and ending it is one store.
      impl->recorders = 1;
      on_ = false;
      slow_ = false;
      record_ = &impl->recent.claim(function);
      return;
    }
    begin(function);
  }
  [[gnu::always_inline]] ~CallRecorder() {
    if (!slow_) {
      impl_->recorders = 0;
      return;
    }
    end();
  }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // Whether the call is also wanted as text; the arguments go into the ring either way.
  bool on() const { return on_; }
  // Counts the call; true when it is to answer as a failing host does (see Host::fail_call).
  bool injected() { return impl_ != nullptr && impl_->watched && impl_->call_failures.fails(function()); }
  CallRecorder& text(std::string arg);  // an argument already written out
  CallRecorder& i(int64_t value) { return number(CallArg::Type::Int, static_cast<uint64_t>(value)); }
  CallRecorder& u(uint64_t value) { return number(CallArg::Type::Uint, value); }
  CallRecorder& f(float value);
  CallRecorder& s(const char* value);
  CallRecorder& h(Handle value) { return number(CallArg::Type::HandleWord, reinterpret_cast<uintptr_t>(value)); }
  CallRecorder& untouched() { return number(CallArg::Type::Untouched, 0); }
  CallRecorder& doubles(const double* values, size_t n) {
    record_->add_list(CallArg::Type::Double, values, n);
    if (on_) keep_list(values, n);
    return *this;
  }
  CallRecorder& floats(const float* values, size_t n) {
    record_->add_list(CallArg::Type::Float, values, n);
    if (on_) keep_list(values, n);
    return *this;
  }
  CallRecorder& ints(const int32_t* values, size_t n);
  // h(handle).i(value), and i(a).i(b): the first arguments of the calls made most.
  CallRecorder& hi(Handle handle, int64_t value) {
    return two(CallArg::Type::HandleWord, reinterpret_cast<uintptr_t>(handle), CallArg::Type::Int,
               static_cast<uint64_t>(value));
  }
  CallRecorder& ii(int64_t a, int64_t b) {
    return two(CallArg::Type::Int, static_cast<uint64_t>(a), CallArg::Type::Int, static_cast<uint64_t>(b));
  }
  // h(handle), doubles(xyz, 3) or floats(rgb, 3), i(last): the shape of the calls that place
  // and colour a handle.
  template <class T>
  CallRecorder& handle_triple(Handle handle, const T* values, int32_t last) {
    constexpr CallArg::Type element = sizeof(T) == sizeof(double) ? CallArg::Type::Double : CallArg::Type::Float;
    const auto word = reinterpret_cast<uintptr_t>(handle);
    record_->add_handle_triple(element, word, values, last);
    if (on_) {
      keep_text(CallArg::Type::HandleWord, word);
      keep_list(values, 3);
      keep_text(CallArg::Type::Int, static_cast<uint64_t>(static_cast<int64_t>(last)));
    }
    return *this;
  }
  // doubles(values, 3).i(last): how the calls that read a point end.
  CallRecorder& doubles_then(const double* values, int32_t last) {
    record_->add_triple_number(CallArg::Type::Double, values, last);
    if (on_) {
      keep_list(values, 3);
      keep_text(CallArg::Type::Int, static_cast<uint64_t>(static_cast<int64_t>(last)));
    }
    return *this;
  }
  CallRecorder& pointer(const void* p);   // ptr#N: N counts the pointers seen
  CallRecorder& callback(const void* p);  // fn#N
  void fail(std::string what) { extras().failures.push_back(std::move(what)); }
  const char* function() const { return record_->function; }

 private:
  void begin(const char* function);  // any other case: no host, a nested call, a watched one
  void end();
  void finish();                                      // the ring, the trace and the full log, and the failures
  void keep_text(CallArg::Type type, uint64_t bits);  // out of line: only for a trace or the full log
  void keep_list(const double* values, size_t n);
  void keep_list(const float* values, size_t n);

  [[gnu::always_inline]] CallRecorder& number(CallArg::Type type, uint64_t bits) {
    record_->add_number(type, bits);
    if (on_) keep_text(type, bits);
    return *this;
  }

  [[gnu::always_inline]] CallRecorder& two(CallArg::Type first, uint64_t a, CallArg::Type second, uint64_t b) {
    record_->add_two(first, a, second, b);
    if (on_) {
      keep_text(first, a);
      keep_text(second, b);
    }
    return *this;
  }

  Host::Impl* impl_;
  bool on_;
  bool slow_;  // begun by begin(), or with extras: ended by end()
  // The call's record: its slot in the ring of recent calls, or, for a call made while another
  // is being recorded (the dialog lets the plug-in run), its own until it ends.
  CallRecord* record_;
  CallRecord own_;
  // What a call needs beyond its record: its text while on, and the failures found in it. Made
  // only then, so that a call that goes well makes and ends nothing more.
  struct Extras {
    HostCall call;
    std::vector<std::string> failures;
    ~Extras();  // out of line, so that ending a recorder stays small enough to be in line
  };
  Extras& extras();
  std::unique_ptr<Extras> extras_;
};

// The entry a handle names in one of the host's tables, or null, with no failure recorded: a
// handle of that kind that the host gave out. In line: the host's own look-ups use it, and so
// does the common case of every check of a handle the plug-in passes.
template <class Entries>
typename Entries::value_type* quiet(Entries& entries, Handle h, Kind kind) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(h);
  const uintptr_t id = word & kMaxId;
  if ((word >> kKindShift) != static_cast<uintptr_t>(kind) || id == 0 || id > entries.size()) return nullptr;
  return &entries[id - 1];
}

// The common case of the checks made most, in line: a handle of the right kind that the
// host gave out (and, for a handle, that is alive).
inline ObjectEntry* Host::Impl::live_object(Handle h) { return quiet(objects, h, Kind::Object); }

inline ObjectEntry* Host::Impl::object(Handle h, CallRecorder& call) {
  ObjectEntry* entry = live_object(h);
  return entry != nullptr ? entry : checked_object(h, call);
}

inline ArmatureEntry* Host::Impl::armature(Handle h, CallRecorder& call) {
  ArmatureEntry* entry = quiet(armatures, h, Kind::Armature);
  return entry != nullptr && entry->alive ? entry : checked_armature(h, call);
}

inline HandleEntry* Host::Impl::live_handle(Handle h) {
  HandleEntry* entry = quiet(handles, h, Kind::ArmatureHandle);
  return entry != nullptr && entry->alive ? entry : nullptr;
}

inline HandleEntry* Host::Impl::handle(Handle h, CallRecorder& call) {
  HandleEntry* entry = live_handle(h);
  return entry != nullptr ? entry : checked_handle(h, call);
}

}  // namespace tamrel_host

#endif
