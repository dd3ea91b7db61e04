// LightWave objects: the reader against Debian's test models, a table of damaged files, and a
// weight map written back into a copy of the object with every other byte kept.
#include "tamrel_host/lwo_object.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "strict_weight_table.h"
#include "support/plugin_fixture.h"
#include "tamrel_host/lwo_map_writer.h"
#include "weight_map_commands.h"

namespace {

using tamrel_host::InputError;
using tamrel_host::LwoLayer;
using tamrel_host::LwoObject;

// ---- building object files ---------------------------------------------------------------------

std::string u2(uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
// The high half goes first, so the bytes are big-endian, as IFF files hold their numbers: u4(120)
// is 00 00 00 78.
std::string u4(uint32_t v) { return u2(v >> 16) + u2(v & 0xFFFF); }
// The float's own bits in the same byte order. They are copied with memcpy, since reading a float
// through an integer pointer is undefined.
std::string f4(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return u4(bits);
}
// A string ends with a zero byte and takes a second one when its length would be odd: "Arm" fills
// 4 bytes, "Legs" 6, an empty name 2.
std::string s0(const std::string& text) {
  std::string out = text + '\0';
  if (out.size() % 2 != 0) out += '\0';
  return out;
}
// An index below 0xFF00 takes two bytes. From there on it takes four with 0xFF as the first, which
// tells the forms apart: 0xFEFF is FE FF, 0xFF00 is FF 00 FF 00. The index must stay below 2^24,
// or its top byte is lost under the mark.
std::string vx(uint32_t index) { return index < 0xFF00 ? u2(index) : u4(index | 0xFF000000u); }

// The length counts the data alone, without the pad byte: "abc" gives a length of 3 in a chunk of
// 12 bytes. The ID must have four characters, as nothing here pads it.
std::string chunk(const std::string& id, const std::string& data) {
  std::string out = id + u4(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2 != 0) out += '\0';
  return out;
}
// The size counts the type and the chunks but not "FORM" and itself, so a whole file is 8 bytes
// longer than its size says: a file of 70 bytes holds the size 62.
std::string form(const std::string& type, const std::string& chunks) {
  return "FORM" + u4(static_cast<uint32_t>(4 + chunks.size())) + type + chunks;
}
// Number, flags, the pivot's three coordinates and the name; the optional parent is left out. A
// one-letter name makes 18 bytes of data.
std::string layr(uint32_t number, const std::string& name) {
  return chunk("LAYR", u2(number) + u2(0) + f4(0) + f4(0) + f4(0) + s0(name));
}
// Points i at (i, 2i, 0).
std::string pnts(size_t count) {
  // Twelve bytes a point, so point i starts 12i bytes into the data.
  std::string data;
  for (size_t i = 0; i < count; ++i) data += f4(static_cast<float>(i)) + f4(static_cast<float>(2 * i)) + f4(0);
  return chunk("PNTS", data);
}
// Entries are written as given, unsorted and unchecked, so that a test can name a point twice or
// one the layer lacks. The u2(1) is the number of values for each point.
std::string wght(const std::string& name, const std::vector<std::pair<uint32_t, float>>& entries) {
  std::string data = "WGHT" + u2(1) + s0(name);
  for (const auto& [point, weight] : entries) data += vx(point) + f4(weight);
  return chunk("VMAP", data);
}
// In LWO2 the upper six bits of a polygon's count are flags, so a polygon here must have fewer
// than 1024 corners.
std::string faces(const std::vector<std::vector<uint32_t>>& polygons) {
  std::string data = "FACE";
  for (const auto& polygon : polygons) {
    data += u2(static_cast<uint32_t>(polygon.size()));
    for (uint32_t point : polygon) data += vx(point);
  }
  return chunk("POLS", data);
}

// The name is not a file on disk: it begins the error messages, as the first damaged file expects.
LwoObject parse(const std::string& bytes) { return tamrel_host::parse_lwo("test.lwo", bytes); }

// The folder comes from the build as a macro. Callers check that the file exists and skip when it
// does not, so the tests can run without the models installed.
std::string models(const std::string& file) { return std::string(TAMREL_TEST_MODELS) + "/LWO/" + file; }

// ---- the test models ----------------------------------------------------------------------------

struct ModelMap {
  // What a weight map should hold: `mapped` is its number of entries, and each weight must lie
  // from `low` to `high`, both included.
  std::string name;
  size_t mapped;
  float low, high;
};

struct ModelLayer {
  std::string file;
  // Empty for a file whose one layer needs no number; hierarchy.lwo has four layers and is refused
  // without one.
  std::optional<int> layer;
  size_t points;
  // The FACE polygons alone: Subdivision.lwo has none of them, and its 24 patches are counted in
  // `others`.
  size_t faces;
  std::string others;  // "24 PTCH" for the other polygon kinds
  std::vector<ModelMap> maps;
};

// Each row's layer is checked twice: as the reader holds it, and as the mesh made from it.
TEST(LwoObject, TestModelsReadWithTheirLayersPointsAndMaps) {
  const ModelLayer cases[] = {
      {"LWO2/hierarchy.lwo", 3, 8, 6, "", {}},
      {"LWO2/hierarchy.lwo", 4, 266, 288, "", {{"Weight=", 266, 1, 1}, {"Weight0", 266, 1, 1}}},
      {"LWO2/hierarchy.lwo", 2, 8, 6, "", {}},
      {"LWO2/hierarchy.lwo", 1, 8, 6, "", {}},
      {"LWO2/hierarchy_smoothed.lwo", 4, 266, 288, "", {{"Weight=", 266, 1, 1}, {"Weight0", 266, 1, 1}}},
      {"LWO2/UglyVertexColors.lwo", std::nullopt, 1628, 1735, "", {}},
      {"LWO2/Subdivision.lwo", std::nullopt, 26, 0, "24 PTCH", {}},
      {"LWO2/concave_polygon.lwo", std::nullopt, 64, 1, "", {}},
      {"LWO2/boxuv.lwo", std::nullopt, 24, 6, "", {}},
      {"LWO2/ModoExport_vertNormals.lwo", std::nullopt, 266, 288, "", {}},
      {"LWOB/ConcavePolygon.lwo", std::nullopt, 64, 1, "", {}},
      {"LWOB/sphere_with_mat_gloss_10pc.lwo", std::nullopt, 266, 288, "", {}},
  };
  for (const ModelLayer& c : cases) {
    SCOPED_TRACE(c.file + " layer " + (c.layer ? std::to_string(*c.layer) : "-"));
    const std::string path = models(c.file);
    // GTEST_SKIP returns from the whole test, so the first missing file also ends the rows after
    // it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
    const LwoObject object = tamrel_host::parse_lwo(path, tamrel_host::read_input_file(path));
    const LwoLayer& layer = tamrel_host::lwo_layer(object, c.layer);
    EXPECT_EQ(layer.point_count(), c.points);
    EXPECT_EQ(layer.face_count(), c.faces);
    std::string others;
    // Kinds are joined without a separator, so the expected text suits a layer with at most one
    // other kind.
    for (const auto& other : layer.other_polygons) others += std::to_string(other.count) + " " + other.kind;
    EXPECT_EQ(others, c.others);
    // The counts must agree before the loop indexes the layer's maps by the table's rows.
    ASSERT_EQ(layer.weight_maps.size(), c.maps.size());
    for (size_t i = 0; i < c.maps.size(); ++i) {
      const auto& map = layer.weight_maps[i];
      EXPECT_EQ(map.name, c.maps[i].name);
      EXPECT_EQ(map.points.size(), c.maps[i].mapped);
      for (const float weight : map.weights) {
        EXPECT_GE(weight, c.maps[i].low);
        EXPECT_LE(weight, c.maps[i].high);
      }
    }
    // The mesh takes the faces only: Subdivision.lwo gives 26 points and no polygons.
    const tamrel_host::Mesh mesh = tamrel_host::lwo_layer_mesh(layer);
    EXPECT_EQ(mesh.point_count(), c.points);
    EXPECT_EQ(mesh.polygon_count(), c.faces);
  }
}

TEST(LwoObject, LayersAreChosenByTheirNumbers) {
  const std::string path = models("LWO2/hierarchy.lwo");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
  const LwoObject object = tamrel_host::parse_lwo(path, tamrel_host::read_input_file(path));
  // In file order the layers are numbered 3, 4, 2, 1; 3's parent is 4, and 4 has none.
  ASSERT_EQ(object.layers.size(), 4u);
  // Positions and numbers differ in this file, so a choice by position instead of number would be
  // noticed.
  EXPECT_EQ(object.layers[0].number, 3);
  EXPECT_EQ(object.layers[0].parent, std::optional<uint16_t>(4));
  EXPECT_EQ(object.layers[1].name, "RootOfHierarchy");
  EXPECT_FALSE(object.layers[1].parent);
  // Gives the refusal's text, or an empty string when a layer is chosen. Only InputError is
  // caught; another exception fails the test.
  const auto message = [&](std::optional<int> number) -> std::string {
    try {
      tamrel_host::lwo_layer(object, number);
    } catch (const InputError& e) {
      return e.what();
    }
    return {};
  };
  // Without a number none of several layers is picked, and both refusals list the numbers in file
  // order.
  EXPECT_NE(message(std::nullopt).find("4 layers (3, 4, 2, 1): name one by its number"), std::string::npos);
  EXPECT_NE(message(7).find("no layer 7 (its layers: 3, 4, 2, 1)"), std::string::npos);
  // Number 2 is found though its layer stands third in the file.
  EXPECT_EQ(message(2), "");
}

TEST(LwoObject, PointsKeepTheFileOrderAndPolygonsTheirCorners) {
  // The BONE polygon is laid out like a face but is of another kind, so it is counted apart and
  // must not reach the mesh.
  const LwoObject object = parse(form("LWO2", layr(5, "Arm") + pnts(4) + faces({{0, 1, 2}, {3, 2, 1, 0}}) +
                                                  chunk("POLS", "BONE" + u2(2) + u2(0) + u2(3))));
  // The only layer is chosen without a number, although its own is 5.
  const LwoLayer& layer = tamrel_host::lwo_layer(object, std::nullopt);
  EXPECT_EQ(layer.number, 5);
  ASSERT_EQ(layer.point_count(), 4u);
  // Coordinates lie flat, three to a point: 3 * 3 + 1 is the y of point 3, which pnts sets to 2 *
  // 3 = 6.
  EXPECT_EQ(layer.points[3 * 3 + 1], 6.0f);
  const tamrel_host::Mesh mesh = tamrel_host::lwo_layer_mesh(layer);
  ASSERT_EQ(mesh.polygon_count(), 2u);
  EXPECT_EQ(mesh.polygon(0).to_vector(), (std::vector<int32_t>{0, 1, 2}));
  // The corners keep their order, and with it the side that the polygon faces; sorted or reversed
  // corners would fail here.
  EXPECT_EQ(mesh.polygon(1).to_vector(), (std::vector<int32_t>{3, 2, 1, 0}));
  ASSERT_EQ(layer.other_polygons.size(), 1u);
  EXPECT_EQ(layer.other_polygons[0].kind, "BONE");
  EXPECT_EQ(layer.other_polygons[0].count, 1u);
}

TEST(LwoObject, LongIndicesReadAndUnknownChunksArePassedOver) {
  // A point beyond 0xFF00 takes the four-byte index; a small index may take it too.
  const std::string bytes =
      form("LWO2", chunk("TEXT", "odd") + pnts(0xFF02) + chunk("ZZZZ", "") + wght("Far", {{0xFF01, 0.5f}, {0, 1}}) +
                       chunk("VMAP", "WGHT" + u2(1) + s0("Wide") + u4(0xFF000002u) + f4(0.25f)));
  // There is no LAYR chunk, yet the points make a layer. TEXT has an odd length and ZZZZ no data,
  // so passing over them needs both the pad byte and the empty case to be handled.
  const LwoObject object = parse(bytes);
  const LwoLayer& layer = tamrel_host::lwo_layer(object, std::nullopt);
  ASSERT_EQ(layer.weight_maps.size(), 2u);
  // Entries keep the file's order, the far point before point 0.
  EXPECT_EQ(layer.weight_maps[0].points, (std::vector<uint32_t>{0xFF01, 0}));
  // The mark is taken off the four-byte form: 0xFF000002 is point 2.
  EXPECT_EQ(layer.weight_maps[1].points, (std::vector<uint32_t>{2}));
}

// ---- damaged files ------------------------------------------------------------------------------

struct Damaged {
  const char* what;
  std::string bytes;
  // A row can leave out the start of the message, but the byte positions it does name have to be
  // exact.
  const char* error;  // a part of the message
};

// Most rows append to `points`, which ends at byte 70, so positions can be worked out by hand. For
// a VMAP chunk there, the data starts at 78, the name "Arm" at 84, the first entry at 88 with its
// weight at 90, and the second entry at 94.
TEST(LwoObject, DamagedFilesAreRefusedWithTheChunkAndTheByte) {
  const std::string points = layr(1, "L") + pnts(2);  // LAYR at 12 (26 bytes), PNTS at 38, its data at 46
  // The point list alone, for a second list in one layer, for LWOB files, and to follow a chunk
  // that lacks its pad byte.
  const std::string pnts_chunk = pnts(2);
  const Damaged cases[] = {
      {"no IFF file", "hello, world", "test.lwo: byte 0: not an LWO object"},
      {"an LWO3 object", form("LWO3", points), "byte 8: it is an LWO3 object"},
      {"a Modo object", form("LXOB", points), "byte 8: it is an LXOB object"},
      {"another form", form("AIFF", points), "the FORM type \"AIFF\" is no LWO object"},
      {"a FORM size past the file", form("LWO2", points).substr(0, 50),
       "byte 4: the FORM size says the file has 70 bytes, it has 50"},
      {"bytes after the FORM", form("LWO2", points) + "xx", "the FORM size says the file has 70 bytes, it has 72"},
      {"a chunk past the file",
       [] {
         std::string b = form("LWO2", chunk("PNTS", std::string(24, '\0')));
         // Bytes 16 to 19 are the length of the chunk whose ID is at 12. It claims 120 where 24
         // follow, while the FORM size still fits the file, so it is the chunk that gets refused.
         b.replace(16, 4, u4(120));
         return b;
       }(),
       "byte 12: the PNTS chunk's length 120 runs past the end of the file (24 bytes are left)"},
      {"a missing pad byte at the end",
       [] {
         // The ID is at 12 and "abc" at 20 to 22, so the pad byte is expected at 23.
         std::string b = form("LWO2", chunk("TEXT", "abc"));
         b.pop_back();
         // The FORM size has to fit the shortened file, 23 - 8 = 15, or that mismatch would be the
         // error given instead of the pad byte.
         b.replace(4, 4, u4(static_cast<uint32_t>(b.size() - 8)));
         return b;
       }(),
       "byte 23: the TEXT chunk has the odd length 3 and no zero pad byte after it"},
      {"a missing pad byte inside", form("LWO2", chunk("TEXT", "abc").substr(0, 11) + pnts_chunk),
       "byte 23: the TEXT chunk has the odd length 3 and no zero pad byte after it"},
      {"a torn chunk header", form("LWO2", points + "PNT"), "byte 70: 3 bytes are left at the end"},
      {"a binary chunk ID", form("LWO2", points + chunk(std::string("\x01\x02\x03\x04", 4), "")),
       "byte 70: the chunk ID \"\\x01\\x02\\x03\\x04\" is not four ASCII characters"},
      {"points not a whole number", form("LWO2", chunk("PNTS", std::string(13, '\0'))),
       "in the PNTS chunk at byte 12: the length 13 is no whole number of points"},
      {"a NaN coordinate", form("LWO2", chunk("PNTS", f4(0) + f4(std::nanf("")) + f4(0))),
       "byte 24, in the PNTS chunk at byte 12: a coordinate is nan"},
      {"a second point list", form("LWO2", points + pnts_chunk), "byte 70, in the PNTS chunk at byte 70: a second"},
      {"a map before the points", form("LWO2", layr(1, "L") + wght("Arm", {})),
       "in the VMAP chunk at byte 38: the chunk comes before the points of its layer"},
      {"a point beyond the layer", form("LWO2", points + wght("Arm", {{0, 1}, {5, 1}})),
       "byte 94, in the VMAP chunk at byte 70: point 5 of weight map \"Arm\" is beyond the layer's 2 points"},
      {"a point twice", form("LWO2", points + wght("Arm", {{1, 1}, {1, 0.5f}})),
       "byte 94, in the VMAP chunk at byte 70: point 1 is in weight map \"Arm\" twice"},
      {"an infinite weight", form("LWO2", points + wght("Arm", {{1, std::numeric_limits<float>::infinity()}})),
       "byte 90, in the VMAP chunk at byte 70: a weight is inf"},
      {"a map without a name", form("LWO2", points + wght("", {{0, 1}})), "a weight map without a name"},
      {"two maps of one name", form("LWO2", points + wght("Arm", {}) + wght("Arm", {})),
       "a second weight map named \"Arm\" in layer 1 \"L\""},
      {"a weight map of two values", form("LWO2", points + chunk("VMAP", "WGHT" + u2(2) + s0("Arm"))),
       "the weight map \"Arm\" has 2 values a point"},
      {"a map cut in an entry", form("LWO2", points + chunk("VMAP", "WGHT" + u2(1) + s0("Arm") + u2(0) + u2(0))),
       "byte 90, in the VMAP chunk at byte 70: the chunk ends in the middle of a weight"},
      {"a name without its zero", form("LWO2", points + chunk("VMAP", "WGHT" + u2(1) + "Arm!")),
       "byte 84, in the VMAP chunk at byte 70: the map name has no closing zero byte"},
      {"a polygon beyond the points", form("LWO2", points + faces({{0, 1, 9}})),
       "byte 88, in the POLS chunk at byte 70: polygon 0 uses point 9, beyond the layer's 2 points"},
      {"a polygon of no vertices", form("LWO2", points + chunk("POLS", "FACE" + u2(0))), "polygon 0 has no vertices"},
      {"a polygon count past its chunk", form("LWO2", points + chunk("POLS", "FACE" + u2(1000) + u2(0))),
       "byte 84, in the POLS chunk at byte 70: the chunk ends in the middle of a polygon's vertices"},
      {"an LWOB polygon beyond the points",
       form("LWOB", pnts_chunk + chunk("POLS", u2(3) + u2(0) + u2(1) + u2(2) + u2(1))),
       "in the POLS chunk at byte 44: polygon 0 uses point 2, beyond the layer's 2 points"},
      {"LWOB detail polygons missing", form("LWOB", pnts_chunk + chunk("POLS", u2(1) + u2(0) + u2(0xFFFF) + u2(2))),
       "2 detail polygons are missing"},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    // Reading the structure alone must refuse each of these files with the same message as reading
    // everything.
    for (const auto keep : {tamrel_host::LwoKeep::Everything, tamrel_host::LwoKeep::Structure}) {
      try {
        tamrel_host::parse_lwo("test.lwo", c.bytes, keep);
        // Reached only when parse_lwo returned instead of throwing.
        ADD_FAILURE() << "read without an error";
      } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
  }
}

// ---- writing a map back -------------------------------------------------------------------------

std::vector<float> weights_of(const LwoLayer& layer, const std::string& name) {
  // One weight a point, 0 where the map has no entry. A missing entry and an entry of 0 look alike
  // here, so the tests of membership compare the file's bytes instead.
  std::vector<float> weights(layer.point_count(), 0.0f);
  const auto* map = layer.weight_map(name);
  // The null check stands in the loop's condition, so a layer without such a map gives all zeros.
  for (size_t i = 0; map != nullptr && i < map->points.size(); ++i) weights[map->points[i]] = map->weights[i];
  return weights;
}

// Writing back the weights just read must change no byte. All 266 points have entries in these
// maps, so none is gained or left out; the entries' order and the bytes around the map are what is
// tested.
TEST(LwoMapWriter, TheSameWeightsGiveTheSameFile) {
  for (const char* file : {"LWO2/hierarchy.lwo", "LWO2/hierarchy_smoothed.lwo"}) {
    const std::string path = models(file);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
    const std::string bytes = tamrel_host::read_input_file(path);
    const LwoObject object = tamrel_host::parse_lwo(path, bytes);
    const LwoObject structure = tamrel_host::parse_lwo(path, bytes, tamrel_host::LwoKeep::Structure);
    const LwoLayer& layer = tamrel_host::lwo_layer(object, 4);
    for (const char* name : {"Weight=", "Weight0"}) {
      // The writer must manage with the structure alone, so it is given both readings; the weights
      // come from the full one each time.
      for (const LwoObject* read : {&object, &structure}) {
        const auto result = tamrel_host::write_lwo_weight_map(bytes, *read, tamrel_host::lwo_layer(*read, 4), name,
                                                              weights_of(layer, name));
        EXPECT_TRUE(result.replaced);
        // The new file is built from the result and the source's bytes, which are passed in again.
        EXPECT_EQ(result.file(bytes), bytes) << file << " " << name;
      }
    }
  }
}

TEST(LwoMapWriter, MembershipIsKeptAndANewMapGoesAfterThePointsMaps) {
  // Point 1 had no entry; point 2 had one of weight 0.5; point 3 had none.
  const std::string head = layr(1, "L") + pnts(4) + chunk("BBOX", std::string(24, '\0'));
  // The map lists point 2 before point 0, so a rewrite that sorted its entries would show.
  const std::string before = head + chunk("VMPA", u4(0) + u4(6)) + wght("Arm", {{2, 0.5f}, {0, 1}});
  // Polygons and a second layer follow, so a map put in the wrong place or given a wrong length
  // would show in them.
  const std::string after = faces({{0, 1, 2, 3}}) + layr(2, "M") + pnts(1);
  const std::string bytes = form("LWO2", before + after);
  const LwoObject object = parse(bytes);
  const LwoLayer& layer = tamrel_host::lwo_layer(object, 1);

  // Replaced: the old entries keep their order, point 2 keeps its entry at 0, point 3 gains one.
  auto replaced = tamrel_host::write_lwo_weight_map(bytes, object, layer, "Arm", {0.25f, 0, 0, 0.75f});
  // The entries grow from 12 bytes to 18, and the lengths of the chunk and of the FORM must grow
  // with them; the builders work both out anew for the expected file.
  EXPECT_EQ(replaced.file(bytes),
            form("LWO2", head + chunk("VMPA", u4(0) + u4(6)) + wght("Arm", {{2, 0}, {0, 0.25f}, {3, 0.75f}}) + after));
  // The entries of points 2, 0 and 3.
  EXPECT_EQ(replaced.entries, 3u);
  // Point 1, which had no entry and weighs 0, so it is given none.
  EXPECT_EQ(replaced.left_out, 1u);

  // Added: after the last map of the run that follows the points, before the polygons; only
  // the points that weigh something get an entry. An odd name is padded.
  auto added = tamrel_host::write_lwo_weight_map(bytes, object, layer, "Legs", {0, 0.5f, 0, -2});
  EXPECT_FALSE(added.replaced);
  // A negative weight weighs something too: point 3 gets its -2, while points 0 and 2 get no
  // entry.
  EXPECT_EQ(added.file(bytes), form("LWO2", before + wght("Legs", {{1, 0.5f}, {3, -2}}) + after));
  const LwoObject reread = parse(added.file(bytes));
  EXPECT_EQ(weights_of(reread.layers[0], "Legs"), (std::vector<float>{0, 0.5f, 0, -2}));
  // The layer behind the new map still reads, so the lengths before it are right.
  EXPECT_EQ(reread.layers[1].point_count(), 1u);

  // Another layer's maps go into that layer.
  auto second = tamrel_host::write_lwo_weight_map(bytes, object, object.layers[1], "Arm", {1});
  // A name belongs to its layer: layer 2 gets an "Arm" of its own, and the one in layer 1 is left
  // as it was. The points of layer 2 are the last chunk, so the map goes to the end of the file.
  EXPECT_EQ(second.file(bytes), form("LWO2", before + after + wght("Arm", {{0, 1}})));

  // The table must fit the layer, and the layer have points for a map to follow.
  EXPECT_THROW(tamrel_host::write_lwo_weight_map(bytes, object, layer, "Arm", {1, 2, 3}), InputError);
  const std::string pointless = form("LWO2", before + after + layr(3, "N"));
  const LwoObject third = parse(pointless);
  // An empty table fits a layer of no points, so what is refused here is the missing point list,
  // not the count.
  EXPECT_THROW(tamrel_host::write_lwo_weight_map(pointless, third, third.layers[2], "Arm", {}), InputError);
}

TEST(LwoMapWriter, FarPointsTakeTheLongIndex) {
  const std::string bytes = form("LWO2", pnts(0xFF02));
  const LwoObject object = parse(bytes);
  std::vector<float> weights(0xFF02, 0.0f);
  // 0xFEFF is the last index that fits two bytes, and 0xFF00 below is the first that needs four.
  weights[0xFEFF] = 1;
  weights[0xFF00] = 0.5f;
  const auto result = tamrel_host::write_lwo_weight_map(bytes, object, object.layers[0], "Far", weights);
  const std::string chunk_bytes = result.chunk();
  EXPECT_EQ(chunk_bytes, wght("Far", {{0xFEFF, 1}, {0xFF00, 0.5f}}));
  // Entries begin at 18: 8 bytes of chunk header, 4 of "WGHT", 2 for the number of values and 4
  // for "Far" with its zero. The first takes 2 + 4 bytes, so the second starts at 24.
  EXPECT_EQ(chunk_bytes.substr(18, 2), u2(0xFEFF));
  EXPECT_EQ(chunk_bytes.substr(24, 4), u4(0xFF00FF00u));
  // Only two points have entries; weights_of fills in 0 for the others, so the whole list can be
  // compared.
  EXPECT_EQ(weights_of(parse(result.file(bytes)).layers[0], "Far"), weights);
}

// ---- the runner's commands ----------------------------------------------------------------------

struct CommandRun {
  // The exit status, or -1 when the words were read but no command gave a code.
  int code;
  // Both stay empty after a usage error, whose text does not pass through these streams.
  std::string out, err;
};

// The words after the program's name, read as tamrel-host reads them. A usage error is printed
// by the command line's reader, to standard error.
CommandRun run(const std::vector<std::string>& words) {
  CLI::App app("", "tamrel-host");
  // The commands are set up on the app before the words are read, since the app can only recognise
  // what it has been told of.
  const tamrel_host::WeightMapCommands commands(app);
  if (const std::optional<int> status = tamrel_host::read_command_line(app, words)) return {*status, "", ""};
  std::ostringstream out, err;
  const std::optional<int> code = commands.run(out, err);
  return {code.value_or(-1), out.str(), err.str()};
}

// The weights pass through decimal text on the way, so equal files mean that each float came back
// with the same bits and each point kept its entry.
TEST(WeightMapCommands, ToWtThenIntoLwoGivesTheSameFile) {
  const std::string path = models("LWO2/hierarchy.lwo");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
  const std::string table = scratch_path("weight.wt");
  const std::string copy = scratch_path("copy.lwo");
  const CommandRun to = run({"to-wt", path, "Weight0", table, "--layer", "4"});
  ASSERT_EQ(to.code, 0) << to.err;
  // A table cannot tell a missing entry from a weight of 0; here every point is mapped, so nothing
  // is lost on the way.
  EXPECT_NE(to.out.find("points: 266, mapped: 266, without an entry (written as 0): 0\n"), std::string::npos);
  const CommandRun into = run({"into-lwo", path, table, "Weight0", copy, "--layer", "4"});
  ASSERT_EQ(into.code, 0) << into.err;
  EXPECT_EQ(tamrel_host::read_input_file(copy), tamrel_host::read_input_file(path));
}

// The reader's own path for plain decimals and from_chars's for the rest give every value the
// same bits: the nearest double, then the float nearest it; whatever ends or pads the line.
TEST(WeightMapCommands, TableValuesAreReadAsFromCharsReadsThem) {
  // Many of these sit where rounding or the number of digits matters: 16777217 is 2^24 + 1 and
  // becomes the float 16777216, while 9007199254740993 is 2^53 + 1 and is rounded already as a
  // double.
  const std::vector<std::string> texts = {"0.1",
                                          "-0",
                                          "-0.0",
                                          "1",
                                          "0.6766767",
                                          "0.33333334",
                                          "123456789012345",
                                          "1234567890123456",
                                          "9007199254740993",
                                          "0.000000000000001",
                                          "0.0000000000000001",
                                          "0.30000000000000004",
                                          "16777217",
                                          "007.25",
                                          "1e-3",
                                          "3.4e38",
                                          "-2.5",
                                          "0.5000000596046448",
                                          "12345678",
                                          "0.12345678",
                                          "1234567.12345678",
                                          "-99999999.9999999",
                                          "12345678.87654321"};
  const char* const endings[] = {"\n", "\r\n", " \n", "\t\r\n"};
  std::string table = "A\n" + std::to_string(texts.size()) + "\n";
  for (size_t i = 0; i < texts.size(); ++i) {
    // Every fifth value has a blank before it, which must not change how it is read.
    if (i % 5 == 4) table += ' ';
    table += texts[i];
    if (i + 1 < texts.size()) table += endings[i % 4];  // the last line without one
  }
  const std::vector<float> read = tamrel_host::read_strict_weight_table(write_scratch("values.wt", table)).weights;
  ASSERT_EQ(read.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    double value = 0;
    // A double first, then a float: reading the text straight into a float can round differently
    // in rare cases, so the expected value takes the same two steps as the reader.
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), value);
    const auto expected = static_cast<float>(value);
    uint32_t want = 0, got = 0;
    // Bits are compared because 0 and -0 are equal as floats, and "-0" must keep its sign.
    std::memcpy(&want, &expected, sizeof want);
    std::memcpy(&got, &read[i], sizeof got);
    EXPECT_EQ(got, want) << texts[i];
  }
}

// A table is read a block at a time: a name longer than a block, and lines and CR LF ends that
// straddle blocks, read as in a short table; each error names its line, and a Ctrl-Z anywhere is
// the error given, even after another.
TEST(WeightMapCommands, StrictTablesAreReadAcrossBlocksAndRefusedByLine) {
  // Numbers, blanks and line ends repeat in cycles of different lengths, so that the borders of
  // blocks can fall at many places in a line: 14 gives " 14.1" with LF, 15 gives "15.2" with CR
  // LF.
  std::string many;
  std::vector<float> expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string text = std::to_string(i % 997) + "." + std::to_string(i % 13);
    many += (i % 7 == 0 ? " " : "") + text + (i % 3 == 0 ? "\r\n" : "\n");
    expected.push_back(static_cast<float>(std::stod(text)));
  }
  const std::string name(100000, 'N');
  const auto table =
      tamrel_host::read_strict_weight_table(write_scratch("long.wt", name + "\n30000\n" + many + "\n \n"));
  // Empty and blank lines after the last value are allowed; one with text is refused, as a row
  // below shows.
  EXPECT_EQ(table.name, name);
  EXPECT_EQ(table.weights, expected);

  struct Case {
    const char* what;
    std::string text;
    std::string error;  // after "PATH: "
  };
  const Case cases[] = {
      {"an empty file", "", "the table is empty"},
      {"no count", "A", "line 1: no count line after the name"},
      {"a count of no number", "A\n2x\n1\n2\n", "line 2: the count \"2x\" is not a whole number"},
      {"a bad value far in", name + "\n30001\n" + many + "0,5\n", "line 30003: \"0,5\" is not wholly a number"},
      {"a line after the values", "A\n1\n1\n\n2\n", "line 5: a line after the table's 1 values"},
      {"a Ctrl-Z in the name", "A\x1a\n1\n1\n", "line 1: a Ctrl-Z, which ends the table for the plug-in"},
      {"a Ctrl-Z after a bad value", "A\n3\n1\n0,5\n1\n\x1a\n", "line 6: a Ctrl-Z"},
      {"a Ctrl-Z after a short table", "A\n30001\n" + many + "\x1a", "line 30003: a Ctrl-Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write_scratch("bad-table.wt", c.text);
    try {
      tamrel_host::read_strict_weight_table(path);
      ADD_FAILURE() << "read without an error";
    } catch (const InputError& e) {
      // rfind with position 0 can match only at the start, so the message must begin with the path
      // and the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": " + c.error, 0), 0u) << e.what();
    }
  }
}

TEST(WeightMapCommands, BadInputWritesNothing) {
  const std::string object = write_scratch("object.lwo", form("LWO2", layr(1, "L") + pnts(2)));
  // Cut to 40 of its 70 bytes, inside the header of PNTS; the FORM size no longer fits and is what
  // gets named.
  const std::string damaged = write_scratch("damaged.lwo", form("LWO2", layr(1, "L") + pnts(2)).substr(0, 40));
  const std::string out = scratch_path("out");
  std::filesystem::remove(out);  // none left by an earlier process of the same number
  struct Case {
    const char* what;
    std::vector<std::string> words;
    // 1 for input that is refused, 2 for words that the command line's reader refuses.
    int code;
    // Empty for a usage error: an empty text is found in any string, so only the code and the
    // absent output are checked.
    std::string error;
  };
  // Each row has one thing wrong, in the object, the words or the table. 65536 is one more than a
  // layer's two-byte number can hold.
  const Case cases[] = {
      {"a damaged object", {"to-wt", damaged, "Arm", out}, 1, damaged + ": byte 4: the FORM size"},
      {"no such map", {"to-wt", object, "Arm", out}, 1, "layer 1 \"L\" has no weight map \"Arm\" (it has none)"},
      {"a missing file", {"to-wt", out + ".none", "Arm", out}, 1, "cannot read " + out + ".none"},
      {"too few words", {"to-wt", object, "Arm"}, 2, ""},
      {"a bad layer", {"to-wt", object, "Arm", out, "--layer", "x"}, 2, ""},
      {"a layer beyond a layer's number", {"to-wt", object, "Arm", out, "--layer", "65536"}, 2, ""},
      {"a table of other count",
       {"into-lwo", object, write_scratch("three.wt", "A\n3\n1\n2\n3\n"), "Arm", out},
       1,
       "has 2 points, the table 3 weights"},
      {"a table with a bad value",
       {"into-lwo", object, write_scratch("bad.wt", "A\n2\n1\n0,5\n"), "Arm", out},
       1,
       "bad.wt: line 4: \"0,5\" is not wholly a number"},
      {"a table cut short",
       {"into-lwo", object, write_scratch("short.wt", "A\n3\n1\n22\n"), "Arm", out},
       1,
       "short.wt: line 4: the table ends after 2 of its 3 values"},
      {"a table of a huge count",
       {"into-lwo", object, write_scratch("huge.wt", "A\n4000000000\n1\n"), "Arm", out},
       1,
       "the count 4000000000 is more than the rest of the file holds lines"},
      {"a NaN in a table",
       {"into-lwo", object, write_scratch("nan.wt", "A\n2\n1\nnan\n"), "Arm", out},
       1,
       "\"nan\" is beyond a float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandRun result = run(c.words);
    EXPECT_EQ(result.code, c.code);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    // Looked at after each command, so a refused one may not leave a partial file either.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace

namespace {

// Weights go over by position, not by index: point 1 of the targets, at (1, 2, 0), takes the
// weight of the source's point 2.
TEST(WeightMapCommands, OntoWritesOnlyWhatItIsToldToMerge) {
  // Points 0 and 1 of the source are copies of one position with weights that disagree.
  const std::string copies = chunk("PNTS", f4(0) + f4(0) + f4(0) + f4(0) + f4(0) + f4(0) + f4(1) + f4(2) + f4(0));
  // The copies at the origin weigh 0.25 and 0.75, so max gives 0.75, mean gives 0.5, and their
  // spread is 0.5.
  const std::string source =
      write_scratch("source.lwo", form("LWO2", layr(1, "S") + copies + wght("Arm", {{0, 0.25f}, {1, 0.75f}, {2, 1}})));
  const std::string two = write_scratch("two.lwo", form("LWO2", pnts(2)));
  // Its point 2 is at (2, 4, 0), where the source has no point.
  const std::string three = write_scratch("three.lwo", form("LWO2", pnts(3)));
  const std::string out = scratch_path("onto.wt");
  std::filesystem::remove(out);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int code;
    std::string report;  // a part of the report, or of the error
    std::string table;   // what is written, or nothing
  };
  // The refusals come with the option that lifts them: copies that disagree need --merge, and an
  // unmatched point needs --missing. A written table has the name, the count and then one weight a
  // line.
  const Case cases[] = {
      {"copies that disagree",
       {"--onto", two},
       1,
       "at 1 points the source's copies disagree by more than 1e-06 (widest 0.5 at point 0)",
       ""},
      {"merged by max",
       {"--onto", two, "--merge", "max"},
       0,
       "  to copies that disagree: 1, widest spread 0.5 at point 0 (merged: max)\n",
       "Arm\n2\n0.75\n1\n"},
      {"merged by mean",
       {"--onto", two, "--merge", "mean"},
       0,
       "matched: 2 (exactly 2, within the tolerance 0)\n",
       "Arm\n2\n0.5\n1\n"},
      {"a point unmatched",
       {"--onto", three, "--merge", "max"},
       1,
       "1 points have no source vertex within the tolerance (the first: point 2)",
       ""},
      {"a point given 0",
       {"--onto", three, "--merge", "max", "--missing", "0"},
       0,
       "unmatched: 1 (written as 0)\n",
       "Arm\n3\n0.75\n1\n0\n"},
      {"a merge of no kind", {"--onto", two, "--merge", "min"}, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> words = {"to-wt", source, "Arm", out};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const CommandRun result = run(words);
    EXPECT_EQ(result.code, c.code);
    // The two streams are joined, so a row need not say whether its text is a report or an error.
    EXPECT_NE((result.out + result.err).find(c.report), std::string::npos) << result.out << result.err;
    if (c.table.empty()) {
      EXPECT_FALSE(std::filesystem::exists(out));
    } else {
      EXPECT_EQ(tamrel_host::read_input_file(out), c.table);
    }
    // A table written by one row would otherwise still be there for the next, which may expect
    // none.
    std::filesystem::remove(out);
  }
}

}  // namespace
