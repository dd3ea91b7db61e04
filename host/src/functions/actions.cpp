// Host functions of the actions group: an action of a registered module on a handle, and the
// handle an action is on.
#include <string>

#include "current_models.h"
#include "host_function_binding.h"
#include "plugin_link.h"
#include "scene_model.h"

namespace tamrel_host {

TAMREL_HOST_FUNCTION(fxInitAction)(CallRecorder& call, int32_t value) {
  call.i(value);
  if (call.injected()) return 0;
  return 1;
}

TAMREL_HOST_FUNCTION(fxActionCreate)
(CallRecorder& call, H handle, int32_t a, int32_t b, const char* module, int32_t zero) {
  call.h(handle).i(a).i(b).s(module).i(zero);
  SceneModel& scene = *current_models.scene;
  const PluginLink& link = *current_models.link;
  HandleEntry* entry = scene.handle(handle, call);
  if (entry == nullptr) return nullptr;
  const ModuleRecord* registered = module != nullptr ? link.module_named(module) : nullptr;
  if (module != nullptr && registered == nullptr && link.refused_modules.count(module) != 0) {
    // The plug-in cannot know that its registration was refused: a host without the module
    // makes no action for it.
    current_models.log->note("fxActionCreate for " + quoted(module) + ", whose registration was refused: none");
    return nullptr;
  }
  if (registered == nullptr) {
    call.fail(FailureKind::UnregisteredModule, "fxActionCreate for " + quoted(module) + ", which no module registered");
  }
  if (call.injected()) return nullptr;
  const Handle made = make_handle(Kind::Action, scene.actions.size());
  scene.actions.push_back(ActionEntry{handle_id(handle), a, b, scene.intern(module)});
  if (entry->action_count++ == 0) entry->first_action = handle_id(made);
  return made;
}

TAMREL_HOST_FUNCTION(fxActionHandle)(CallRecorder& call, H action, int32_t zero) {
  call.h(action).i(zero);
  ActionEntry* entry = current_models.scene->action(action, call);
  if (entry == nullptr || call.injected()) return nullptr;
  return make_handle(Kind::ArmatureHandle, entry->handle - 1);
}

}  // namespace tamrel_host
