// One weight map of a source file, as the weight tools hand it on: a weight for each of the
// source's vertices, with the vertices' positions for mapping them onto another mesh.
#ifndef TAMREL_HOST_TOOLS_WEIGHT_SOURCE_H
#define TAMREL_HOST_TOOLS_WEIGHT_SOURCE_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tamrel_host/lwo_object.h"

namespace tamrel_host {

struct WeightSource {
  std::string name;                   // the map's name: the table's name line
  std::string label;                  // what and where the map is, for the report
  std::string elements = "points";    // what the source calls its vertices
  std::vector<double> positions;      // x, y, z of each vertex
  std::vector<float> weights;         // one a vertex; 0 where the map has no entry
  size_t unmapped = 0;                // vertices without an entry
  float low = 0, high = 0;            // the range of the entries' weights
  std::vector<std::string> warnings;  // what the table does not keep of the map
  size_t vertex_count() const { return weights.size(); }
};

// What kind of file the bytes are: "lwo" (an IFF FORM), "glb", "gltf" (JSON), or "" for others.
std::string weight_file_kind(const std::string& bytes);

// The WGHT map `map` of the layer.
WeightSource lwo_weight_source(const LwoObject& object, const LwoLayer& layer, const std::string& map);

// The points of a target for --onto: an LWO layer (of `layer`) or a Wavefront OBJ mesh.
std::vector<double> target_positions(const std::string& path, std::optional<int> layer);

}  // namespace tamrel_host

#endif
