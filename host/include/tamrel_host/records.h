// The plain records of the stand-in host: what it hands its callers (a call, a message box, a
// control, a handle as the host knows it, a scene block, ...) and what its models keep. They
// stand below every model of host/src and below the Host facade (host.h): values and their
// texts, no behaviour of the host.
#ifndef TAMREL_HOST_RECORDS_H
#define TAMREL_HOST_RECORDS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tamrel/host_api.h"
#include "tamrel_host/mesh.h"

namespace tamrel_host {

using Handle = H;

// One host function call, as the plug-in made it.
struct HostCall {
  std::string function;
  std::vector<std::string> args;  // each argument as text: numbers in decimal, strings quoted, handles as kind#id
  std::string text() const;       // "fxName(arg, arg, ...)"
};

// A handle as the call log writes it: object#3, or null, or the raw value in hex.
std::string handle_text(Handle h);

struct MessageBox {
  Handle handle = nullptr;
  std::string title;
  int32_t flags = 0;
  std::string text;
  bool has_fifth = false;  // the fifth argument is a string ("Error") rather than null
  std::string fifth;
  std::string line() const;  // as the runner prints it
};

struct Lookup {
  std::string name;
  int32_t group = 0;
  bool answered = false;
};

struct ModuleRecord {
  int32_t type = 0;
  std::string name;
  std::string description;           // from the fxModuleDescription before the registration
  std::map<int32_t, int64_t> masks;  // kind -> sub-code mask, from fxModuleAccess before it
  module_callback_fn callback = nullptr;
  int32_t options = 0;
};

enum class ControlKind { Button, BoolButton, String, ObjectPopup };

struct ControlRecord {
  Handle handle = nullptr;
  Handle block = nullptr;  // the block created last before the control
  ControlKind kind = ControlKind::Button;
  std::string label;
  control_callback_fn callback = nullptr;
  std::vector<int32_t> args;  // the numeric arguments after the callback
  bool enabled = true;
  int32_t int_value = 0;
  std::string string_value;
  Handle object_value = nullptr;
};

// The controls of one set, in the order built: valid until the plug-in builds another control.
class ControlSet {
 public:
  ControlSet() = default;
  ControlSet(const ControlRecord* first, size_t size) : first_(first), size_(size) {}
  const ControlRecord* begin() const { return first_; }
  const ControlRecord* end() const { return first_ + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ControlRecord& operator[](size_t i) const { return first_[i]; }
  // The first control of that label in the set, or null.
  const ControlRecord* find(std::string_view label) const {
    for (const ControlRecord& c : *this) {
      if (c.label == label) return &c;
    }
    return nullptr;
  }

 private:
  const ControlRecord* first_ = nullptr;
  size_t size_ = 0;
};

struct BlockRecord {
  Handle handle = nullptr;
  std::string name;
  std::vector<int32_t> args;
};

struct Placement {  // one fxInterfaceBlockSet
  std::string tab, tab_again;
  std::optional<std::string> block_name;
  Handle block = nullptr;
};

// What the host knows of a handle, written out from its compact entry: its icons are texts the
// host keeps once for as long as it lives.
struct HandleRecord {
  std::array<float, 3> color{{0, 0, 0}};
  bool color_set = false;
  bool position_set = false;
  Point position;
  int32_t position_type = 0;
  int32_t options = 0;
  Handle handle = nullptr;
  Handle armature = nullptr;
  std::string name;
  const std::string* icon = nullptr;  // null until set
  const std::string* active_icon = nullptr;
  Handle first_action = nullptr;  // the first action made on it
  uint32_t action_count = 0;
};

// What a picture shows of a handle: where and in what colour the plug-in set it, nothing else.
struct HandleLook {
  std::array<float, 3> color{{0, 0, 0}};
  bool color_set = false;
  bool position_set = false;
  int32_t position_type = 0;
  Point position;
};

// What changed of the handles' looks (Host::take_handle_look_changes): by handle number.
struct HandleColor {
  uint32_t number = 0;
  std::array<float, 3> color{{0, 0, 0}};  // as it is now
};
struct HandleLookChanges {
  std::vector<HandleColor> recoloured;
  std::vector<uint32_t> moved;
};

struct ActionRecord {
  Handle action = nullptr;
  Handle handle = nullptr;
  int32_t a = 0, b = 0;
  std::string_view module;
};

struct ArmatureRecord {
  Handle armature = nullptr;
  std::string name;
  int32_t flags = 0;
  std::vector<Handle> handles;                             // in creation order
  std::map<std::string, std::vector<unsigned char>> data;  // keyed data blocks
};

// A keyed value of a scene block, kept in the order written.
struct SceneValue {
  enum class Type { String, Int, Float } type = Type::Int;
  std::string key;
  std::string text;
  int32_t int_value = 0;
  float float_value = 0;
  int32_t flags = 0;  // the flag word of fxArgSaveFloat, 0 otherwise
};

struct SceneBlock {
  std::string name;
  std::vector<SceneValue> values;
  const SceneValue* find(const std::string& key) const;
};

// What one weight-tool request handed over.
struct WeightToolResult {
  int32_t answer = 0;                             // the effect callback's result
  std::vector<std::pair<int32_t, float>> values;  // every (index, weight), in order
  std::vector<int32_t> ignored;                   // indices at or beyond the target's point count
};

// The weight tool's values kept from request to request (Host::weight_tool_kept), for a window
// that shades by them: one a point of the target, NaN where none was handed, and the points
// whose value differs, bit for bit, from the one kept before (every point when the target's
// number of points changed). The host hands each value in with set() between begin() and end().
class KeptWeights {
 public:
  const std::vector<float>& values() const { return values_; }
  const std::vector<int32_t>& changed() const { return changed_; }

  void begin(size_t points);
  // Whether set() lists a change without allocating.
  bool fits() const { return changed_.size() < changed_.capacity(); }
  // The value handed for a point below begin()'s count.
  void set(size_t point, float value) {
    if (handed_in_[point] != request_) {
      handed_in_[point] = request_;
      ++handed_;
    }
    uint32_t now = 0, before = 0;
    std::memcpy(&now, &value, sizeof now);
    std::memcpy(&before, &values_[point], sizeof before);
    if (now == before) return;
    values_[point] = value;
    changed_.push_back(static_cast<int32_t>(point));
  }
  void end();  // the points not handed in become NaN

 private:
  std::vector<float> values_;
  std::vector<int32_t> changed_;
  std::vector<uint32_t> handed_in_;  // the request that handed each value in last
  uint32_t request_ = 0;
  size_t handed_ = 0;  // points handed in the request under way
  bool resized_ = false;
};

// What the plug-in handed to GetOpenFileNameA, member by member.
struct DialogRecord {
  uint32_t struct_size = 0;
  bool owner_null = true, instance_null = true;
  std::vector<std::string> filter;  // the filter's strings, up to the empty one
  bool custom_filter_null = true;
  uint32_t max_cust_filter = 0, filter_index = 0;
  std::string file_initial;  // what lpstrFile held when handed over
  uint32_t max_file = 0;
  bool file_title_null = true;
  uint32_t max_file_title = 0;
  bool initial_dir_null = true, title_null = true;
  uint32_t flags = 0;
  uint16_t file_offset = 0, file_extension = 0;
  bool def_ext_null = true;
  intptr_t cust_data = 0;
  bool hook_null = true, template_null = true;
  std::optional<std::string> answered;  // the path given back, or none for a cancel
};

}  // namespace tamrel_host

#endif
