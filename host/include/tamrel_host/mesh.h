// An object's mesh: its points and its polygons, each polygon a list of point indices, kept in
// flat arrays (no list a polygon) so that a mesh of ten million points is a few large blocks.
#ifndef TAMREL_HOST_MESH_H
#define TAMREL_HOST_MESH_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tamrel_host {

struct Point {
  double x = 0, y = 0, z = 0;
};

// A run of indices in a mesh's arrays (or any other), valid while they do not change.
class IndexSpan {
 public:
  IndexSpan() = default;
  IndexSpan(const int32_t* data, size_t size) : data_(data), size_(size) {}
  IndexSpan(const std::vector<int32_t>& values) : data_(values.data()), size_(values.size()) {}  // NOLINT

  const int32_t* begin() const { return data_; }
  const int32_t* end() const { return data_ + size_; }
  const int32_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int32_t operator[](size_t i) const { return data_[i]; }
  std::vector<int32_t> to_vector() const { return std::vector<int32_t>(begin(), end()); }

 private:
  const int32_t* data_ = nullptr;
  size_t size_ = 0;
};

class Mesh {
 public:
  // The points, in order.
  size_t point_count() const { return points_.size(); }
  const std::vector<Point>& points() const { return points_; }
  const Point& point(size_t index) const { return points_[index]; }
  Point& point(size_t index) { return points_[index]; }  // moved in place: the polygons stay
  void add_point(const Point& p) {
    points_.push_back(p);
    point_polygons_built_ = false;
  }

  // The polygons, in order, each its point indices in order. An index need not name a point
  // of the mesh: what reads a mesh from outside checks its indices, the polygons of a point
  // pass over those that do not.
  size_t polygon_count() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  IndexSpan polygon(size_t index) const {
    return IndexSpan(indices_.data() + offsets_[index], offsets_[index + 1] - offsets_[index]);
  }
  size_t index_count() const { return indices_.size(); }  // of all the polygons
  void add_polygon(IndexSpan points);
  void add_polygon(std::initializer_list<int32_t> points) { add_polygon(IndexSpan(points.begin(), points.size())); }

  // Room for this many points, polygons and polygon indices in all, made at once.
  void reserve(size_t points, size_t polygons, size_t indices);

  // Keeps the first `count` points and drops the polygons that use any other.
  void keep_points(size_t count);

  // The polygons that use the point `index` (below point_count()), ascending, each once. The
  // map is worked out on the first call after the polygons or the number of points changed, so
  // that a mesh nobody asks this of never holds it; that first call is not to be made from two
  // threads at once.
  IndexSpan point_polygons(size_t index) const;

 private:
  void build_point_polygons() const;

  std::vector<Point> points_;
  std::vector<int32_t> indices_;  // every polygon's point indices, one polygon after another
  std::vector<size_t> offsets_;   // polygon i is indices_[offsets_[i], offsets_[i + 1]); none before the first
  mutable std::vector<int32_t> point_polygon_list_;    // every point's polygons, one point after another
  mutable std::vector<size_t> point_polygon_offsets_;  // point i's are [offsets[i], offsets[i + 1])
  mutable bool point_polygons_built_ = false;
};

}  // namespace tamrel_host

#endif
