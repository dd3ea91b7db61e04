// LightWave object files (LWO2, and LWOB of earlier versions), read by the stand-in's own
// reader: each layer's points in the order the file holds them (the order a weight table
// follows), its FACE polygons, the other polygon kinds counted, and its weight maps (VMAP of
// type WGHT). Every count is checked against the bytes that hold it before anything is
// allocated for it; a file that is damaged or other than it claims is refused with its path,
// the chunk and the byte offset.
#ifndef TAMREL_HOST_LWO_OBJECT_H
#define TAMREL_HOST_LWO_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tamrel_host/mesh.h"

namespace tamrel_host {

// A file handed to the tools that cannot be read as what it claims to be. The text names the
// file and, where there is one, the chunk (or accessor) and the byte offset.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One WGHT VMAP chunk: the points it maps and their weights, in the chunk's order.
struct LwoWeightMap {
  std::string name;
  size_t chunk_offset = 0;    // the chunk's ID
  size_t chunk_size = 0;      // ID, length word and data (a WGHT chunk never has a pad byte)
  size_t entries_offset = 0;  // its first entry, after the type, the dimension and the name
  size_t entry_count = 0;
  std::vector<bool> members;     // one a point of the layer: the point has an entry
  std::vector<uint32_t> points;  // kept by a reading of everything (LwoKeep::Everything)
  std::vector<float> weights;
};

// Polygons of a kind other than FACE: counted and named, not drawn.
struct LwoPolygonCount {
  std::string kind;
  size_t count = 0;
};

struct LwoLayer {
  bool implicit = false;  // the points before any LAYR chunk (an LWOB file has only this)
  uint16_t number = 0;    // as the LAYR chunk gives it; 0 for an implicit layer
  uint16_t flags = 0;     // bit 0: hidden
  std::string name;
  std::optional<uint16_t> parent;
  size_t layer_offset = 0;      // the LAYR chunk, or the first chunk of an implicit layer
  std::vector<float> points;    // x, y, z of each point in file order, relative to the pivot
  size_t points_in_file = 0;    // the points of its PNTS chunk, kept in `points` or not
  bool has_point_list = false;  // the layer has its PNTS chunk (an empty one, too)
  // Where a new map of this layer goes: after its PNTS chunk and the BBOX and VMAP chunks that
  // follow it (a VMPA chunk stays glued to the map after it).
  size_t map_insert_offset = 0;
  // FACE polygons: polygon i uses face_points[face_starts[i] .. face_starts[i + 1]).
  std::vector<uint32_t> face_starts{0};
  std::vector<int32_t> face_points;
  std::vector<LwoPolygonCount> other_polygons;
  std::vector<LwoWeightMap> weight_maps;
  std::vector<std::string> corner_weight_maps;  // names of per-polygon (VMAD) WGHT maps

  size_t point_count() const { return points_in_file; }
  size_t face_count() const { return face_starts.size() - 1; }  // 0 when the polygons were not kept
  const LwoWeightMap* weight_map(const std::string& map_name) const;
  // "layer 3 \"Arm\"" or "the layer before any LAYR chunk".
  std::string label() const;
};

struct LwoObject {
  std::string path;
  std::string form;  // "LWO2" or "LWOB"
  std::vector<LwoLayer> layers;
};

// What a reading keeps of the file. Either checks every byte alike, so that a file is refused
// the same way by both.
enum class LwoKeep {
  Everything,
  // What a writer of a map needs: each layer's points counted, each weight map's place, entry
  // count and members; no points, polygons or entries kept.
  Structure,
};

// Reads an object from its bytes; `path` names it in errors. Throws InputError.
LwoObject parse_lwo(const std::string& path, std::string_view bytes, LwoKeep keep = LwoKeep::Everything);

// The whole file, read at once. Throws InputError when it cannot be read.
std::string read_input_file(const std::string& path);

// The layer numbered `number`, or without one the file's only layer; throws InputError listing
// the layers when there is no such layer or no one layer.
const LwoLayer& lwo_layer(const LwoObject& object, std::optional<int> number);

// The layer as a host mesh: its points in file order, its FACE polygons.
Mesh lwo_layer_mesh(const LwoLayer& layer);

}  // namespace tamrel_host

#endif
