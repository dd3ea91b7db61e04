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
  // The parse stops at the first character that is no digit, and " FILE:" must follow there:
  // "POINTS: 20 FILE: a" gives 20, while "POINTS: 20" alone or a missing number gives none.
  const long long count = std::strtoll(digits, &end, 10);
  if (end == digits || std::strncmp(end, " FILE:", 6) != 0) return std::nullopt;
  return count;
}

// Each test guards the next: the handle is looked up in the host's list before anything is asked
// about it, and the effect is asked only once the counts agree. The list returned belongs to this
// object or to kept_, so use it before the next call.
const std::vector<int32_t>& MapWeights::refresh(Host& host, Handle object) {
  std::string why;
  const std::vector<Handle> objects = host.objects();
  const bool there = object != nullptr && std::find(objects.begin(), objects.end(), object) != objects.end();
  const size_t points = there ? host.mesh(object).points().size() : 0;
  bool now_known = false;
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
    } else if (host.weight_tool_kept(object, object, &kept_) != 0) {
      why = "the effect gave no weights";
    } else {
      now_known = true;
    }
  }

  const size_t before = weights().size();
  if (!now_known) none_.assign(points, std::nanf(""));
  const size_t after = now_known ? kept_.values().size() : none_.size();
  if (now_known != known_ || after != before) {
    // The map came, went or changed its size: every point.
    known_ = now_known;
    // The larger count covers points that are gone as well: from 20 known weights to no object the
    // list is 0 to 19, so an index may lie past the end of weights().
    const size_t all = std::max(after, before);
    changed_.resize(all);
    for (size_t i = 0; i < all; ++i) changed_[i] = static_cast<int32_t>(i);
    why_not_ = std::move(why);
    return changed_;
  }
  // The reason is still empty here when the weights are known, which clears an older one.
  why_not_ = std::move(why);
  if (now_known) return kept_.changed();
  // Still unknown and of the same size: every weight was NaN and remains so.
  changed_.clear();
  return changed_;
}

}  // namespace tamrel_view
