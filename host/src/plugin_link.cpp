// Calling the plug-in: one call at a time, module messages as the module's masks allow, and the
// refresh that runs after a call that asked for one.
#include "plugin_link.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin_names.h"

namespace tamrel_host {

namespace {
// Rounds of refresh after one plug-in call before the host gives up on a plug-in that keeps
// asking for more.
constexpr int kRefreshRounds = 8;
}  // namespace

// Runs one call into the plug-in, or takes its recorded result during a replay. A call made while
// another is running is reported and not run; the empty result tells that apart from a plug-in
// that returned 0.
std::optional<int32_t> PluginLink::call_plugin(const char* what, const std::function<int32_t()>& call) {
  if (in_plugin_) {
    log_.fail(FailureKind::ReEntered, std::string("re-entrant call of the plug-in (") + what + ") while it is running");
    return std::nullopt;
  }
  in_plugin_ = true;
  ++plugin_calls_;
  // Fetched once, so that the begin and the end of this call go to the same capture.
  CapturedCalls* capture = log_.capture();
  if (capture != nullptr) capture->begin_plugin_call();
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = replay_ != nullptr ? replay_->next() : call();
  plugin_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (capture != nullptr) capture->end_plugin_call(result);
  in_plugin_ = false;
  return result;
}

void PluginLink::replay(const CapturedCalls* calls) {
  // The problem is kept before the replay is destroyed, so that replay_problem() can still tell it
  // after replay(nullptr). Starting a new replay clears it.
  if (replay_ != nullptr) replay_problem_ = replay_->problem();
  replay_.reset();
  if (calls != nullptr) {
    replay_problem_.clear();
    replay_ = std::make_unique<PluginCallReplay>(*calls, log_);
  }
}

const std::string& PluginLink::replay_problem() const {
  return replay_ != nullptr ? replay_->problem() : replay_problem_;
}

std::optional<int32_t> PluginLink::deliver(const ModuleRecord* module, Handle context, Handle target, int32_t kind,
                                           int64_t subcode) {
  if (module == nullptr || module->callback == nullptr) return std::nullopt;
  auto mask = module->masks.find(kind);
  // Every bit of the subcode must be in the mask: with mask 6, subcode 2 is delivered and subcode
  // 3 is not. Zero would pass the bit test with any mask, so it is refused by itself.
  if (mask == module->masks.end() || subcode == 0 || (mask->second & subcode) != subcode) return std::nullopt;
  // Copied out of the record, which may move if the plug-in adds a module during the call.
  module_callback_fn callback = module->callback;
  return call_plugin("module callback", [&] { return callback(context, target, kind, subcode); });
}

std::optional<int32_t> PluginLink::deliver_effect(Handle context, Handle object, int32_t kind, int64_t subcode) {
  return deliver(module_of_type(MODULE_TYPE_EFFECT), context, object, kind, subcode);
}

void PluginLink::refresh() {
  // Inside a plug-in call the refresh waits for the call to return; the re-entrant delivery
  // that led here has been reported already.
  if (in_plugin_) return;
  int rounds = 0;
  while (panel_.take_refresh()) {
    // Rounds 0 to 7 run; a ninth request in a row is reported and ends the loop without another
    // round.
    if (rounds++ == kRefreshRounds) {
      log_.fail(FailureKind::RefreshLoop,
                "the plug-in keeps asking for refreshes; gave up after " + std::to_string(kRefreshRounds) + " rounds");
      return;
    }
    if (panel_.shown_object() != nullptr) {
      // The set as it stands: a control callback may build another, and the records move.
      std::vector<std::pair<control_callback_fn, Handle>> set;
      for (const ControlRecord& c : panel_.current_controls()) set.emplace_back(c.callback, c.handle);
      for (const std::pair<control_callback_fn, Handle>& control : set) {
        control_callback_fn callback = control.first;
        Handle control_handle = control.second;
        // Read again for each control, since the callback before it may have changed what is
        // shown.
        Handle shown = panel_.shown_object();
        if (callback == nullptr) continue;
        call_plugin("control refresh", [&] { return callback(control_handle, shown, nullptr, CON_EVENT_REFRESH); });
      }
    }
    // Runs after the controls, and also when the panel shows no object.
    for (Handle object : scene_.effect_objects()) deliver_effect(nullptr, object, MSG_UPDATE, UPDATE_DISPLAY);
  }
}

std::optional<int32_t> PluginLink::deliver_drag(const ModuleRecord* module, Handle action, const DragRequest& request) {
  // The request is reachable through drag_ only while the message is being delivered, as it
  // belongs to the caller. The earlier pointer is put back afterwards, so a nested delivery, even
  // a refused one, leaves the outer request in place.
  const DragRequest* const outer = std::exchange(drag_, &request);
  std::optional<int32_t> result = deliver(module, nullptr, action, MSG_ACTION, ACTION_DRAG);
  drag_ = outer;
  return result;
}

std::optional<int32_t> PluginLink::deliver_weight_tool(Handle object, WeightToolRequest& request) {
  // Lent for the length of the delivery in the same way as the drag request. The result is empty
  // when no effect module takes the message.
  WeightToolRequest* const outer = std::exchange(weight_tool_, &request);
  std::optional<int32_t> result = deliver_effect(nullptr, object, MSG_WEIGHT_TOOL, WEIGHT_TOOL_FILL);
  weight_tool_ = outer;
  return result;
}

bool PluginLink::open(const std::string& path, std::string* error) {
  log_.set_goodbye(CallLog::Goodbye::None);
  // Cleared before the library is opened, because that unloads the earlier one even when it then
  // fails, and the old pointers would lead into unloaded code.
  api_fn_ = nullptr;
  entry_fn_ = nullptr;
  exit_fn_ = nullptr;
  if (!library_.open(path, error)) return false;
  void* api = library_.symbol("messiahAPI");
  void* entry = library_.symbol("messiahEntry");
  void* exit = library_.symbol("messiahExit");
  // All three exports are needed. The message names each one missing, as in "lacks the export
  // messiahEntry messiahExit", and the entry points stay null, so later calls report that no
  // plug-in is loaded.
  if (api == nullptr || entry == nullptr || exit == nullptr) {
    if (error) {
      *error = path + " lacks the export";
      if (!api) *error += " messiahAPI";
      if (!entry) *error += " messiahEntry";
      if (!exit) *error += " messiahExit";
    }
    library_.close();
    return false;
  }
  api_fn_ = reinterpret_cast<messiah_api_fn>(api);
  entry_fn_ = reinterpret_cast<messiah_entry_fn>(entry);
  exit_fn_ = reinterpret_cast<messiah_exit_fn>(exit);
  return true;
}

// Takes functions already in the program instead of a loaded file. Any library opened before is
// closed, and unload() later only has the pointers to clear.
void PluginLink::use_linked(messiah_api_fn api, messiah_entry_fn entry, messiah_exit_fn exit) {
  library_.close();
  log_.set_goodbye(CallLog::Goodbye::None);
  api_fn_ = api;
  entry_fn_ = entry;
  exit_fn_ = exit;
}

int32_t PluginLink::call_api() {
  if (api_fn_ == nullptr) {
    log_.fail(FailureKind::NoPlugin, "messiahAPI called with no plug-in loaded");
    return -1;
  }
  messiah_api_fn api = api_fn_;
  // A refused re-entrant call gives -1 as well, the same as having no plug-in.
  return call_plugin("messiahAPI", [&] { return api(); }).value_or(-1);
}

int32_t PluginLink::call_entry(host_lookup_fn lookup, uint32_t word3, uint32_t word4, char* buffer_given) {
  if (entry_fn_ == nullptr) {
    log_.fail(FailureKind::NoPlugin, "messiahEntry called with no plug-in loaded");
    return -1;
  }
  char* buffer = buffer_given;
  if (buffer == nullptr) {
    // A pattern that shows which bytes the plug-in wrote; the 257th byte always ends the text.
    std::memset(name_buffer_.data(), '*', 256);
    name_buffer_[256] = '\0';
    buffer = name_buffer_.data();
  }
  // A new entry starts a new life for the plug-in, so the state left by an earlier exit is
  // dropped.
  log_.set_goodbye(CallLog::Goodbye::None);
  messiah_entry_fn entry = entry_fn_;
  const int32_t status = call_plugin("messiahEntry", [&] { return entry(buffer, lookup, word3, word4); }).value_or(-1);
  // The name the plug-in wrote into the host's own buffer: its first 255 bytes, up to a zero.
  if (status == 0 && buffer_given == nullptr) {
    // The length is bounded, so a name without a zero is cut instead of read past the limit. A
    // caller's own buffer is not checked, as its size is not known here.
    const std::string_view name(buffer, strnlen(buffer, kMostNameBytes));
    if (const std::string why = name_problem(name, false); !why.empty())
      log_.fail(FailureKind::BadName, "messiahEntry: the plug-in's name " + why);
  }
  return status;
}

void PluginLink::call_exit() {
  if (exit_fn_ == nullptr) {
    log_.fail(FailureKind::NoPlugin, "messiahExit called with no plug-in loaded");
    return;
  }
  messiah_exit_fn exit = exit_fn_;
  // Set around the call, so that the log can tell what happens during the exit from what happens
  // after it.
  log_.set_goodbye(CallLog::Goodbye::InExit);
  call_plugin("messiahExit", [&] {
    // The exit function has no result, so a 0 stands in for the one call_plugin passes on and
    // captures.
    exit();
    return 0;
  });
  log_.set_goodbye(CallLog::Goodbye::AfterExit);
}

void PluginLink::unload() {
  // Set before closing, since unloading can still run the plug-in's static destructors. The state
  // moves on only once the library is closed and the pointers are cleared.
  log_.set_goodbye(CallLog::Goodbye::Unloading);
  library_.close();
  api_fn_ = nullptr;
  entry_fn_ = nullptr;
  exit_fn_ = nullptr;
  log_.set_goodbye(CallLog::Goodbye::Unloaded);
}

// The description and masks gathered beforehand go to this module and are then emptied, so the
// next module starts with neither unless they are set again.
void PluginLink::add_module(int32_t type, std::string name, module_callback_fn callback, int32_t options) {
  ModuleRecord module;
  module.type = type;
  module.name = std::move(name);
  module.description = pending_description_.value_or("");
  module.masks = std::move(pending_masks_);
  module.callback = callback;
  module.options = options;
  pending_description_.reset();
  // A moved-from map may hold anything, so it is emptied explicitly.
  pending_masks_.clear();
  modules_.push_back(std::move(module));
}

// With several modules of one type, the one added first is found. The pointer leads into modules_
// and holds only until another module is added; null is accepted by deliver().
const ModuleRecord* PluginLink::module_of_type(int32_t type) const {
  for (const ModuleRecord& m : modules_) {
    if (m.type == type) return &m;
  }
  return nullptr;
}

// The match is exact, case included, and the first module added wins among equal names.
const ModuleRecord* PluginLink::module_named(std::string_view name) const {
  for (const ModuleRecord& m : modules_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace tamrel_host
