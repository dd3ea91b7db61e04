/*
 * Carries weights from source vertices to target points by nearest position. The source is first
 * sorted into distinct positions, each with the weights of its copies, and a k-d tree over those
 * positions answers one nearest-neighbour query a target point. Each point gets a weight and is
 * counted by how it was matched. Nothing is refused here: the caller must read the counts of
 * disagreeing and unmatched points and decide whether the weights may be used.
 */
#include "weight_onto.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nanoflann.hpp>
#include <numeric>
#include <tuple>

namespace tamrel_host {

namespace {

// The source's distinct positions, in ascending order, each with the weights of its copies in
// ascending order: what neither the order of the vertices nor the number of copies changes.
struct Positions {
  std::vector<std::array<double, 3>> points;
  std::vector<size_t> starts{0};  // position i's weights: weights[starts[i], starts[i + 1])
  std::vector<float> weights;

  // nanoflann calls these three members by name on the data set it indexes.
  size_t kdtree_get_point_count() const { return points.size(); }
  double kdtree_get_pt(size_t index, size_t dim) const { return points[index][dim]; }
  template <class Box>
  bool kdtree_get_bbox(Box& /*box*/) const {
    // Returning false makes nanoflann work out the bounding box itself.
    return false;
  }
};

Positions distinct_positions(const std::vector<double>& source, const std::vector<float>& weights) {
  const size_t count = weights.size();
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  const auto key = [&](size_t i) {
    // The weight comes last in the key, so copies of one position end up side by side with their
    // weights ascending; map_onto relies on that to take the first as lowest and the last as
    // highest.
    return std::make_tuple(source[3 * i], source[3 * i + 1], source[3 * i + 2], weights[i]);
  };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  Positions positions;
  positions.weights.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const size_t i = order[k];
    const std::array<double, 3> p{source[3 * i], source[3 * i + 1], source[3 * i + 2]};
    if (positions.points.empty() || positions.points.back() != p) {
      // Closes the position before. Two copies at one position and one at the next give starts {0,
      // 2, 3}, the 3 being added after the loop.
      if (!positions.points.empty()) positions.starts.push_back(positions.weights.size());
      positions.points.push_back(p);
    }
    positions.weights.push_back(weights[i]);
  }
  if (!positions.points.empty()) positions.starts.push_back(positions.weights.size());
  return positions;
}

// A target of one point, or with all points in one place, has size 0, so that only exact matches
// count.
double diagonal(const std::vector<double>& target) {
  if (target.empty()) return 0;
  std::array<double, 3> low{target[0], target[1], target[2]}, high = low;
  for (size_t i = 0; i < target.size(); i += 3) {
    for (size_t d = 0; d < 3; ++d) {
      low[d] = std::min(low[d], target[i + d]);
      high[d] = std::max(high[d], target[i + d]);
    }
  }
  return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                   (high[2] - low[2]) * (high[2] - low[2]));
}

}  // namespace

OntoResult map_onto(const std::vector<double>& source, const std::vector<float>& weights,
                    const std::vector<double>& target, const OntoOptions& options) {
  using Tree =
      nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Positions>, Positions, 3, size_t>;
  const Positions positions = distinct_positions(source, weights);
  OntoResult result;
  const size_t count = target.size() / 3;
  result.weights.assign(count, 0.0f);
  result.size = diagonal(target);
  result.tolerance = options.tolerance * result.size;
  // The L2 adaptor returns squared distances, so the limit is squared too: size 2 and share 1e-06
  // give 2e-06, and a reach of 4e-12.
  const double reach = result.tolerance * result.tolerance;
  // With no source there is no nearest position to look up. first_unmatched stays 0, which is
  // right as every point is unmatched.
  if (positions.points.empty()) {
    result.unmatched = count;
    for (float& weight : result.weights) weight = options.missing.value_or(0.0f);
    return result;
  }
  // The tree refers to positions instead of copying it, so positions must outlive it.
  const Tree tree(3, positions, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  bool any_unmatched = false;
  for (size_t i = 0; i < count; ++i) {
    size_t nearest = 0;
    double distance = 0;
    tree.knnSearch(&target[3 * i], 1, &nearest, &distance);
    if (distance > reach) {
      ++result.unmatched;
      if (!any_unmatched) result.first_unmatched = i;
      any_unmatched = true;
      result.weights[i] = options.missing.value_or(0.0f);
      continue;
    }
    ++(distance == 0 ? result.exact : result.near);
    const float* first = positions.weights.data() + positions.starts[nearest];
    const size_t copies = positions.starts[nearest + 1] - positions.starts[nearest];
    const float low = first[0], high = first[copies - 1];  // ascending
    if (copies == 1) {
      ++result.single;
      result.weights[i] = low;
      continue;
    }
    const bool agree = high - low <= kCopiesAgree;
    ++(agree ? result.agreeing : result.disagreeing);
    // Strictly greater, so that among equal spreads the first target point is kept.
    if (!agree && high - low > result.widest_spread) {
      result.widest_spread = high - low;
      result.widest_point = i;
    }
    // Max applies to agreeing copies as well. Mean and None both take the average.
    if (options.merge == CopyMerge::Max) {
      result.weights[i] = high;
    } else {
      double sum = 0;  // in ascending order, so that the order of the copies does not count
      for (size_t k = 0; k < copies; ++k) sum += first[k];
      result.weights[i] = static_cast<float>(sum / static_cast<double>(copies));
    }
  }
  return result;
}

}  // namespace tamrel_host
