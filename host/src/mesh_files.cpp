/*
 * Builds meshes in two ways: a flat grid computed from its sizes, and the faces of a Wavefront OBJ
 * file parsed by tinyobjloader. Both fill a local Mesh with points first, then with polygons that
 * name those points by zero-based index. The reader checks the path, the parse and each face index
 * in turn, and assigns the result only at the end, so a failed read leaves the caller's mesh as it
 * was.
 */
#include "mesh_files.h"

#define TINYOBJLOADER_IMPLEMENTATION
#define TINYOBJLOADER_USE_DOUBLE
#include <tiny_obj_loader.h>

#include "tamrel_host/regular_file.h"

namespace tamrel_host {

Mesh grid_mesh(int width, int height, double spacing) {
  Mesh mesh;
  if (width <= 0 || height <= 0) return mesh;
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  // A 3 by 2 grid reserves 6 points, 2 quads and 8 indices; a single row or column has points but
  // no quads.
  const size_t polygons = w > 1 && h > 1 ? (w - 1) * (h - 1) : 0;
  mesh.reserve(w * h, polygons, 4 * polygons);
  for (size_t row = 0; row < h; ++row) {
    for (size_t col = 0; col < w; ++col) {
      mesh.add_point(Point{static_cast<double>(col) * spacing, static_cast<double>(row) * spacing, 0.0});
    }
  }
  for (size_t row = 0; row + 1 < h; ++row) {
    for (size_t col = 0; col + 1 < w; ++col) {
      // With w = 3, row 0 and col 1 give p = 1 and the quad 1, 2, 5, 4.
      const auto p = static_cast<int32_t>(row * w + col);
      const auto wi = static_cast<int32_t>(w);
      mesh.add_polygon({p, p + 1, p + wi + 1, p + wi});
    }
  }
  return mesh;
}

bool read_obj_mesh(const std::string& path, Mesh* mesh, std::string* error) {
  // The loader reads a folder or a device as an empty mesh.
  if (const std::string why = regular_file_problem(path); !why.empty()) {
    if (error) *error = "cannot read OBJ file " + path + ": " + why;
    return false;
  }
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, false, false)) {
    if (error) *error = "cannot read OBJ file " + path + (err.empty() ? "" : ": " + err);
    return false;
  }
  Mesh out;
  const size_t points = attrib.vertices.size() / 3;
  for (size_t i = 0; i + 2 < attrib.vertices.size(); i += 3) {
    out.add_point(Point{attrib.vertices[i], attrib.vertices[i + 1], attrib.vertices[i + 2]});
  }
  std::vector<int32_t> polygon;
  for (const tinyobj::shape_t& shape : shapes) {
    // A shape's face indices lie end to end, so the offset restarts with each shape and moves on
    // by each face's count.
    size_t offset = 0;
    for (const auto count : shape.mesh.num_face_vertices) {
      polygon.clear();
      for (size_t k = 0; k < count; ++k) {
        const int32_t index = shape.mesh.indices[offset + k].vertex_index;
        if (index < 0 || static_cast<size_t>(index) >= points) {
          if (error) *error = "OBJ file " + path + " has a face with a vertex that does not exist";
          return false;
        }
        polygon.push_back(index);
      }
      offset += count;
      out.add_polygon(polygon);
    }
  }
  *mesh = std::move(out);
  return true;
}

}  // namespace tamrel_host
