// Host functions of the weight tool: the target of a weight-tool request and the values handed
// to it.
#include "current_models.h"
#include "host_function_binding.h"
#include "plugin_link.h"

namespace tamrel_host {

TAMREL_HOST_FUNCTION(fxWeightToolData)(CallRecorder& call, H* target, int32_t /*zero*/, int32_t /*zero2*/) {
  const WeightToolRequest* request = current_models.link->weight_tool();
  if (target == nullptr || request == nullptr) {
    call.fail(FailureKind::OutsideRequest,
              "fxWeightToolData outside a weight-tool request or without a place to write");
    return 0;
  }
  if (call.injected()) return 0;
  *target = request->target;
  call.h(*target);
  return 1;
}

TAMREL_HOST_FUNCTION(fxWeightToolValueSet)(CallRecorder& call, int32_t index, float weight, int32_t /*zero*/) {
  WeightToolRequest* request = current_models.link->weight_tool();
  if (request == nullptr) {
    call.fail(FailureKind::OutsideRequest, "fxWeightToolValueSet outside a weight-tool request");
    return 0;
  }
  if (call.injected()) return 0;
  request->result.values.emplace_back(index, weight);
  if (index < 0 || static_cast<uint32_t>(index) >= request->target_points) {
    request->result.ignored.push_back(index);
    return 0;
  }
  return 1;
}

}  // namespace tamrel_host
