// A mesh from its points and polygons written as lists, and its polygons as lists again: the
// form in which a test states a mesh and what it expects of one.
#ifndef TAMREL_TESTS_SUPPORT_MESH_LISTS_H
#define TAMREL_TESTS_SUPPORT_MESH_LISTS_H

#include <cstdint>
#include <vector>

#include "tamrel_host/mesh.h"

using IndexLists = std::vector<std::vector<int32_t>>;

inline tamrel_host::Mesh mesh_of(const std::vector<tamrel_host::Point>& points, const IndexLists& polygons = {}) {
  tamrel_host::Mesh mesh;
  for (const tamrel_host::Point& p : points) mesh.add_point(p);
  for (const std::vector<int32_t>& polygon : polygons) mesh.add_polygon(polygon);
  return mesh;
}

inline IndexLists polygon_lists(const tamrel_host::Mesh& mesh) {
  IndexLists out;
  for (size_t i = 0; i < mesh.polygon_count(); ++i) out.push_back(mesh.polygon(i).to_vector());
  return out;
}

inline IndexLists point_polygon_lists(const tamrel_host::Mesh& mesh) {
  IndexLists out;
  for (size_t i = 0; i < mesh.point_count(); ++i) out.push_back(mesh.point_polygons(i).to_vector());
  return out;
}

#endif
