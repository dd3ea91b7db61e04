// A mesh's flat arrays: polygons added and dropped, and the polygons of each point.
#include "tamrel_host/mesh.h"

#include <algorithm>

namespace tamrel_host {

void Mesh::add_polygon(IndexSpan points) {
  if (offsets_.empty()) offsets_.push_back(0);
  indices_.insert(indices_.end(), points.begin(), points.end());
  offsets_.push_back(indices_.size());
  point_polygons_built_ = false;
}

void Mesh::reserve(size_t points, size_t polygons, size_t indices) {
  points_.reserve(points);
  offsets_.reserve(polygons + 1);
  indices_.reserve(indices);
}

void Mesh::keep_points(size_t count) {
  points_.resize(count);
  const size_t polygons = polygon_count();
  size_t kept = 0, written = 0;
  for (size_t i = 0; i < polygons; ++i) {
    const size_t first = offsets_[i], last = offsets_[i + 1];
    const bool lost = std::any_of(indices_.begin() + static_cast<std::ptrdiff_t>(first),
                                  indices_.begin() + static_cast<std::ptrdiff_t>(last),
                                  [&](int32_t p) { return p < 0 || static_cast<size_t>(p) >= count; });
    if (lost) continue;
    std::copy(indices_.begin() + static_cast<std::ptrdiff_t>(first),
              indices_.begin() + static_cast<std::ptrdiff_t>(last),
              indices_.begin() + static_cast<std::ptrdiff_t>(written));
    written += last - first;
    offsets_[++kept] = written;
  }
  indices_.resize(written);
  offsets_.resize(kept + 1);
  point_polygons_built_ = false;
}

IndexSpan Mesh::point_polygons(size_t index) const {
  if (!point_polygons_built_) build_point_polygons();
  const size_t first = point_polygon_offsets_[index];
  return IndexSpan(point_polygon_list_.data() + first, point_polygon_offsets_[index + 1] - first);
}

// Counted first, then written: each point's polygons come in ascending order as the polygons
// are gone through in order, and a point that a polygon names twice gets it once.
void Mesh::build_point_polygons() const {
  const size_t points = points_.size(), polygons = polygon_count();
  std::vector<int32_t> last(points, -1);  // the last polygon counted for each point
  std::vector<size_t>& offsets = point_polygon_offsets_;
  offsets.assign(points + 1, 0);
  const auto each_use = [&](auto&& use) {
    std::fill(last.begin(), last.end(), -1);
    for (size_t poly = 0; poly < polygons; ++poly) {
      const auto id = static_cast<int32_t>(poly);
      for (const int32_t point : polygon(poly)) {
        if (point < 0 || static_cast<size_t>(point) >= points || last[static_cast<size_t>(point)] == id) continue;
        last[static_cast<size_t>(point)] = id;
        use(static_cast<size_t>(point), id);
      }
    }
  };
  each_use([&](size_t point, int32_t) { ++offsets[point + 1]; });
  for (size_t i = 0; i < points; ++i) offsets[i + 1] += offsets[i];
  point_polygon_list_.assign(offsets[points], 0);
  // Each point's next place is its own offset, which ends where the next point's starts; the
  // offsets are then moved back up by one.
  each_use([&](size_t point, int32_t poly) { point_polygon_list_[offsets[point]++] = poly; });
  for (size_t i = points; i > 0; --i) offsets[i] = offsets[i - 1];
  offsets[0] = 0;
  point_polygons_built_ = true;
}

}  // namespace tamrel_host
