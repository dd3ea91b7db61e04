// The weights of the shown object's map, learnt as a host learns them: the object's effect is
// asked for its weights as the host's weight tool asks it (the plug-in hands over one value a
// point). While the map's count of weights (from its panel's summary line) and the mesh's count
// of points differ the effect is not asked, since the plug-in would warn at every request; the
// reason is kept for the window to show.
#ifndef TAMREL_VIEW_MAP_WEIGHTS_H
#define TAMREL_VIEW_MAP_WEIGHTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tamrel_host/host.h"

namespace tamrel_view {

// The count of weights a panel's summary line shows ("... POINTS: 20 FILE: ..."), if any.
std::optional<int64_t> summary_count(const std::string& summary);

class MapWeights {
 public:
  // Asks again for `object`'s weights; gives the points whose weight changed (all of them when
  // the map came or went).
  const std::vector<int32_t>& refresh(tamrel_host::Host& host, tamrel_host::Handle object);
  // One weight a point of the mesh, NaN where the map gives none.
  const std::vector<float>& weights() const { return known_ ? kept_.values() : none_; }
  bool known() const { return known_; }
  // Why no weights are shown; empty when they are.
  const std::string& why_not() const { return why_not_; }

 private:
  // What the weight tool handed over, kept by the host with the points whose value changed.
  tamrel_host::KeptWeights kept_;
  std::vector<float> none_;  // NaN a point, while no weights are known
  std::vector<int32_t> changed_;
  bool known_ = false;
  std::string why_not_;
};

}  // namespace tamrel_view

#endif
