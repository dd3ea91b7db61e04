// The shown map's weights, from the weight tool: see map_weights.h.
#include "map_weights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamrel_view {

using tamrel_host::Handle;
using tamrel_host::Host;

std::optional<int64_t> summary_count(const std::string& summary) {
  // The map's name comes first and may hold anything: the count follows the last " POINTS: ".
  const std::string word = "POINTS: ";
  const size_t at = summary.rfind(word);
  if (at == std::string::npos) return std::nullopt;
  const char* digits = summary.c_str() + at + word.size();
  char* end = nullptr;
  const long long count = std::strtoll(digits, &end, 10);
  if (end == digits || std::strncmp(end, " FILE:", 6) != 0) return std::nullopt;
  return count;
}

std::vector<int32_t> MapWeights::refresh(Host& host, Handle object) {
  std::vector<float>& next = next_;
  next.clear();
  std::string why;
  const std::vector<Handle> objects = host.objects();
  const bool there = object != nullptr && std::find(objects.begin(), objects.end(), object) != objects.end();
  const size_t points = there ? host.mesh(object).points().size() : 0;
  if (!there) {
    why = "no object";
  } else if (!host.has_effect(object)) {
    why = "the object does not carry the effect";
  } else if (host.panel_object() != object) {
    why = "its panel is not open";
  } else {
    const std::optional<int64_t> count = summary_count(host.summary_line());
    if (!count) {
      why = "the panel shows no map yet";
    } else if (*count == 0) {
      why = "no weight map";
    } else if (*count != static_cast<int64_t>(points)) {
      why = "the map holds " + std::to_string(*count) + " weights, the mesh " + std::to_string(points) +
            " points: not asked (the plug-in would warn)";
    } else {
      const tamrel_host::WeightToolResult result = host.weight_tool(object, object);
      if (result.answer != 0) {
        why = "the effect gave no weights";
      } else {
        next.assign(points, std::nanf(""));
        for (const auto& [index, weight] : result.values) {
          if (index >= 0 && static_cast<size_t>(index) < points) next[static_cast<size_t>(index)] = weight;
        }
      }
    }
  }

  const bool now_known = !next.empty();
  if (!now_known) next.assign(points, std::nanf(""));
  std::vector<int32_t> changed;
  if (now_known != known_ || next.size() != weights_.size()) {
    // The map came, went or changed its size: every point.
    const size_t all = std::max(next.size(), weights_.size());
    changed.resize(all);
    for (size_t i = 0; i < all; ++i) changed[i] = static_cast<int32_t>(i);
  } else if (now_known) {
    for (size_t i = 0; i < next.size(); ++i) {
      // Bit for bit: a NaN weight stays the same NaN.
      uint32_t now = 0, before = 0;
      std::memcpy(&now, &next[i], sizeof now);
      std::memcpy(&before, &weights_[i], sizeof before);
      if (now != before) changed.push_back(static_cast<int32_t>(i));
    }
  }
  weights_.swap(next);
  known_ = now_known;
  why_not_ = std::move(why);
  return changed;
}

}  // namespace tamrel_view
