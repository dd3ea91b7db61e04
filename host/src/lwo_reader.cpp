/*
 * Reads an LWO2 or LWOB object from bytes in memory, and offers its layers by number and as a
 * Mesh. parse_lwo runs an LwoReader, which checks the FORM header, walks the top-level chunks in
 * file order and hands those it knows to a method that reads them through a Fields cursor. The
 * order counts: a chunk belongs to the last layer begun, and its point indices are checked against
 * points read earlier, so has_points_ and in_map_run_ carry state between chunks. LwoKeep decides
 * whether values are stored or only checked. Malformed data throws InputError with the byte where
 * it was found.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "tamrel_host/lwo_object.h"
#include "tamrel_host/regular_file.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

namespace {

// Packs an ID the way big_u4 reads one, so the two compare as integers: VMAP is 0x564D4150. The
// array of five is four characters and the closing zero; a literal of another length does not
// compile.
constexpr uint32_t tag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

uint32_t big_u4(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// The bits of a float that is neither infinite nor NaN: its exponent is not all ones.
bool is_finite_bits(uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }

std::string tag_text(uint32_t id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>(id >> (24 - 8 * i));
  // A polygon type may hold any bytes, so the text is escaped before it goes into a message.
  return escaped(text);
}

// One top-level chunk: its ID at `offset`, its data at [data, end), the next chunk at `next`.
struct Chunk {
  uint32_t id = 0;
  size_t offset = 0;
  size_t data = 0;
  // The data's end leaves out the pad byte and `next` counts it: a chunk at 12 with length 5 has
  // its data at 20, its end at 25 and the next chunk at 26.
  size_t end = 0;
  size_t next = 0;
};

// Reads the fields of one chunk in order; every read checks that its bytes are there.
class Fields {
 public:
  // Path and chunk are held by reference, so both must outlive the cursor.
  Fields(const std::string& path, std::string_view bytes, const Chunk& chunk)
      : path_(path), bytes_(bytes), chunk_(chunk), at_(chunk.data) {}

  [[noreturn]] void fail(size_t at, const std::string& what) const {
    throw InputError(path_ + ": byte " + std::to_string(at) + ", in the " + tag_text(chunk_.id) + " chunk at byte " +
                     std::to_string(chunk_.offset) + ": " + what);
  }
  size_t at() const { return at_; }
  // The bytes from here to the chunk's end, for a loop that reads them faster than field by field
  // and then moves on (`skip`).
  const unsigned char* here() const { return reinterpret_cast<const unsigned char*>(bytes_.data() + at_); }
  // Moves without a check: the caller must have compared the count with left(), or left() would
  // wrap round below zero.
  void skip(size_t count) { at_ += count; }
  size_t left() const { return chunk_.end - at_; }
  bool done() const { return at_ == chunk_.end; }

  // Throws unless that many bytes are left in the chunk. The bound is the chunk's end, not the
  // file's, so a field cannot run on into the next chunk.
  void need(size_t count, const char* what) const {
    if (left() < count)
      fail(at_, std::string("the chunk ends ") + (at_ == chunk_.data ? "before " : "in the middle of ") + what);
  }
  uint16_t u2(const char* what) {
    need(2, what);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    at_ += 2;
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  uint32_t u4(const char* what) {
    need(4, what);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at_);
    at_ += 4;
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
  }
  float f4(const char* what) {
    const uint32_t bits = u4(what);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A finite F4: NaN and the infinities are no coordinates or weights.
  float finite_f4(const char* what) {
    // f4 moves the cursor on, so the start is noted first for the message to name the value's own
    // first byte.
    const size_t start = at_;
    const float value = f4(what);
    if (!std::isfinite(value)) fail(start, std::string(what) + " is " + float_text(value));
    return value;
  }
  // A variable-length index: two bytes below 0xFF00, else four with the top byte 0xFF.
  uint32_t vx(const char* what) {
    // Two bytes are there in either form, and the first tells which it is. FF 01 00 02 is read as
    // a U4 and loses its FF, which leaves 0x010002, point 65538.
    need(2, what);
    if (static_cast<unsigned char>(bytes_[at_]) != 0xFF) return u2(what);
    return u4(what) & 0xFFFFFFu;
  }
  // A NUL-terminated string, padded to an even length.
  std::string s0(const char* what) {
    const size_t start = at_;
    // The search stops at the chunk's end, so a missing zero byte is not made up for by one in a
    // later chunk.
    const void* nul = std::memchr(bytes_.data() + at_, 0, left());
    if (nul == nullptr) fail(start, std::string(what) + " has no closing zero byte within the chunk");
    const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - (bytes_.data() + at_));
    std::string text(bytes_.substr(at_, length));
    at_ += length + 1;
    // The zero byte counts towards the even length: "Spine" takes 5 + 1 bytes, "Hand" 4 + 1 and a
    // pad byte. The pad byte must be there, but its value is not checked.
    if ((length + 1) % 2 != 0) {
      need(1, what);
      ++at_;
    }
    return text;
  }

 private:
  const std::string& path_;
  std::string_view bytes_;
  const Chunk& chunk_;
  size_t at_;
};

class LwoReader {
 public:
  LwoReader(const std::string& path, std::string_view bytes, LwoKeep keep)
      : path_(path), bytes_(bytes), keep_all_(keep == LwoKeep::Everything) {}

  // Call this once for a reader: the object is moved out at the end.
  LwoObject read() {
    object_.path = path_;
    // The size is tested first: the form type at bytes 8 to 11 and the size at 4 are read below
    // without a check of their own.
    if (bytes_.size() < 12 || bytes_.substr(0, 4) != "FORM")
      throw InputError(path_ + ": byte 0: not an LWO object (it does not begin with an IFF FORM header)");
    const std::string_view form = bytes_.substr(8, 4);
    if (form == "LWO3")
      throw InputError(path_ + ": byte 8: it is an LWO3 object, which this reader does not read (save it as LWO2)");
    if (form == "LXOB")
      throw InputError(path_ + ": byte 8: it is an LXOB object, which this reader does not read (export it as LWO2)");
    if (form == "LWLO")
      throw InputError(path_ + ": byte 8: it is a layered LWLO object, which this reader does not read");
    if (form != "LWO2" && form != "LWOB")
      throw InputError(path_ + ": byte 8: the FORM type \"" + escaped(std::string(form)) + "\" is no LWO object");
    object_.form = std::string(form);
    // In 64 bits, adding the 8 bytes of ID and size cannot wrap. The match must be exact: a
    // 100-byte file has to say 92, so both a cut file and one with bytes after the FORM are
    // refused.
    const uint64_t form_size = read_u4(4);
    if (form_size + 8 != bytes_.size())
      throw InputError(path_ + ": byte 4: the FORM size says the file has " + std::to_string(form_size + 8) +
                       " bytes, it has " + std::to_string(bytes_.size()));
    // next_chunk moves on by at least the 8 bytes of a chunk header or throws, so the loop ends.
    for (size_t pos = 12; pos < bytes_.size();) {
      const Chunk chunk = next_chunk(pos);
      if (object_.form == "LWO2") {
        lwo2_chunk(chunk);
      } else {
        lwob_chunk(chunk);
      }
      pos = chunk.next;
    }
    return std::move(object_);
  }

 private:
  uint32_t read_u4(size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + at);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
  }
  [[noreturn]] void fail(size_t at, const std::string& what) const {
    throw InputError(path_ + ": byte " + std::to_string(at) + ": " + what);
  }

  Chunk next_chunk(size_t pos) const {
    const size_t end = bytes_.size();
    if (end - pos < 8)
      fail(pos, std::to_string(end - pos) + " bytes are left at the end, too few for a chunk's ID and length");
    Chunk chunk;
    chunk.id = read_u4(pos);
    // The ID is checked before the length: if the chunk list has lost its place, the ID tells so
    // better than a length made of stray bytes.
    for (int i = 0; i < 4; ++i) {
      const auto c = static_cast<unsigned char>(bytes_[pos + static_cast<size_t>(i)]);
      if (c < 0x20 || c > 0x7E)
        fail(pos, "the chunk ID \"" + tag_text(chunk.id) + "\" is not four ASCII characters (a damaged chunk list)");
    }
    const uint64_t length = read_u4(pos + 4);
    chunk.offset = pos;
    chunk.data = pos + 8;
    // Compared with the bytes that are left rather than added to the position, so a huge length
    // cannot wrap round where size_t has 32 bits.
    if (length > end - chunk.data)
      fail(pos, "the " + tag_text(chunk.id) + " chunk's length " + std::to_string(length) +
                    " runs past the end of the file (" + std::to_string(end - chunk.data) + " bytes are left)");
    chunk.end = chunk.data + static_cast<size_t>(length);
    chunk.next = chunk.end;
    if (length % 2 != 0) {
      // The test for the file's end comes first, as there is no byte to look at there.
      if (chunk.end == end || bytes_[chunk.end] != 0)
        fail(chunk.end, "the " + tag_text(chunk.id) + " chunk has the odd length " + std::to_string(length) +
                            " and no zero pad byte after it");
      chunk.next = chunk.end + 1;
    }
    return chunk;
  }

  // The layer a chunk belongs to: the last one begun, or an implicit one made here when no LAYR
  // chunk came before. LWOB chunks go through here too, so such an object has at most one layer.
  // The reference holds until another layer is added.
  LwoLayer& layer_for(const Chunk& chunk) {
    if (object_.layers.empty()) {
      LwoLayer layer;
      layer.implicit = true;
      layer.layer_offset = chunk.offset;
      object_.layers.push_back(std::move(layer));
      has_points_ = false;
    }
    return object_.layers.back();
  }

  void lwo2_chunk(const Chunk& chunk) {
    const uint32_t id = chunk.id;
    // The run of chunks after a layer's points that new maps join.
    if (in_map_run_) {
      // This comes before the chunk is handled, as points() starts the run and a test after it
      // would end it at once. With PNTS, BBOX, VMAP, POLS a new map goes after the VMAP. A VMPA
      // chunk neither ends the run nor moves the place: with PNTS, VMPA, POLS it stays right after
      // PNTS.
      if (id == tag("BBOX") || id == tag("VMAP")) {
        object_.layers.back().map_insert_offset = chunk.next;
      } else if (id != tag("VMPA")) {
        in_map_run_ = false;
      }
    }
    if (id == tag("LAYR")) {
      layer(chunk);
    } else if (id == tag("PNTS")) {
      points(chunk);
    } else if (id == tag("VMAP")) {
      point_map(chunk);
    } else if (id == tag("VMAD")) {
      corner_map(chunk);
    } else if (id == tag("POLS")) {
      polygons(chunk);
    }
  }

  void lwob_chunk(const Chunk& chunk) {
    // LWOB has its own polygon layout, so it does not share polygons(). Chunks with other IDs are
    // passed over.
    if (chunk.id == tag("PNTS")) {
      points(chunk);
    } else if (chunk.id == tag("POLS") || chunk.id == tag("PCHS") || chunk.id == tag("CRVS")) {
      lwob_polygons(chunk);
    }
  }

  void layer(const Chunk& chunk) {
    Fields f(path_, bytes_, chunk);
    LwoLayer layer;
    layer.layer_offset = chunk.offset;
    layer.number = f.u2("the layer number");
    layer.flags = f.u2("the layer flags");
    // The pivot is read only to get past it; its values are neither kept nor checked for being
    // finite.
    for (int i = 0; i < 3; ++i) f.f4("the layer pivot");
    layer.name = f.s0("the layer name");
    // The parent may be missing, and 0xFFFF stands for none: both leave it unset. Bytes after it
    // are ignored.
    if (f.left() >= 2) {
      const uint16_t parent = f.u2("the parent layer");
      if (parent != 0xFFFF) layer.parent = parent;
    }
    object_.layers.push_back(std::move(layer));
    // The new layer has no points yet, so it may have a PNTS chunk of its own, and maps must wait
    // for it.
    has_points_ = false;
  }

  void points(const Chunk& chunk) {
    LwoLayer& layer = layer_for(chunk);
    Fields f(path_, bytes_, chunk);
    // A second list would change what the indices already checked refer to.
    if (has_points_)
      f.fail(chunk.offset, "a second point list in " + layer.label() + "; this reader takes one PNTS chunk a layer");
    const size_t length = chunk.end - chunk.data;
    // A point is three floats of 4 bytes. A length of 40 is 3 points and 4 bytes, and the message
    // names the byte 36 into the data, where the broken point starts.
    if (length % 12 != 0)
      f.fail(chunk.data + length / 12 * 12, "the length " + std::to_string(length) + " is no whole number of points (" +
                                                std::to_string(length / 12) + " and " + std::to_string(length % 12) +
                                                " bytes)");
    layer.points_in_file = length / 12;
    // Every coordinate decoded at once; a file with one that is not finite is read again field
    // by field, which refuses the first.
    const unsigned char* p = f.here();
    bool finite = true;
    if (keep_all_) {
      layer.points.resize(length / 4);
      for (float& coordinate : layer.points) {
        const uint32_t bits = big_u4(p);
        // The loop only gathers the answer and does not stop early; which coordinate it was is
        // found below.
        finite &= is_finite_bits(bits);
        std::memcpy(&coordinate, &bits, sizeof coordinate);
        p += 4;
      }
    } else {
      // The exponent's bits are the low seven of a float's first byte and the top of its second.
      unsigned not_finite = 0;
      // Infinity, 7F 80 00 00, passes both tests and sets the flag; 1.0, 3F 80 00 00, fails the
      // first. The sign bit is masked off, so FF 80 00 00 counts too.
      for (size_t at = 0; at < length; at += 4)
        not_finite |= static_cast<unsigned>((p[at] & 0x7F) == 0x7F) & static_cast<unsigned>(p[at + 1] >> 7);
      finite = not_finite == 0;
    }
    if (!finite) {
      while (!f.done()) f.finite_f4("a coordinate");
    }
    // Later maps and polygons may now refer to these points. Until BBOX or VMAP chunks move it on,
    // a new map's place is right behind this chunk.
    has_points_ = true;
    layer.has_point_list = true;
    layer.map_insert_offset = chunk.next;
    in_map_run_ = true;
  }

  LwoLayer& layer_with_points(const Chunk& chunk) {
    // Without the points there is no count to check the map's indices against. A layer begun by
    // LAYR but still without PNTS is refused as well.
    if (object_.layers.empty() || !has_points_) {
      Fields f(path_, bytes_, chunk);
      f.fail(chunk.offset, "the chunk comes before the points of its layer");
    }
    return object_.layers.back();
  }

  void point_map(const Chunk& chunk) {
    LwoLayer& layer = layer_with_points(chunk);
    Fields f(path_, bytes_, chunk);
    const uint32_t type = f.u4("the map type");
    const size_t dimension_at = f.at();
    const uint16_t dimension = f.u2("the map dimension");
    const size_t name_at = f.at();
    std::string name = f.s0("the map name");
    // The type is looked at before the dimension, so a UV map with two values a point is passed
    // over, not refused. Its header must still be whole.
    if (type != tag("WGHT")) return;  // UV, colour, morph and other maps are passed over
    if (dimension != 1)
      f.fail(dimension_at, "the weight map \"" + escaped(name) + "\" has " + std::to_string(dimension) +
                               " values a point; a weight map has one");
    if (name.empty()) f.fail(name_at, "a weight map without a name");
    // Names are kept unique within a layer, so a lookup by name has one answer and a writer knows
    // which map to replace.
    if (layer.weight_map(name) != nullptr)
      f.fail(name_at, "a second weight map named \"" + escaped(name) + "\" in " + layer.label());
    LwoWeightMap map;
    map.name = std::move(name);
    map.chunk_offset = chunk.offset;
    map.chunk_size = chunk.next - chunk.offset;
    // With the chunk's offset and size, this lets write_lwo_weight_map find the old entries in the
    // file's bytes again.
    map.entries_offset = f.at();
    if (keep_all_) {
      // An entry takes at least 6 bytes: an upper bound on the entries, from bytes that are there.
      map.points.reserve(f.left() / 6);
      map.weights.reserve(f.left() / 6);
    }
    const size_t count = layer.point_count();
    // One flag a point serves twice: here it finds duplicates, and later it tells the writer which
    // points the map already has. It is filled even when the entries themselves are not kept.
    std::vector<bool>& seen = map.members;
    seen.assign(count, false);
    while (!f.done()) {
      // An entry that is whole and as it should be is read where it stands; any other goes the
      // long way, which refuses it.
      const unsigned char* p = f.here();
      const size_t left = f.left();
      // One byte is sure to be there, as the cursor is not at the end. The others are touched only
      // once the whole entry is known to fit.
      const bool long_index = p[0] == 0xFF;
      const size_t index_size = long_index ? 4 : 2;
      if (left >= index_size + 4) {
        const uint32_t point = long_index ? static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3]
                                          : static_cast<uint32_t>(p[0]) << 8 | p[1];
        const uint32_t bits = big_u4(p + index_size);
        // Nothing is marked or skipped before all three tests pass. An entry that fails one is
        // still unread for the code below, and its point is not yet marked by itself. The range
        // test must come before the look into `seen`.
        if (point < count && !seen[point] && is_finite_bits(bits)) {
          seen[point] = true;
          ++map.entry_count;
          if (keep_all_) {
            float weight = 0;
            std::memcpy(&weight, &bits, sizeof weight);
            map.points.push_back(point);
            map.weights.push_back(weight);
          }
          f.skip(index_size + 4);
          continue;
        }
      }
      // The cursor still stands at the entry's start. The checks run in the order of its bytes, so
      // the message names the first that fails: a cut index, a point out of range, a duplicate, a
      // cut weight or one that is not finite.
      const size_t entry_at = f.at();
      const uint32_t point = f.vx("an entry's point");
      if (point >= count)
        f.fail(entry_at, "point " + std::to_string(point) + " of weight map \"" + escaped(map.name) +
                             "\" is beyond the layer's " + std::to_string(count) + " points");
      if (seen[point])
        f.fail(entry_at, "point " + std::to_string(point) + " is in weight map \"" + escaped(map.name) + "\" twice");
      seen[point] = true;
      const float weight = f.finite_f4("a weight");
      ++map.entry_count;
      if (keep_all_) {
        map.points.push_back(point);
        map.weights.push_back(weight);
      }
    }
    layer.weight_maps.push_back(std::move(map));
  }

  void corner_map(const Chunk& chunk) {
    // A map before any layer is passed over, not refused. Of the others only the names of weight
    // maps are kept; the entries are not read, so they are not checked either.
    if (object_.layers.empty()) return;
    Fields f(path_, bytes_, chunk);
    const uint32_t type = f.u4("the map type");
    f.u2("the map dimension");
    std::string name = f.s0("the map name");
    if (type == tag("WGHT")) object_.layers.back().corner_weight_maps.push_back(std::move(name));
  }

  void polygons(const Chunk& chunk) {
    LwoLayer& layer = layer_for(chunk);
    Fields f(path_, bytes_, chunk);
    const uint32_t type = f.u4("the polygon type");
    const bool face = type == tag("FACE");
    const bool curve = type == tag("CURV");
    // A polygon takes at least 4 bytes: its count word and one index.
    const bool kept = face && keep_all_;
    if (kept) {
      // Both reserves are upper bounds taken from bytes that are there, so a false count in the
      // file cannot ask for a huge block.
      layer.face_starts.reserve(layer.face_starts.size() + f.left() / 4);
      layer.face_points.reserve(layer.face_points.size() + f.left() / 2);
    }
    size_t polygons = 0;
    while (!f.done()) {
      const size_t polygon_at = f.at();
      const uint16_t word = f.u2("a polygon's vertex count");
      // The count is the low ten bits; the upper six are left out. For CURV the top four extend
      // it: the word 0x1002 gives 2, then 2 | 1 << 10, or 1026 vertices, where a FACE polygon
      // would have 2.
      size_t vertices = word & 0x3FFu;
      if (curve) vertices |= static_cast<size_t>(word >> 12) << 10;
      if (vertices == 0) f.fail(polygon_at, "polygon " + std::to_string(polygons) + " has no vertices");
      // An index takes at least two bytes, so a count the chunk cannot hold is refused before the
      // first is read. Longer indices are checked again one by one.
      f.need(vertices * 2, "a polygon's vertices");
      polygon_points(f, layer, vertices, polygons++, kept, true);
    }
    // Polygons of other types are checked in the same way but only counted.
    if (!face) count_other(layer, tag_text(type), polygons);
  }

  // LWOB: (vertex count U2, indices U2..., surface I2)*; a negative surface is followed by a
  // count of detail polygons in the same layout.
  void lwob_polygons(const Chunk& chunk) {
    LwoLayer& layer = layer_for(chunk);
    Fields f(path_, bytes_, chunk);
    const bool face = chunk.id == tag("POLS");
    const bool kept = face && keep_all_;
    if (kept) {
      // The smallest polygon has 6 bytes: its count, one index and its surface.
      layer.face_starts.reserve(layer.face_starts.size() + f.left() / 6);
      layer.face_points.reserve(layer.face_points.size() + f.left() / 2);
    }
    size_t polygons = 0;
    size_t details = 0;  // detail polygons still to come
    while (!f.done()) {
      const size_t polygon_at = f.at();
      const uint16_t vertices = f.u2("a polygon's vertex count");
      if (vertices == 0) f.fail(polygon_at, "polygon " + std::to_string(polygons) + " has no vertices");
      f.need(static_cast<size_t>(vertices) * 2 + 2, "a polygon's vertices and surface");
      polygon_points(f, layer, vertices, polygons++, kept, false);
      // Read as signed, since the sign says whether a count of detail polygons follows: 0xFFFE is
      // -2.
      const auto surface = static_cast<int16_t>(f.u2("a polygon's surface"));
      // While detail polygons are due, a negative surface opens no further count. After a surface
      // of -2 and a count of 2, the next two polygons only count down, and the one after them may
      // open details again. Detail polygons are kept like the rest.
      if (details > 0) {
        --details;
      } else if (surface < 0) {
        details = f.u2("the count of detail polygons");
      }
    }
    // The loop ends with the chunk's bytes, which may be before the promised polygons have come.
    if (details > 0) f.fail(f.at(), std::to_string(details) + " detail polygons are missing at the chunk's end");
    if (!face) count_other(layer, tag_text(chunk.id), polygons);
  }

  // The point indices of one polygon (variable-length ones, or LWOB's plain U2), each checked
  // against the layer's points; a FACE polygon is kept when `face`.
  static void polygon_points(Fields& f, LwoLayer& layer, size_t vertices, size_t polygon, bool face, bool vx) {
    const size_t count = layer.point_count();
    for (size_t k = 0; k < vertices; ++k) {
      const size_t index_at = f.at();
      const uint32_t point = vx ? f.vx("a polygon's vertices") : f.u2("a polygon's vertices");
      if (point >= count)
        f.fail(index_at, "polygon " + std::to_string(polygon) + " uses point " + std::to_string(point) +
                             ", beyond the layer's " + std::to_string(count) + " points");
      if (face) layer.face_points.push_back(static_cast<int32_t>(point));
    }
    // Each polygon adds the end of its points, which is also the start of the next: a triangle and
    // then a quad add 3 and 7 to an empty layer.
    if (face) layer.face_starts.push_back(static_cast<uint32_t>(layer.face_points.size()));
  }

  static void count_other(LwoLayer& layer, const std::string& kind, size_t polygons) {
    // A layer may have several chunks of one kind; their polygons add up in a single entry.
    for (LwoPolygonCount& other : layer.other_polygons) {
      if (other.kind == kind) {
        other.count += polygons;
        return;
      }
    }
    layer.other_polygons.push_back({kind, polygons});
  }

  const std::string& path_;
  std::string_view bytes_;
  bool keep_all_;  // LwoKeep::Everything
  LwoObject object_;
  bool has_points_ = false;  // the current layer's PNTS chunk was read
  bool in_map_run_ = false;  // the chunks since it were BBOX, VMPA and VMAP only
};

}  // namespace

// Null when there is no map of that name. The pointer is into weight_maps, so it holds only as
// long as that list is not changed.
const LwoWeightMap* LwoLayer::weight_map(const std::string& map_name) const {
  for (const LwoWeightMap& map : weight_maps) {
    if (map.name == map_name) return &map;
  }
  return nullptr;
}

std::string LwoLayer::label() const {
  if (implicit) return "the layer before any LAYR chunk";
  return "layer " + std::to_string(number) + " \"" + escaped(name) + "\"";
}

// Opens no file: the path only goes into the object and the messages.
LwoObject parse_lwo(const std::string& path, std::string_view bytes, LwoKeep keep) {
  return LwoReader(path, bytes, keep).read();
}

std::string read_input_file(const std::string& path) {
  std::string why;
  std::FILE* file = open_regular_file(path, &why);
  if (file == nullptr) throw InputError("cannot read " + path + ": " + why);
  std::string bytes;
  // Room for the size the file has now, made at once (a file that grows meanwhile is read on),
  // and filled from a small buffer: the large block is written once, not cleared first.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    // The size is only a hint. If it cannot be had, nothing is reserved and the string grows as it
    // is read.
    const long size = std::ftell(file);
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    std::rewind(file);
  }
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread gives 0 both at the end and on an error, so the stream is asked which it was, and before
  // fclose, after which it may not be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw InputError("cannot read " + path + ": a read failed");
  return bytes;
}

const LwoLayer& lwo_layer(const LwoObject& object, std::optional<int> number) {
  std::string numbers;
  for (const LwoLayer& layer : object.layers) {
    if (!numbers.empty()) numbers += ", ";
    numbers += layer.implicit ? std::string("none (points before any layer)") : std::to_string(layer.number);
  }
  if (object.layers.empty()) throw InputError(object.path + ": the object has no points");
  if (!number) {
    // No number is needed when there is nothing to choose from; with several layers the choice is
    // left to the caller, who is shown their numbers.
    if (object.layers.size() == 1) return object.layers.front();
    throw InputError(object.path + ": the object has " + std::to_string(object.layers.size()) + " layers (" + numbers +
                     "): name one by its number");
  }
  const LwoLayer* found = nullptr;
  for (const LwoLayer& layer : object.layers) {
    // The file gave the implicit layer no number, so beside other layers it cannot be picked by
    // one.
    if (layer.number != *number || (layer.implicit && object.layers.size() > 1)) continue;
    // The search goes on after a match to find this case: taking the first of two layers with one
    // number could silently be the wrong one.
    if (found != nullptr) throw InputError(object.path + ": several layers are numbered " + std::to_string(*number));
    found = &layer;
  }
  if (found == nullptr)
    throw InputError(object.path + ": the object has no layer " + std::to_string(*number) + " (its layers: " + numbers +
                     ")");
  return *found;
}

// Needs a layer read with LwoKeep::Everything, as other reads check coordinates and faces without
// storing them. Only FACE polygons, or those of LWOB's POLS, end up in the mesh.
Mesh lwo_layer_mesh(const LwoLayer& layer) {
  Mesh mesh;
  const size_t count = layer.point_count();
  mesh.reserve(count, layer.face_count(), layer.face_points.size());
  for (size_t i = 0; i < count; ++i)
    mesh.add_point(Point{layer.points[3 * i], layer.points[3 * i + 1], layer.points[3 * i + 2]});
  for (size_t i = 0; i < layer.face_count(); ++i) {
    // Face i runs from its start to the next one's: with starts 0, 3, 7 the second face is the 4
    // indices from 3 on.
    mesh.add_polygon(
        IndexSpan(layer.face_points.data() + layer.face_starts[i], layer.face_starts[i + 1] - layer.face_starts[i]));
  }
  return mesh;
}

}  // namespace tamrel_host
