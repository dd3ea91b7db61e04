// Host functions of the modules group: a module's description and message masks, then its
// registration, which takes them.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "current_models.h"
#include "host_function_binding.h"
#include "plugin_link.h"
#include "plugin_names.h"

namespace tamrel_host {

TAMREL_HOST_FUNCTION(fxModuleDescription)(CallRecorder& call, const char* text, int32_t /*zero*/) {
  if (text == nullptr) call.fail(FailureKind::MissingArgument, "fxModuleDescription without a text (null)");
  if (call.injected()) return 0;
  // The text is handed to the link ahead of the module it belongs to, so this call must come
  // before that module's fxModuleRegister.
  current_models.link->describe_next(text ? text : "");
  return 1;
}

TAMREL_HOST_FUNCTION(fxModuleAccess)(CallRecorder& call, int32_t kind, int64_t mask, int32_t /*zero*/) {
  if (call.injected()) return 0;
  current_models.link->mask_next(kind, mask);
  return 1;
}

TAMREL_HOST_FUNCTION(fxModuleRegister)
(CallRecorder& call, int32_t type, const char* name, module_callback_fn callback, int32_t options) {
  PluginLink& link = *current_models.link;
  if (name == nullptr || callback == nullptr) {
    call.fail(FailureKind::MissingArgument, "fxModuleRegister without a name or a callback");
  }
  if (name != nullptr) {
    // Looking one byte past the limit is enough to tell a name that is too long from one that just
    // fits, without scanning further. Such a name gives kMostNameBytes + 1; the view is then cut
    // to the limit and the second argument says that it was too long.
    const size_t length = strnlen(name, kMostNameBytes + 1);
    const std::string why = name_problem({name, std::min(length, kMostNameBytes)}, length > kMostNameBytes);
    if (!why.empty()) call.fail(FailureKind::BadName, "fxModuleRegister: the module name " + why);
  }
  if (call.injected()) {
    // The link is told of the refused name, which it could not learn otherwise as add_module() is
    // skipped.
    if (name != nullptr) link.refuse_module(name);
    return 0;
  }
  link.add_module(type, name ? name : "", callback, options);
  return 1;
}

}  // namespace tamrel_host
