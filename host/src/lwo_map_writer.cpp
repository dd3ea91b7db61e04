#include "tamrel_host/lwo_map_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tamrel_host/text.h"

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

void set_u4(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

// The short form below 0xFF00, else four bytes with the top one 0xFF.
void put_vx(std::string& out, uint32_t index) {
  if (index < 0xFF00) {
    put_u2(out, index);
  } else {
    put_u4(out, index | 0xFF000000u);
  }
}

void put_f4(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  put_u4(out, bits);
}

}  // namespace

LwoMapWrite write_lwo_weight_map(std::string_view bytes, const LwoObject& object, const LwoLayer& layer,
                                 const std::string& name, const std::vector<float>& weights) {
  const size_t count = layer.point_count();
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
  std::string chunk = "VMAP";
  put_u4(chunk, 0);
  chunk += "WGHT";
  put_u2(chunk, 1);
  chunk += name;
  chunk += '\0';
  if (chunk.size() % 2 != 0) chunk += '\0';
  chunk.reserve(chunk.size() + count * 8);
  std::vector<bool> mapped(count, false);
  if (old != nullptr) {
    for (const uint32_t point : old->points) {
      mapped[point] = true;
      put_vx(chunk, point);
      put_f4(chunk, weights[point]);
    }
  }
  size_t entries = old != nullptr ? old->points.size() : 0;
  for (size_t point = 0; point < count; ++point) {
    if (mapped[point] || weights[point] == 0) continue;
    put_vx(chunk, static_cast<uint32_t>(point));
    put_f4(chunk, weights[point]);
    ++entries;
  }
  const uint64_t length = chunk.size() - 8;
  const size_t from = old != nullptr ? old->chunk_offset : layer.map_insert_offset;
  const size_t replaced = old != nullptr ? old->chunk_size : 0;
  const uint64_t new_size = bytes.size() - 8 + chunk.size() - replaced;
  if (length > UINT32_MAX || new_size > UINT32_MAX)
    throw InputError(object.path + ": the object with the map would be larger than a FORM size can say");
  set_u4(chunk, 4, static_cast<uint32_t>(length));

  result.bytes.reserve(static_cast<size_t>(new_size) + 8);
  result.bytes.append(bytes.substr(0, from));
  result.bytes += chunk;
  result.bytes.append(bytes.substr(from + replaced));
  set_u4(result.bytes, 4, static_cast<uint32_t>(new_size));
  result.replaced = old != nullptr;
  result.chunk_offset = from;
  result.entries = entries;
  result.left_out = count - entries;
  return result;
}

}  // namespace tamrel_host
