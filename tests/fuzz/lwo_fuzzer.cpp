// The LWO reader on arbitrary bytes: a file it reads must hold what a reader relies on (every
// polygon's and map's points within its layer, no point twice in a map), and every weight map
// written back into it, and a new one into every layer, must read back as written with the
// rest of the file unchanged. A reading of the structure alone refuses what the whole reading
// refuses, with the same error, and a map written from it is the same file.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_choices.h"
#include "tamrel_host/lwo_map_writer.h"
#include "tamrel_host/lwo_object.h"

namespace {

using tamrel_fuzz::require;
using tamrel_host::LwoLayer;
using tamrel_host::LwoObject;

std::vector<float> dense(const LwoLayer& layer, const std::string& name) {
  std::vector<float> weights(layer.point_count(), 0.0f);
  if (const auto* map = layer.weight_map(name)) {
    for (size_t i = 0; i < map->points.size(); ++i) weights[map->points[i]] = map->weights[i];
  }
  return weights;
}

void check_layer(const LwoLayer& layer) {
  const size_t count = layer.point_count();
  require(layer.points.size() == 3 * count, "whole points");
  require(layer.face_starts.size() >= 1 && layer.face_starts.back() == layer.face_points.size(), "polygon offsets");
  for (const int32_t point : layer.face_points) require(point >= 0 && static_cast<size_t>(point) < count, "face point");
  for (const auto& map : layer.weight_maps) {
    require(map.points.size() == map.weights.size(), "a weight an entry");
    std::vector<bool> seen(count, false);
    for (const uint32_t point : map.points) {
      require(point < count && !seen[point], "a map's point within the layer, once");
      seen[point] = true;
    }
  }
}

// Writes `weights` as `name` into `layer` and reads the result back.
void write_back(const std::string& bytes, const LwoObject& object, const LwoObject& structure, size_t layer_index,
                const std::string& name, const std::vector<float>& weights) {
  const LwoLayer& layer = object.layers[layer_index];
  tamrel_host::LwoMapWrite written;
  try {
    written = tamrel_host::write_lwo_weight_map(bytes, object, layer, name, weights);
  } catch (const tamrel_host::InputError&) {
    return;  // a file that would outgrow its FORM size
  }
  const std::string file = written.file(bytes);
  require(
      tamrel_host::write_lwo_weight_map(bytes, structure, structure.layers[layer_index], name, weights).file(bytes) ==
          file,
      "the same file from the structure alone");
  const LwoObject again = tamrel_host::parse_lwo("again.lwo", file);
  require(again.layers.size() == object.layers.size(), "the same layers");
  require(dense(again.layers[layer_index], name) == weights, "the map reads back as written");
  for (size_t i = 0; i < object.layers.size(); ++i)
    require(again.layers[i].point_count() == object.layers[i].point_count(), "the same points");
  require(file.compare(8, written.chunk_offset - 8, bytes, 8, written.chunk_offset - 8) == 0,
          "the bytes before the map kept");
  const size_t after = written.chunk_offset + written.replaced_size;
  require(file.compare(written.chunk_offset + written.chunk_size, std::string::npos, bytes, after) == 0,
          "the bytes after the map kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LwoObject object;
  LwoObject structure;
  std::string error;
  try {
    object = tamrel_host::parse_lwo("fuzz.lwo", bytes);
  } catch (const tamrel_host::InputError& e) {
    error = e.what();
  }
  try {
    structure = tamrel_host::parse_lwo("fuzz.lwo", bytes, tamrel_host::LwoKeep::Structure);
    require(error.empty(), "the structure refused as the whole file is");
  } catch (const tamrel_host::InputError& e) {
    require(e.what() == error, "the structure refused with the same error");
  }
  if (!error.empty()) return 0;
  for (size_t i = 0; i < object.layers.size(); ++i) {
    check_layer(object.layers[i]);
    for (size_t m = 0; m < object.layers[i].weight_maps.size(); ++m) {
      const auto& map = object.layers[i].weight_maps[m];
      const auto& lean = structure.layers[i].weight_maps[m];
      require(lean.entry_count == map.points.size() && lean.members == map.members && lean.points.empty(),
              "the structure's map holds its entries' count and members alone");
    }
  }
  if (object.form != "LWO2") return 0;
  for (size_t i = 0; i < object.layers.size(); ++i) {
    const LwoLayer& layer = object.layers[i];
    for (const auto& map : layer.weight_maps) write_back(bytes, object, structure, i, map.name, dense(layer, map.name));
    std::vector<float> weights(layer.point_count());
    for (size_t p = 0; p < weights.size(); ++p) weights[p] = p % 3 == 0 ? 0.0f : static_cast<float>(p) / 4;
    write_back(bytes, object, structure, i, "fuzz map", weights);
  }
  return 0;
}
