// A weight map written into a copy of a LightWave object, every other byte kept.
#ifndef TAMREL_HOST_LWO_MAP_WRITER_H
#define TAMREL_HOST_LWO_MAP_WRITER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tamrel_host/lwo_object.h"

namespace tamrel_host {

// The new file is the old one with one range of bytes given way to the map's chunk, and a new
// FORM size. The chunk's entries are made as they are written, never held whole: the layer's
// old map (whose points come first, in their order, read from its entries in the old bytes) is
// referred to, so the object and the bytes it was read from must outlive this.
struct LwoMapWrite {
  std::string head;          // the map's VMAP chunk up to its entries: ID, length, type, name
  size_t chunk_size = 0;     // the whole chunk, head and entries
  size_t chunk_offset = 0;   // where it goes, in the old file and the new
  size_t replaced_size = 0;  // the bytes of the old file it takes the place of
  uint32_t form_size = 0;    // of the new file
  bool replaced = false;     // the layer's map of that name was replaced in its place
  size_t entries = 0;        // points the map holds
  size_t left_out = 0;       // points without an entry: they had none and weigh 0

  const LwoWeightMap* old_map = nullptr;  // the map replaced, whose points keep their entries
  std::string_view old_entries;           // its entries in the old file
  std::vector<float> weights;             // one a point of the layer

  // The entries' bytes in order, in blocks of at most 64 KiB, each handed to `sink`.
  void write_entries(const std::function<void(std::string_view)>& sink) const;
  std::string chunk() const;                     // the whole chunk
  std::string file(std::string_view old) const;  // the whole new file
  size_t file_size(std::string_view old) const { return old.size() - replaced_size + chunk_size; }
};

// `bytes` (the file `object` was read from) with `layer`'s WGHT map `name` holding `weights`,
// one a point of the layer. A map the layer has is replaced in its own byte range and keeps the
// points it mapped, in their order; a point it did not map gets an entry when its weight is not
// 0, after them in ascending order. A new map goes after the layer's points and the maps that
// follow them. Throws InputError when the weights do not fit the layer or the file would grow
// past what a FORM size holds.
LwoMapWrite write_lwo_weight_map(std::string_view bytes, const LwoObject& object, const LwoLayer& layer,
                                 const std::string& name, std::vector<float> weights);

// Writes the new file whole (through WholeFileWriter), from the old one's bytes and the map:
// false with the reason otherwise.
bool write_lwo_file(const std::string& path, std::string_view old, const LwoMapWrite& map, std::string* error);

}  // namespace tamrel_host

#endif
