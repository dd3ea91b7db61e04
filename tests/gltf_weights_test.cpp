// glTF weights: skins and custom attributes read from Debian's test models and from small files
// made here, damaged ones refused with the accessor and the byte, and a map carried onto another
// mesh's points by position whatever the order and the copies of the source's vertices.
#include "gltf_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/plugin_fixture.h"
#include "weight_onto.h"

namespace {

using tamrel_host::GltfWeights;
using tamrel_host::InputError;

std::string models(const std::string& file) { return std::string(TAMREL_TEST_MODELS) + "/glTF2/" + file; }

// The path goes along with the bytes because a glTF can name its buffer as a separate file, which
// has to be looked up from the glTF's own folder.
GltfWeights read_model(const std::string& path) {
  return tamrel_host::read_gltf_weights(path, tamrel_host::read_input_file(path));
}

// The result points into file.maps, so the GltfWeights must outlive it and must not be a
// temporary. It is null when no map has that name.
const tamrel_host::GltfMap* find_map(const GltfWeights& file, const std::string& name) {
  for (const auto& map : file.maps) {
    if (map.name == name) return &map;
  }
  return nullptr;
}

// ---- the test models ----------------------------------------------------------------------------

TEST(GltfWeights, TestModelsReadWithTheirVerticesAndMaps) {
  struct Model {
    std::string file;
    size_t vertices;
    size_t skins;
    std::vector<std::string> maps;
  };
  const Model cases[] = {
      {"simple_skin/simple_skin.gltf", 10, 1, {"node 1", "node 2"}},
      {"BoxTextured-glTF-Binary/BoxTextured.glb", 24, 0, {}},
      {"BoxTextured-glTF-Embedded/BoxTextured.gltf", 24, 0, {}},
      {"BoxTextured-glTF/BoxTextured.gltf", 24, 0, {}},  // its buffer a file beside it
      {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 55843, 0, {}},
      {"cameras/Cameras.gltf", 4, 0, {}},
      {"RecursiveNodes/RecursiveNodes.gltf", 0, 0, {}},
  };
  for (const Model& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = models(c.file);
    // GTEST_SKIP returns from the whole test, so one missing model also leaves out the cases after
    // it in the table.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
    const GltfWeights file = read_model(path);
    EXPECT_EQ(file.vertex_count(), c.vertices);
    EXPECT_EQ(file.skins.size(), c.skins);
    std::vector<std::string> names;
    for (const auto& map : file.maps) names.push_back(map.name);
    // The vectors are compared in order, so a map that is extra, missing or out of place fails
    // here, and an empty list means the file must offer no map.
    EXPECT_EQ(names, c.maps);
  }
}

TEST(GltfWeights, ASkinsJointsWeighTheirVertices) {
  const std::string path = models("simple_skin/simple_skin.gltf");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing (assimp-testmodels)";
  const GltfWeights file = read_model(path);
  const auto* first = find_map(file, "node 1");
  const auto* second = find_map(file, "node 2");
  ASSERT_TRUE(first && second);
  // The ten vertices come in pairs, and the two joints share each one: 0.75 here stands against
  // 0.25 in the other map.
  EXPECT_EQ(first->weights, (std::vector<float>{1, 1, 0.75f, 0.75f, 0.5f, 0.5f, 0.25f, 0.25f, 0, 0}));
  EXPECT_EQ(second->weights, (std::vector<float>{0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1}));
  // A weight of 0 counts as not mapped: two of the ten are 0, which leaves 8. The low end is taken
  // over the mapped vertices only, so it is 0.25 and not 0.
  EXPECT_EQ(first->mapped, 8u);
  EXPECT_EQ(first->low, 0.25f);
  EXPECT_EQ(first->high, 1.0f);
  const tamrel_host::WeightSource source = tamrel_host::gltf_weight_source(file, "node 2");
  // The same two zeros seen from the other side, 10 vertices less 8 mapped.
  EXPECT_EQ(source.unmapped, 2u);
  EXPECT_THROW(tamrel_host::gltf_weight_source(file, "node 3"), InputError);
}

// ---- files made here ----------------------------------------------------------------------------

std::string base64(const std::string& bytes) {
  static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each round packs up to three bytes into 24 bits and writes them as four digits of 6 bits. The
  // bytes 0, 1, 0 give the word 256, whose digits are 0, 0, 4, 0, so "AAEA". Bytes lacking at the
  // end leave zero bits, and '=' takes the place of their digits.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char comes first because a plain char may be signed, and a byte of 0x80
    // or more would then set all the bits above it.
    uint32_t word = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) word |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[word >> 18 & 63];
    out += digits[word >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[word >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[word & 63] : '=';
  }
  return out;
}

template <typename T>
std::string bytes_of(const std::vector<T>& values) {
  std::string out(values.size() * sizeof(T), '\0');
  // Copies the values as they lie in memory, so T must be trivially copyable. glTF buffers are
  // little-endian, so the numbers come out right only on a little-endian host.
  std::memcpy(&out[0], values.data(), out.size());
  return out;
}

// Two vertices of a skin of two joints. The buffer: positions at 0 (24 bytes), joints at 24
// (8 bytes, unsigned bytes), weights at 32 (32 bytes, floats), the custom _HEAT at 64 (8 bytes).
struct Made {
  std::string buffer_uri;
  // View n serves accessor n in the same order, and the four lengths add up to the 72 bytes of
  // buffer_length. The damage cases search this text literally, so its spacing and key order
  // matter to them.
  std::string views = R"([{"buffer":0,"byteOffset":0,"byteLength":24},{"buffer":0,"byteOffset":24,"byteLength":8},
      {"buffer":0,"byteOffset":32,"byteLength":32},{"buffer":0,"byteOffset":64,"byteLength":8}])";
  std::string accessors = R"([{"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"},
      {"bufferView":1,"componentType":5121,"count":2,"type":"VEC4"},
      {"bufferView":2,"componentType":5126,"count":2,"type":"VEC4"},
      {"bufferView":3,"componentType":5126,"count":2,"type":"SCALAR"}])";
  std::string attributes = R"({"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2,"_HEAT":3})";
  // These are node numbers: joint 0 of the skin is node 1, "Hip", and joint 1 is node 2, "Knee".
  std::string joints = "[1,2]";
  // Written into the JSON as it stands and not derived from buffer_uri, so a test that swaps the
  // buffer for one of another size must set this too.
  size_t buffer_length = 72;

  Made() {
    std::string buffer = bytes_of(std::vector<float>{0, 0, 0, 1, 0, 0});
    // The explicit length of 8 is needed because the literal begins with a zero byte, where the
    // string would otherwise end. Vertex 0 names joints 0 and 1, vertex 1 names joint 1 first; the
    // remaining slots name joint 0 with weight 0.
    buffer += std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8);
    buffer += bytes_of(std::vector<float>{0.25f, 0.75f, 0, 0, 1, 0, 0, 0});
    buffer += bytes_of(std::vector<float>{0.5f, 2});
    buffer_uri = "data:application/octet-stream;base64," + base64(buffer);
  }
  // The members are pasted in as raw JSON text without any check, which lets a test break one part
  // by editing a string before the call.
  std::string json() const {
    return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],)"
           R"("nodes":[{"mesh":0,"skin":0,"children":[1]},{"name":"Hip","children":[2]},{"name":"Knee"}],)"
           R"("skins":[{"joints":)" +
           joints + R"(}],"meshes":[{"primitives":[{"attributes":)" + attributes + R"(}]}],"buffers":[{"uri":")" +
           buffer_uri + R"(","byteLength":)" + std::to_string(buffer_length) + R"(}],"bufferViews":)" + views +
           R"(,"accessors":)" + accessors + "}";
  }
};

GltfWeights read_made(const Made& made, const std::string& name = "made.gltf") {
  const std::string path = write_scratch(name, made.json());
  return tamrel_host::read_gltf_weights(path, made.json());
}

TEST(GltfWeights, JointsAndCustomAttributesOfAFileMadeHere) {
  const GltfWeights file = read_made(Made());
  ASSERT_EQ(file.vertex_count(), 2u);
  // Vertex 0 gives 0.25 to joint 0 and 0.75 to joint 1. Vertex 1 gives all its weight to joint 1,
  // so Hip has 0 there and counts one mapped vertex.
  EXPECT_EQ(find_map(file, "Hip")->weights, (std::vector<float>{0.25f, 0}));
  EXPECT_EQ(find_map(file, "Hip")->mapped, 1u);
  EXPECT_EQ(find_map(file, "Knee")->weights, (std::vector<float>{0.75f, 1}));
  EXPECT_EQ(find_map(file, "_HEAT")->weights, (std::vector<float>{0.5f, 2}));
}

TEST(GltfWeights, NormalizedWeightsAreDecodedAndSetsSummed) {
  Made made;
  // Weights as normalized unsigned shorts; a second set names the first joint again.
  std::string buffer = bytes_of(std::vector<float>{0, 0, 0, 1, 0, 0});
  buffer += std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8);
  buffer += bytes_of(std::vector<uint16_t>{65535, 0, 0, 0, 65535, 0, 0, 0});
  // As a normalized byte 51 is 51/255 = 0.2, given to vertex 0 alone.
  buffer += bytes_of(std::vector<uint8_t>{51, 0, 0, 0, 0, 0, 0, 0});
  made.buffer_uri = "data:application/octet-stream;base64," + base64(buffer);
  // 24 + 8 + 16 + 8 = 56 bytes now, in place of 72.
  made.buffer_length = buffer.size();
  made.views = R"([{"buffer":0,"byteOffset":0,"byteLength":24},{"buffer":0,"byteOffset":24,"byteLength":8},
      {"buffer":0,"byteOffset":32,"byteLength":16},{"buffer":0,"byteOffset":48,"byteLength":8}])";
  made.accessors = R"([{"bufferView":0,"componentType":5126,"count":2,"type":"VEC3"},
      {"bufferView":1,"componentType":5121,"count":2,"type":"VEC4"},
      {"bufferView":2,"componentType":5123,"normalized":true,"count":2,"type":"VEC4"},
      {"bufferView":3,"componentType":5121,"normalized":true,"count":2,"type":"VEC4"}])";
  // Both joint sets use accessor 1, so the first slot of vertex 0 names Hip in each of them.
  made.attributes = R"({"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2,"JOINTS_1":1,"WEIGHTS_1":3})";
  const GltfWeights file = read_made(made);
  // 65535/65535 from the first set and 0.2 from the second make 1.2: the sum is neither clamped
  // nor scaled back to 1.
  EXPECT_EQ(find_map(file, "Hip")->weights, (std::vector<float>{1.2f, 0}));
  EXPECT_EQ(find_map(file, "Knee")->weights, (std::vector<float>{0, 1}));
}

TEST(GltfWeights, DamagedFilesAreRefusedWithTheAccessorAndTheByte) {
  struct Damaged {
    const char* what;
    Made made;
    const char* error;
  };
  std::vector<Damaged> cases;
  // Each case changes its own fresh Made, so no damage carries over to the next. The parameter is
  // auto because every lambda has a type of its own.
  const auto add = [&](const char* what, auto change, const char* error) {
    Made made;
    change(made);
    cases.push_back({what, made, error});
  };
  // The first match of find is the count of accessor 0. Three elements of 12 bytes need 36, and
  // the view has 24.
  add(
      "an accessor past its view",
      [](Made& m) { m.accessors.replace(m.accessors.find("\"count\":2"), 9, "\"count\":3"); },
      "accessor 0 (POSITION of mesh 0, primitive 0): its 3 elements of 12 bytes from byte 0 (stride 12) run past the "
      "24 bytes of buffer view 0 (at byte 0 of buffer 0)");
  // The view keeps its 8 bytes but starts at 68, so it would end at 76 in a buffer of 72.
  add(
      "a view past its buffer",
      [](Made& m) {
        m.views.replace(m.views.find("\"byteOffset\":64,\"byteLength\":8"), 30, "\"byteOffset\":68,\"byteLength\":8");
      },
      "accessor 3 (_HEAT of mesh 0, primitive 0): buffer view 3 (8 bytes at byte 68) runs past the 72 bytes of buffer "
      "0");
  add(
      "a stride below an element",
      [](Made& m) { m.views.replace(m.views.find("\"byteLength\":24}"), 16, "\"byteLength\":24,\"byteStride\":8}"); },
      "buffer view 0's stride of 8 bytes is less than an element's 12");
  // With one joint left, only index 0 is valid, yet vertex 0 still names joint 1 in its second
  // slot.
  add(
      "a joint beyond the skin", [](Made& m) { m.joints = "[1]"; }, "vertex 0 names joint 1, beyond the skin's 1");
  // Here rfind picks the last accessor, that of _HEAT, while POSITION still sets two vertices.
  add(
      "attributes of other counts",
      [](Made& m) { m.accessors.replace(m.accessors.rfind("\"count\":2"), 9, "\"count\":1"); },
      "accessor 3 (_HEAT of mesh 0, primitive 0): 1 elements for the primitive's 2 vertices");
  add(
      "joints without weights", [](Made& m) { m.attributes = R"({"POSITION":0,"JOINTS_0":1})"; },
      "JOINTS_0 of mesh 0, primitive 0 has no WEIGHTS_0");
  add(
      "a missing accessor", [](Made& m) { m.attributes = R"({"POSITION":0,"_HEAT":9})"; },
      "_HEAT of mesh 0, primitive 0: accessor 9 does not exist");
  // The search text fits only the weights, the one accessor that is both float and VEC4. Just the
  // four digits of the type are replaced, and no "normalized" is added.
  add(
      "weights as plain integers",
      [](Made& m) { m.accessors.replace(m.accessors.find("5126,\"count\":2,\"type\":\"VEC4\""), 4, "5121"); },
      "not four floats or normalized unsigned bytes or shorts");
  add(
      "a buffer outside the folder", [](Made& m) { m.buffer_uri = "../outside.bin"; }, "not in the glTF's folder");
  // The lone brace spoils the whole document. Only the file name is expected, which leaves the
  // wording of the parse error open.
  add(
      "no JSON", [](Made& m) { m.attributes = "{"; }, "made.gltf: ");
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      read_made(c.made);
      ADD_FAILURE() << "read without an error";
    } catch (const InputError& e) {
      // The expected text may stand anywhere in the message, so a case can give just the part that
      // matters.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// ---- onto another mesh --------------------------------------------------------------------------

std::vector<double> grid_points(int width, int height) {
  std::vector<double> points;
  for (int y = 0; y < height; ++y) {
    // Points run row by row with x fastest, three doubles each. Steps of 0.5 are exact in binary,
    // so equal positions compare equal.
    for (int x = 0; x < width; ++x) points.insert(points.end(), {x * 0.5, y * 0.5, 0.0});
  }
  return points;
}

TEST(WeightOnto, ShuffledAndSplitSourcesGiveTheSameWeights) {
  const std::vector<double> target = grid_points(7, 5);
  const size_t count = target.size() / 3;
  std::vector<float> weights(count);
  // Every point gets a weight of its own, so a mix-up between two points cannot go unseen.
  for (size_t i = 0; i < count; ++i) weights[i] = static_cast<float>(i) / 7.0f;
  const tamrel_host::OntoResult plain = tamrel_host::map_onto(target, weights, target, {});
  EXPECT_EQ(plain.weights, weights);
  EXPECT_EQ(plain.exact, count);
  EXPECT_EQ(plain.single, count);

  // Every vertex twice or three times (a seam), in a shuffled order.
  std::vector<size_t> order;
  for (size_t i = 0; i < count; ++i) order.insert(order.end(), i % 3 == 0 ? 3 : 2, i);
  // The seed is fixed so that runs repeat, but the results below must hold for any order.
  std::shuffle(order.begin(), order.end(), std::mt19937(30));
  std::vector<double> split;
  std::vector<float> split_weights;
  for (const size_t i : order) {
    split.insert(split.end(), {target[3 * i], target[3 * i + 1], target[3 * i + 2]});
    split_weights.push_back(weights[i]);
  }
  const tamrel_host::OntoResult merged = tamrel_host::map_onto(split, split_weights, target, {});
  EXPECT_EQ(merged.weights, weights);
  // All copies of a point carry the same weight, so each of the 35 points is merged from several
  // sources without a conflict.
  EXPECT_EQ(merged.agreeing, count);
  EXPECT_EQ(merged.disagreeing, 0u);
}

TEST(WeightOnto, EveryPointIsAccountedFor) {
  const std::vector<double> target = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  // Point 0 twice, disagreeing; point 1 a little off; point 2 once; point 3 nowhere near.
  const std::vector<double> source = {0, 0, 0, 0, 0, 0, 1 + 1e-7, 0, 0, 2, 0, 0};
  const std::vector<float> weights = {0.25f, 0.75f, 0.5f, 1};
  struct Case {
    const char* what;
    tamrel_host::OntoOptions options;
    std::vector<float> expected;
  };
  tamrel_host::OntoOptions mean, max, tight;
  mean.merge = tamrel_host::CopyMerge::Mean;
  max.merge = tamrel_host::CopyMerge::Max;
  max.missing = -1.0f;
  tight.tolerance = 1e-9;
  const Case cases[] = {
      {"mean", mean, {0.5f, 0.5f, 1, 0}},
      {"max, missing -1", max, {0.75f, 0.5f, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tamrel_host::OntoResult r = tamrel_host::map_onto(source, weights, target, c.options);
    EXPECT_EQ(r.weights, c.expected);
    // Two tallies each cover the four points: exact 2, near 1 and unmatched 1 by distance; single
    // 2, disagreeing 1 and unmatched 1 by number of sources.
    EXPECT_EQ(r.exact, 2u);
    EXPECT_EQ(r.near, 1u);
    EXPECT_EQ(r.single, 2u);
    EXPECT_EQ(r.disagreeing, 1u);
    // 0.75 - 0.25, the gap between the two sources at point 0.
    EXPECT_EQ(r.widest_spread, 0.5f);
    EXPECT_EQ(r.widest_point, 0u);
    EXPECT_EQ(r.unmatched, 1u);
    EXPECT_EQ(r.first_unmatched, 3u);
  }
  const tamrel_host::OntoResult r = tamrel_host::map_onto(source, weights, target, tight);
  // The offset of 1e-7 exceeds the tolerance of 1e-9, so point 1 joins point 3 among the unmatched
  // and becomes the first of them.
  EXPECT_EQ(r.near, 0u);
  EXPECT_EQ(r.unmatched, 2u);
  EXPECT_EQ(r.first_unmatched, 1u);
}

}  // namespace
