// Host functions of the objects group: an object's name and the plug-in's record on it.
#include <algorithm>
#include <cstring>

#include "current_models.h"
#include "host_function_binding.h"
#include "scene_model.h"

namespace tamrel_host {

TAMREL_HOST_FUNCTION(fxObjectGetName)(CallRecorder& call, H object, char* buffer, int32_t size, int32_t /*zero*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  // A size of 0 or less must stop here: below, size - 1 is computed unsigned and would wrap round
  // to a huge length for 0.
  if (entry == nullptr || buffer == nullptr || size <= 0) {
    if (entry != nullptr) call.fail(FailureKind::MissingArgument, "fxObjectGetName with no room to write to");
    return 0;
  }
  if (call.injected()) return 0;
  // One byte is kept for the terminator. With a size of 8, the name "upper_arm" is cut to the 7
  // bytes "upper_a" and the null goes to buffer[7]. The answer is still 1, so the caller is not
  // told of the cut.
  const size_t n = std::min(entry->name.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, entry->name.data(), n);
  buffer[n] = '\0';
  call.s(buffer);
  return 1;
}

TAMREL_HOST_FUNCTION(fxObjectGetTypeData)(CallRecorder& call, H object, int32_t /*zero*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  // Null is also the answer for a failed lookup or an injected call, so it does not prove that the
  // object has no record.
  if (entry == nullptr || call.injected()) return nullptr;
  return entry->type_data;
}

TAMREL_HOST_FUNCTION(fxObjectSetTypeData)(CallRecorder& call, H object, void* data, int32_t /*zero*/) {
  ObjectEntry* entry = current_models.scene->object(object, call);
  if (entry == nullptr || call.injected()) return 0;
  entry->type_data = data;
  return 1;
}

}  // namespace tamrel_host
