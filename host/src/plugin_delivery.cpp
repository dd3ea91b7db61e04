// Calling the plug-in: one call at a time, module messages as the module's masks allow, the
// refresh that runs after a call that asked for one, and the panel control a user operates.
#include <functional>
#include <optional>
#include <string>

#include "host_impl.h"

namespace tamrel_host {

namespace {
// Rounds of refresh after one plug-in call before the host gives up on a plug-in that keeps
// asking for more.
constexpr int kRefreshRounds = 8;
}  // namespace

std::optional<int32_t> Host::Impl::call_plugin(const char* what, const std::function<int32_t()>& call) {
  if (in_plugin) {
    fail(std::string("re-entrant call of the plug-in (") + what + ") while it is running");
    return std::nullopt;
  }
  in_plugin = true;
  ++plugin_calls;
  const int32_t result = call();
  in_plugin = false;
  return result;
}

std::optional<int32_t> Host::Impl::deliver(const ModuleRecord* module, Handle context, Handle target, int32_t kind,
                                           int64_t subcode) {
  if (module == nullptr || module->callback == nullptr) return std::nullopt;
  auto mask = module->masks.find(kind);
  if (mask == module->masks.end() || subcode == 0 || (mask->second & subcode) != subcode) return std::nullopt;
  module_callback_fn callback = module->callback;
  return call_plugin("module callback", [&] { return callback(context, target, kind, subcode); });
}

std::optional<int32_t> Host::Impl::deliver_effect(Handle context, Handle object, int32_t kind, int64_t subcode) {
  return deliver(module_of_type(MODULE_TYPE_EFFECT), context, object, kind, subcode);
}

void Host::Impl::refresh() {
  // Inside a plug-in call the refresh waits for the call to return; the re-entrant delivery
  // that led here has been reported already.
  if (in_plugin) return;
  int rounds = 0;
  while (refresh_pending) {
    if (rounds++ == kRefreshRounds) {
      fail("the plug-in keeps asking for refreshes; gave up after " + std::to_string(kRefreshRounds) + " rounds");
      refresh_pending = false;
      return;
    }
    refresh_pending = false;
    if (panel_object != nullptr) {
      const size_t end = controls.size();
      for (size_t i = set_controls_begin; i < end; ++i) {
        control_callback_fn callback = controls[i].callback;
        Handle control_handle = controls[i].handle;
        Handle shown = panel_object;
        if (callback == nullptr) continue;
        call_plugin("control refresh", [&] { return callback(control_handle, shown, nullptr, CON_EVENT_REFRESH); });
      }
    }
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].has_effect) deliver_effect(nullptr, make_handle(Kind::Object, i), MSG_UPDATE, UPDATE_DISPLAY);
    }
  }
}

ControlRecord* Host::Impl::panel_control(const std::string& label, bool force, const char* action_name) {
  for (size_t i = set_controls_begin; i < controls.size(); ++i) {
    ControlRecord& c = controls[i];
    if (c.label != label) continue;
    if (!c.enabled && !force) {
      fail(std::string(action_name) + " \"" + label + "\": the control is greyed");
      return nullptr;
    }
    return &c;
  }
  fail(std::string(action_name) + " \"" + label + "\": the panel built last has no such control");
  return nullptr;
}

}  // namespace tamrel_host
