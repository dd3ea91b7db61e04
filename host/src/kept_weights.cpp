// The weight tool's values kept from request to request: see KeptWeights in records.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tamrel_host/records.h"

namespace tamrel_host {

void KeptWeights::begin(size_t points) {
  resized_ = values_.size() != points;
  if (resized_) {
    values_.assign(points, std::numeric_limits<float>::quiet_NaN());
    handed_in_.assign(points, 0);
    request_ = 0;
  }
  if (++request_ == 0) {  // after four billion requests, the marks start anew
    std::fill(handed_in_.begin(), handed_in_.end(), 0);
    request_ = 1;
  }
  handed_ = 0;
  changed_.clear();
  changed_.reserve(points);  // a change a point without allocating
}

void KeptWeights::end() {
  if (handed_ < values_.size()) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (size_t point = 0; point < values_.size(); ++point) {
      if (handed_in_[point] == request_) continue;
      // Bit for bit, as set() compares: a point that was NaN already has not changed.
      uint32_t now = 0, before = 0;
      std::memcpy(&now, &none, sizeof now);
      std::memcpy(&before, &values_[point], sizeof before);
      if (now == before) continue;
      values_[point] = none;
      changed_.push_back(static_cast<int32_t>(point));
    }
  }
  if (resized_) {
    changed_.resize(values_.size());
    for (size_t point = 0; point < values_.size(); ++point) changed_[point] = static_cast<int32_t>(point);
  }
}

}  // namespace tamrel_host
