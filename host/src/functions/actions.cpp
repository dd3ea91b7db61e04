// Host functions of the actions group: an action of a registered module on a handle, and the
// handle an action is on. Edit mode on makes an action for each of a million handles: that call
// has a quick path of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "current_models.h"
#include "host_function_binding.h"
#include "plugin_link.h"
#include "scene_model.h"

namespace tamrel_host {

TAMREL_HOST_FUNCTION(fxInitAction)(CallRecorder& call, int32_t /*value*/) {
  if (call.injected()) return 0;
  return 1;
}

// The body's common case, a live handle and a module that registered and is kept, when the
// action fits where there is room already (so that nothing is allocated).
template <>
struct QuickPath<names::fxActionCreate> {
  static constexpr bool defined = true;
  static std::optional<H> answer(H handle, int32_t a, int32_t b, std::string_view name, int32_t /*zero*/) noexcept {
    SceneModel& scene = *current_models.scene;
    HandleEntry* entry = name.data() != nullptr ? scene.live_handle(handle) : nullptr;
    if (entry == nullptr) return std::nullopt;
    const uint16_t kept = scene.interned_id(name);
    if (kept == 0 || !scene.action_fits(ActionEntry{handle_id(handle), a, b, kept}) ||
        !current_models.link->registered(name, kept))
      return std::nullopt;
    return scene.add_action(handle, a, b, kept);
  }
};

TAMREL_HOST_FUNCTION(fxActionCreate)
(CallRecorder& call, H handle, int32_t a, int32_t b, const char* module, int32_t /*zero*/) {
  SceneModel& scene = *current_models.scene;
  const PluginLink& link = *current_models.link;
  HandleEntry* entry = scene.handle(handle, call);
  if (entry == nullptr) return nullptr;
  const ModuleRecord* registered = module != nullptr ? link.module_named(module) : nullptr;
  if (module != nullptr && registered == nullptr && link.refused(module)) {
    // The plug-in cannot know that its registration was refused: a host without the module
    // makes no action for it.
    current_models.log->note("fxActionCreate for " + quoted(module) + ", whose registration was refused: none");
    return nullptr;
  }
  if (registered == nullptr) {
    call.fail(FailureKind::UnregisteredModule, "fxActionCreate for " + quoted(module) + ", which no module registered");
  }
  if (call.injected()) return nullptr;
  return scene.add_action(handle, a, b, scene.intern(module));
}

TAMREL_HOST_FUNCTION(fxActionHandle)(CallRecorder& call, H action, int32_t /*zero*/) {
  const std::optional<ActionEntry> entry = current_models.scene->action(action, call);
  if (!entry || call.injected()) return nullptr;
  return make_handle(Kind::ArmatureHandle, entry->handle - 1);
}

}  // namespace tamrel_host
