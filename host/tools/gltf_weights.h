// The weights of a glTF file (.gltf or .glb), read through tinygltf: each joint's weight per
// vertex from JOINTS_n/WEIGHTS_n (every set), and the custom per-vertex attributes whose names
// start with '_'. Every accessor is checked against its buffer view and buffer before a value
// is read; a file that is damaged is refused with its path, the accessor and the byte offset.
#ifndef TAMREL_HOST_TOOLS_GLTF_WEIGHTS_H
#define TAMREL_HOST_TOOLS_GLTF_WEIGHTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "weight_source.h"

namespace tamrel_host {

// One map of the file: a joint (a node a skin names) or a custom attribute.
struct GltfMap {
  std::string name;            // the node's name ("node N" for a node without one), or the attribute's
  bool joint = false;          // a joint of a skin; otherwise a custom attribute
  int node = -1;               // of a joint
  std::vector<float> weights;  // one a vertex of the file; 0 where the map gives none
  size_t mapped = 0;           // vertices the map gives a weight (a joint: one not 0)
  float low = 0, high = 0;     // the range of those weights
};

struct GltfSkin {
  std::string name;
  std::vector<int> joints;  // nodes
};

struct GltfWeights {
  std::string path;
  size_t meshes = 0, primitives = 0;
  // The file's vertices: every primitive of every mesh, in the file's order.
  std::vector<double> positions;  // x, y, z of each
  std::vector<GltfSkin> skins;
  std::vector<GltfMap> maps;  // joints in node order, then attributes by name
  std::vector<std::string> warnings;
  size_t vertex_count() const { return positions.size() / 3; }
};

// Reads the file whose bytes are given. A .gltf's buffers are data URIs or files in the same
// folder (no absolute path, no ".."). Throws InputError.
GltfWeights read_gltf_weights(const std::string& path, const std::string& bytes);

// The map named `map` as a weight source.
WeightSource gltf_weight_source(const GltfWeights& file, const std::string& map);

}  // namespace tamrel_host

#endif
