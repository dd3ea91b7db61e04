/*
 * Adds a weight map to an LWO object, or replaces the one of the same name, keeping the file's
 * other bytes apart from the FORM size. write_lwo_weight_map checks the input and works out the
 * chunk's head, sizes and place without building the entries. The LwoMapWrite it returns makes
 * those on demand: write_entries feeds them to a sink, chunk() and file() gather them in a string,
 * and write_lwo_file sends them to a file. The old bytes given to file() or write_lwo_file must be
 * those the result was made from, as its offsets refer to them.
 */
#include "tamrel_host/lwo_map_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "tamrel_host/text.h"
#include "tamrel_host/whole_file.h"

namespace tamrel_host {

namespace {

void put_u2(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void put_u4(std::string& out, uint32_t value) {
  put_u2(out, value >> 16);
  put_u2(out, value & 0xFFFF);
}

// Overwrites four bytes that must already be in the string; it does not grow it.
void set_u4(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

}  // namespace

namespace {

// The bytes of the entry of `point`: its index, two bytes below 0xFF00, else four with the top
// byte 0xFF, then its weight.
size_t entry_size(size_t point) { return point < 0xFF00 ? 6 : 8; }

char* put_entry(char* at, uint32_t point, float weight) {
  if (point < 0xFF00) {
    *at++ = static_cast<char>(point >> 8);
    *at++ = static_cast<char>(point & 0xFF);
  } else {
    // Point 0xFF00 becomes FF 00 FF 00. The leading FF marks a four-byte index, which is why
    // two-byte ones stop below 0xFF00.
    const uint32_t index = point | 0xFF000000u;
    for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<char>(index >> shift & 0xFF);
  }
  uint32_t bits = 0;
  std::memcpy(&bits, &weight, sizeof bits);
  for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<char>(bits >> shift & 0xFF);
  return at;
}

}  // namespace

LwoMapWrite write_lwo_weight_map(std::string_view bytes, const LwoObject& object, const LwoLayer& layer,
                                 const std::string& name, std::vector<float> weights) {
  const size_t count = layer.point_count();
  if (!layer.has_point_list)
    throw InputError(object.path + ": " + layer.label() + " has no point list (PNTS chunk) for a map to follow");
  if (weights.size() != count)
    throw InputError(object.path + ": " + layer.label() + " has " + std::to_string(count) + " points, the table " +
                     std::to_string(weights.size()) + " weights");
  if (name.empty()) throw InputError("a weight map needs a name");
  if (count > 0xFFFFFF + size_t{1})
    throw InputError(object.path + ": " + layer.label() + " has more points than a map's index can name");
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(weights[i]))
      throw InputError("weight " + std::to_string(i) + " is " + float_text(weights[i]) + ", which a map cannot hold");
  }
  const LwoWeightMap* old = layer.weight_map(name);

  LwoMapWrite result;
  std::string& head = result.head;
  head += "VMAP";
  // The length is not known yet; set_u4 fills it in below.
  put_u4(head, 0);
  head += "WGHT";
  put_u2(head, 1);
  head += name;
  head += '\0';
  // Name and zero byte must take an even length: "hand" is 4 + 1 bytes and gets a second zero.
  if ((name.size() + 1) % 2 != 0) head += '\0';
  size_t size = head.size();
  size_t entries = old != nullptr ? old->entry_count : 0;
  for (size_t point = 0; point < count; ++point) {
    // A point of the old map keeps its entry even at weight 0; another point gets one only for a
    // nonzero weight. write_entries must choose the same points, or the sizes in the headers would
    // be wrong.
    if (old != nullptr && old->members[point]) {
      size += entry_size(point);
    } else if (weights[point] != 0) {
      size += entry_size(point);
      ++entries;
    }
  }
  const size_t replaced = old != nullptr ? old->chunk_size : 0;
  const uint64_t length = size - 8;
  // The FORM size leaves out its own 8 bytes of ID and size: a 1000-byte file whose 40-byte chunk
  // gives way to one of 52 gets 1004.
  const uint64_t new_size = bytes.size() - 8 - replaced + size;
  if (length > UINT32_MAX || new_size > UINT32_MAX)
    throw InputError(object.path + ": the object with the map would be larger than a FORM size can say");
  set_u4(head, 4, static_cast<uint32_t>(length));
  result.chunk_size = size;
  result.chunk_offset = old != nullptr ? old->chunk_offset : layer.map_insert_offset;
  result.replaced_size = replaced;
  result.form_size = static_cast<uint32_t>(new_size);
  result.replaced = old != nullptr;
  result.entries = entries;
  result.left_out = count - entries;
  // This points into the layer's maps, so the object must outlive the result.
  result.old_map = old;
  if (old != nullptr)
    result.old_entries = bytes.substr(old->entries_offset, old->chunk_offset + old->chunk_size - old->entries_offset);
  result.weights = std::move(weights);
  return result;
}

void LwoMapWrite::write_entries(const std::function<void(std::string_view)>& sink) const {
  constexpr size_t kBlock = size_t{64} << 10;
  char block[kBlock];
  char* at = block;
  const auto put = [&](uint32_t point) {
    // An entry takes at most 8 bytes. The sink must use its view before it returns, as the block
    // is filled again.
    if (at + 8 > block + kBlock) {
      sink(std::string_view(block, static_cast<size_t>(at - block)));
      at = block;
    }
    at = put_entry(at, point, weights[point]);
  };
  // The old entries were checked when the file was read: each a whole index and weight.
  const auto* old = reinterpret_cast<const unsigned char*>(old_entries.data());
  for (const auto* end = old + old_entries.size(); old != end;) {
    const bool long_index = *old == 0xFF;
    put(long_index ? static_cast<uint32_t>(old[1]) << 16 | static_cast<uint32_t>(old[2]) << 8 | old[3]
                   : static_cast<uint32_t>(old[0]) << 8 | old[1]);
    old += long_index ? 8 : 6;
  }
  const size_t old_count = old_map != nullptr ? old_map->entry_count : 0;
  // New points follow the old entries in point order, and the loop ends once the counted entries
  // are out.
  for (size_t point = 0, added = old_count; point < weights.size() && added < entries; ++point) {
    if ((old_map == nullptr || !old_map->members[point]) && weights[point] != 0) {
      put(static_cast<uint32_t>(point));
      ++added;
    }
  }
  if (at != block) sink(std::string_view(block, static_cast<size_t>(at - block)));
}

std::string LwoMapWrite::chunk() const {
  std::string out;
  out.reserve(chunk_size);
  out += head;
  write_entries([&out](std::string_view bytes) { out += bytes; });
  return out;
}

std::string LwoMapWrite::file(std::string_view old) const {
  std::string out;
  out.reserve(file_size(old));
  out.append(old.substr(0, chunk_offset));
  set_u4(out, 4, form_size);
  out += chunk();
  out.append(old.substr(chunk_offset + replaced_size));
  return out;
}

// Writes the same bytes as file(), piece by piece, without building the new file in memory. Bytes
// 4 to 7, the old FORM size, are left out for the new one.
bool write_lwo_file(const std::string& path, std::string_view old, const LwoMapWrite& map, std::string* error) {
  std::string size;
  put_u4(size, map.form_size);
  WholeFileWriter out;
  if (!out.open(path, error)) return false;
  out.write(old.substr(0, 4));
  out.write(size);
  out.write(old.substr(8, map.chunk_offset - 8));
  out.write(map.head);
  map.write_entries([&out](std::string_view bytes) { out.write(bytes); });
  out.write(old.substr(map.chunk_offset + map.replaced_size));
  return out.commit(error);
}

}  // namespace tamrel_host
