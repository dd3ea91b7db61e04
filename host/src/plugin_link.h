// The link to the plug-in: the library and its three exports, the lookup's record and the
// modules registered through it, and every call into the plug-in, one at a time: module messages
// as the modules' masks allow, control callbacks, and the refresh that runs after a call that
// asked for one. A drag and a weight-tool request each come as one request, which the host
// functions read (and the weight tool fills) while its call runs.
#ifndef TAMREL_HOST_PLUGIN_LINK_H
#define TAMREL_HOST_PLUGIN_LINK_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "call_log.h"
#include "captured_calls.h"
#include "panel_model.h"
#include "plugin_library.h"
#include "scene_model.h"
#include "tamrel_host/records.h"

namespace tamrel_host {

// A drag of a handle: the mouse's offsets, which fxHandleMouseOffset answers while it runs.
struct DragRequest {
  int32_t dx = 0, dy = 0;
};

// A weight-tool request: the object whose weights are asked for, its point count, and what the
// plug-in hands over (fxWeightToolData, fxWeightToolValueSet) while it runs.
struct WeightToolRequest {
  Handle target = nullptr;
  uint32_t target_points = 0;
  WeightToolResult result;
  KeptWeights* kept = nullptr;  // where the values go instead of result.values, when given
};

class PluginLink {
 public:
  PluginLink(CallLog& log, PanelModel& panel, SceneModel& scene) : log_(log), panel_(panel), scene_(scene) {}

  // ---- the library and its exports (see Host::load and the calls of the exports)
  bool open(const std::string& path, std::string* error);
  void use_linked(messiah_api_fn api, messiah_entry_fn entry, messiah_exit_fn exit);
  int32_t call_api();
  // messiahEntry with the host's lookup; a null buffer: the link's own.
  int32_t call_entry(host_lookup_fn lookup, uint32_t word3, uint32_t word4, char* buffer_given);
  // messiahExit: from its call on, the host answers none of the plug-in's calls.
  void call_exit();
  // The library goes, its static destructors and unload path run while the host still records
  // their calls; the exports are not called again.
  void unload();
  // Whether the host let the plug-in go (messiahExit, or its library unloaded): it delivers
  // nothing more to it.
  bool let_go() const { return log_.goodbye() != CallLog::Goodbye::None; }
  // The link's own buffer after call_entry: its 256 bytes are filled with '*' before each call,
  // so the bytes the plug-in wrote show; a 257th byte always ends the text.
  const char* name_buffer() const { return name_buffer_.data(); }

  // ---- the lookup and the modules
  void lack(const std::string& name) { lacking_.insert(name); }  // the lookup answers it null
  bool lacks(const std::string& name) const { return lacking_.count(name) != 0; }
  void looked_up(Lookup lookup) { lookups_.push_back(std::move(lookup)); }
  const std::vector<Lookup>& lookups() const { return lookups_; }
  // fxModuleDescription and fxModuleAccess: for the module registered next.
  void describe_next(std::string description) { pending_description_ = std::move(description); }
  void mask_next(int32_t kind, int64_t mask) { pending_masks_[kind] = mask; }
  // fxModuleRegister: the module with the description and masks given before it, which it takes.
  void add_module(int32_t type, std::string name, module_callback_fn callback, int32_t options);
  // A registration answered with a failure: the plug-in cannot know of it.
  void refuse_module(std::string name) { refused_modules_.insert(std::move(name)); }
  bool refused(const std::string& name) const { return refused_modules_.count(name) != 0; }
  const std::vector<ModuleRecord>& modules() const { return modules_; }
  const ModuleRecord* module_of_type(int32_t type) const;
  const ModuleRecord* module_named(std::string_view name) const;
  // Whether a module of this name registered, for a name the scene keeps as `kept` (its interned
  // id, never 0): modules are only ever added, so the name found last is remembered by its id and
  // needs no look-up the next time (edit mode makes a million actions of one module).
  bool registered(std::string_view name, uint16_t kept) {
    if (kept == registered_kept_) return true;
    if (module_named(name) == nullptr) return false;
    registered_kept_ = kept;
    return true;
  }

  // ---- the requests being delivered: null outside their call
  const DragRequest* drag() const { return drag_; }
  WeightToolRequest* weight_tool() const { return weight_tool_; }

  // ---- calling the plug-in
  bool in_plugin() const { return in_plugin_; }
  // The dialog runs the host's message loop: the user's actions reach the plug-in while its call
  // is still inside the dialog. Gives whether the plug-in was running.
  bool let_user_in() { return std::exchange(in_plugin_, false); }
  void user_done(bool was_in_plugin) { in_plugin_ = was_in_plugin; }
  uint64_t plugin_calls() const { return plugin_calls_; }    // serial of the current or last call
  double plugin_seconds() const { return plugin_seconds_; }  // spent in the plug-in's calls so far
  // In place of each plug-in call from now on, the host calls the same call of `calls` made
  // (null stops); why one could not be made.
  void replay(const CapturedCalls* calls);
  const std::string& replay_problem() const;
  // One call into the plug-in: none (and a failure) when it is already running.
  std::optional<int32_t> call_plugin(const char* what, const std::function<int32_t()>& call);
  std::optional<int32_t> deliver(const ModuleRecord* module, Handle context, Handle target, int32_t kind,
                                 int64_t subcode);
  std::optional<int32_t> deliver_effect(Handle context, Handle object, int32_t kind, int64_t subcode);
  // ACTION_DRAG on `action` of `module`, with the drag's request.
  std::optional<int32_t> deliver_drag(const ModuleRecord* module, Handle action, const DragRequest& request);
  // MSG_WEIGHT_TOOL WEIGHT_TOOL_FILL for `object`, filling `request`'s result (not its answer).
  std::optional<int32_t> deliver_weight_tool(Handle object, WeightToolRequest& request);
  // The refresh a plug-in call asked for: the panel's controls, then the display of every object
  // with the effect, again while the plug-in asks for more. Waits while the plug-in runs.
  void refresh();

 private:
  CallLog& log_;
  PanelModel& panel_;
  SceneModel& scene_;
  PluginLibrary library_;
  messiah_api_fn api_fn_ = nullptr;
  messiah_entry_fn entry_fn_ = nullptr;
  messiah_exit_fn exit_fn_ = nullptr;
  std::array<char, 257> name_buffer_{};
  bool in_plugin_ = false;
  uint64_t plugin_calls_ = 0;
  double plugin_seconds_ = 0;
  std::unique_ptr<PluginCallReplay> replay_;
  std::string replay_problem_;
  std::unordered_set<std::string> lacking_;
  std::vector<Lookup> lookups_;
  std::vector<ModuleRecord> modules_;
  std::unordered_set<std::string> refused_modules_;
  std::optional<std::string> pending_description_;
  std::map<int32_t, int64_t> pending_masks_;
  uint16_t registered_kept_ = 0;  // the id of the module name registered() found last
  const DragRequest* drag_ = nullptr;
  WeightToolRequest* weight_tool_ = nullptr;
};

}  // namespace tamrel_host

#endif
