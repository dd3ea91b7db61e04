/*
 * Recognises weight files by their contents and turns LWO layers and OBJ meshes into flat arrays
 * that the mapping can work on. A map's sparse entries become one weight a point, next to the
 * positions in the same order, while a target gives its positions alone. Input that cannot serve
 * is reported by throwing InputError.
 */
#include "weight_source.h"

#include <algorithm>

#include "mesh_files.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

std::string weight_file_kind(const std::string& bytes) {
  // A file shorter than four bytes just compares unequal.
  if (bytes.compare(0, 4, "FORM") == 0) return "lwo";
  if (bytes.compare(0, 4, "glTF") == 0) return "glb";
  // JSON has no signature, so the first character after white space decides; an opening brace is
  // enough.
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && bytes[first] == '{') return "gltf";
  return {};
}

WeightSource lwo_weight_source(const LwoObject& object, const LwoLayer& layer, const std::string& map) {
  const LwoWeightMap* found = layer.weight_map(map);
  if (found == nullptr) {
    // The layer's own map names go into the message, so that a mistyped name can be corrected from
    // it.
    std::string names;
    for (const LwoWeightMap& each : layer.weight_maps)
      names += (names.empty() ? "" : ", ") + ("\"" + escaped(each.name) + "\"");
    throw InputError(object.path + ": " + layer.label() + " has no weight map \"" + escaped(map) + "\" (" +
                     (names.empty() ? std::string("it has none") : "its maps: " + names) + ")");
  }
  WeightSource source;
  source.name = found->name;
  source.label = "weight map \"" + escaped(found->name) + "\" of " + layer.label() + " in " + object.path;
  source.positions.assign(layer.points.begin(), layer.points.end());
  source.weights.assign(layer.point_count(), 0.0f);
  // Entries hold point indices: an entry for point 5 with weight 0.7 sets weights[5], and points
  // without an entry keep the 0 from above.
  for (size_t i = 0; i < found->points.size(); ++i) source.weights[found->points[i]] = found->weights[i];
  // This count holds as long as a point has at most one entry in the map.
  source.unmapped = layer.point_count() - found->points.size();
  // Taken from the entries alone, so the filled-in zeros do not widen the range.
  if (!found->weights.empty()) {
    const auto [low, high] = std::minmax_element(found->weights.begin(), found->weights.end());
    source.low = *low;
    source.high = *high;
  }
  if (std::find(layer.corner_weight_maps.begin(), layer.corner_weight_maps.end(), map) !=
      layer.corner_weight_maps.end())
    source.warnings.push_back(
        "a per-polygon map of the same name overrides this map on some polygons; the table "
        "holds the per-point weights only");
  return source;
}

std::vector<double> target_positions(const std::string& path, std::optional<int> layer) {
  const std::string bytes = read_input_file(path);
  std::vector<double> positions;
  if (weight_file_kind(bytes) == "lwo") {
    const LwoObject object = parse_lwo(path, bytes);
    const LwoLayer& chosen = lwo_layer(object, layer);
    if (chosen.point_count() == 0) throw InputError(path + ": " + chosen.label() + " has no points to map onto");
    positions.assign(chosen.points.begin(), chosen.points.end());
    return positions;
  }
  // Whatever is not LWO is read as OBJ, from the path again, and the layer is not used.
  Mesh mesh;
  std::string error;
  if (!read_obj_mesh(path, &mesh, &error)) throw InputError(error);
  if (mesh.point_count() == 0) throw InputError(path + ": no points to map onto");
  positions.reserve(mesh.point_count() * 3);
  for (const Point& p : mesh.points()) positions.insert(positions.end(), {p.x, p.y, p.z});
  return positions;
}

}  // namespace tamrel_host
