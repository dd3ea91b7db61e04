// The glTF path of the weight tools on arbitrary bytes, as a .glb when they begin so and as a
// .gltf's JSON otherwise: a file read must give every map one weight a vertex, and its first
// map carried onto the file's own vertices must match each of them.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_choices.h"
#include "gltf_weights.h"
#include "weight_onto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tamrel_fuzz::require;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tamrel_host::GltfWeights file;
  try {
    file = tamrel_host::read_gltf_weights("fuzz.gltf", bytes);
  } catch (const tamrel_host::InputError&) {
    return 0;
  }
  require(file.positions.size() == 3 * file.vertex_count(), "whole positions");
  for (const auto& map : file.maps) {
    require(map.weights.size() == file.vertex_count(), "a weight a vertex");
    require(map.mapped <= file.vertex_count(), "no more vertices mapped than there are");
  }
  if (file.maps.empty() || file.vertex_count() == 0) return 0;
  tamrel_host::OntoOptions options;
  options.merge = tamrel_host::CopyMerge::Max;
  const tamrel_host::OntoResult onto =
      tamrel_host::map_onto(file.positions, file.maps[0].weights, file.positions, options);
  require(onto.weights.size() == file.vertex_count(), "a weight a point");
  require(onto.exact == file.vertex_count() && onto.unmatched == 0, "every vertex matches itself");
  return 0;
}
