#include "tamrel_host/lwo_map_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

void set_u4(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

}  // namespace

LwoMapWrite write_lwo_weight_map(std::string_view bytes, const LwoObject& object, const LwoLayer& layer,
                                 const std::string& name, const std::vector<float>& weights) {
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

  const size_t from = old != nullptr ? old->chunk_offset : layer.map_insert_offset;
  const size_t replaced = old != nullptr ? old->chunk_size : 0;
  LwoMapWrite result;
  std::string& out = result.chunk;
  out.reserve(24 + name.size() + count * 8);
  out += "VMAP";
  put_u4(out, 0);
  out += "WGHT";
  put_u2(out, 1);
  out += name;
  out += '\0';
  if ((name.size() + 1) % 2 != 0) out += '\0';
  // The entries are written in place into room for the most they can take.
  const size_t head = out.size();
  out.resize(head + count * 8);
  char* at = &out[head];
  const auto entry = [&at, &weights](uint32_t point) {
    if (point < 0xFF00) {
      *at++ = static_cast<char>(point >> 8);
      *at++ = static_cast<char>(point & 0xFF);
    } else {
      const uint32_t index = point | 0xFF000000u;
      for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<char>(index >> shift & 0xFF);
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &weights[point], sizeof bits);
    for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<char>(bits >> shift & 0xFF);
  };
  std::vector<bool> mapped(count, false);
  size_t entries = 0;
  if (old != nullptr) {
    for (const uint32_t point : old->points) {
      mapped[point] = true;
      entry(point);
    }
    entries = old->points.size();
  }
  for (size_t point = 0; point < count; ++point) {
    if (mapped[point] || weights[point] == 0) continue;
    entry(static_cast<uint32_t>(point));
    ++entries;
  }
  out.resize(static_cast<size_t>(at - out.data()));
  const uint64_t length = out.size() - 8;
  const uint64_t new_size = bytes.size() - 8 - replaced + out.size();
  if (length > UINT32_MAX || new_size > UINT32_MAX)
    throw InputError(object.path + ": the object with the map would be larger than a FORM size can say");
  set_u4(out, 4, static_cast<uint32_t>(length));
  result.chunk_offset = from;
  result.replaced_size = replaced;
  result.form_size = static_cast<uint32_t>(new_size);
  result.replaced = old != nullptr;
  result.entries = entries;
  result.left_out = count - entries;
  return result;
}

std::string LwoMapWrite::file(std::string_view old) const {
  std::string out;
  out.reserve(file_size(old));
  out.append(old.substr(0, chunk_offset));
  set_u4(out, 4, form_size);
  out += chunk;
  out.append(old.substr(chunk_offset + replaced_size));
  return out;
}

bool write_lwo_file(const std::string& path, std::string_view old, const LwoMapWrite& map, std::string* error) {
  std::string size;
  put_u4(size, map.form_size);
  WholeFileWriter out;
  if (!out.open(path, error)) return false;
  out.write(old.substr(0, 4));
  out.write(size);
  out.write(old.substr(8, map.chunk_offset - 8));
  out.write(map.chunk);
  out.write(old.substr(map.chunk_offset + map.replaced_size));
  return out.commit(error);
}

}  // namespace tamrel_host
