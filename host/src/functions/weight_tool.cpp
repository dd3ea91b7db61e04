// Host functions of the weight tool: the target of a weight-tool request and the values handed
// to it.
#include <optional>
#include <utility>
#include <vector>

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

namespace {

bool on_target(const WeightToolRequest& request, int32_t index) {
  return index >= 0 && static_cast<uint32_t>(index) < request.target_points;
}

}  // namespace

// The quick path of a value for a point of the target, as a million come in a request: kept
// where there is room for it without allocating.
template <>
struct QuickPath<names::fxWeightToolValueSet> {
  static constexpr bool defined = true;
  static std::optional<int32_t> answer(int32_t index, float weight, int32_t /*zero*/) noexcept {
    WeightToolRequest* request = current_models.link->weight_tool();
    if (request == nullptr || !on_target(*request, index)) return std::nullopt;
    if (request->kept != nullptr) {
      if (!request->kept->fits()) return std::nullopt;
      request->kept->set(static_cast<size_t>(index), weight);
      return 1;
    }
    std::vector<std::pair<int32_t, float>>& values = request->result.values;
    if (values.size() == values.capacity()) return std::nullopt;
    values.emplace_back(index, weight);
    return 1;
  }
};

TAMREL_HOST_FUNCTION(fxWeightToolValueSet)(CallRecorder& call, int32_t index, float weight, int32_t /*zero*/) {
  WeightToolRequest* request = current_models.link->weight_tool();
  if (request == nullptr) {
    call.fail(FailureKind::OutsideRequest, "fxWeightToolValueSet outside a weight-tool request");
    return 0;
  }
  if (call.injected()) return 0;
  if (request->kept == nullptr) request->result.values.emplace_back(index, weight);
  if (!on_target(*request, index)) {
    request->result.ignored.push_back(index);
    return 0;
  }
  if (request->kept != nullptr) request->kept->set(static_cast<size_t>(index), weight);
  return 1;
}

}  // namespace tamrel_host
