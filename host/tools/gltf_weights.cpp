/*
 * Loads a glTF file with tinygltf and turns each joint's skin weights and each one-value custom
 * attribute into a weight map, over a single numbering of the file's vertices. read_gltf_weights
 * parses the bytes, with callbacks that refuse buffer paths outside the glTF's folder, then hands
 * the model to GltfReader. The reader checks the skins first, then walks the primitives, appending
 * positions and gathering influences and attribute values, and builds the maps last, when the
 * vertex count is final. gltf_weight_source then picks one map by name.
 */
#include "gltf_weights.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

#include "tamrel_host/regular_file.h"
#include "tamrel_host/text.h"

namespace tamrel_host {

namespace {

// ---- files the glTF names ------------------------------------------------------------------------

bool no_image(tinygltf::Image* /*image*/, const int /*index*/, std::string* /*error*/, std::string* /*warning*/,
              int /*width*/, int /*height*/, const unsigned char* /*bytes*/, int /*size*/, void* /*user*/) {
  // Reports success without decoding anything: the weights need no pixels, and a false here would
  // make the whole load fail.
  return true;
}

// A buffer's file must lie in the glTF's own folder: a URI is no way to read any other file.
struct Folder {
  std::string base;  // with no separator at its end
};

// Gives the reason for refusing the path, or an empty string when it is accepted. The separator is
// part of the compared prefix: with the folder "/a/b", "/a/b/c.bin" passes and "/a/bc/c.bin" does
// not.
std::string file_in_folder_problem(const Folder& folder, const std::string& joined) {
  if (joined.compare(0, folder.base.size() + 1, folder.base + "/") != 0) return "it is not in the glTF's folder";
  const std::string relative = joined.substr(folder.base.size() + 1);
  // What follows the folder must itself be relative: "/a/b//etc/x" leaves "/etc/x" and is refused.
  // The colon rules out a Windows drive name.
  if (relative.empty() || relative[0] == '/' || relative[0] == '\\' || relative.find(':') != std::string::npos)
    return "it is not in the glTF's folder";
  for (const std::filesystem::path& part : std::filesystem::path(relative)) {
    // Compared part by part, so "x/../y.bin" is refused while a file merely named "a..b.bin" is
    // not.
    if (part == "..") return "it is not in the glTF's folder";
  }
  return {};
}

// A file outside the folder "exists", so that reading it fails with the reason.
bool buffer_file_exists(const std::string& path, void* user) {
  return !file_in_folder_problem(*static_cast<Folder*>(user), path).empty() || regular_file_problem(path).empty();
}

// Gives the path back unexpanded, so that the path checked against the folder is the very one that
// is read.
std::string buffer_file_path(const std::string& path, void* /*user*/) { return path; }

bool read_buffer_file(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
  if (const std::string why = file_in_folder_problem(*static_cast<Folder*>(user), path); !why.empty()) {
    if (error) *error += "cannot read the buffer file " + path + ": " + why + "\n";
    return false;
  }
  try {
    const std::string bytes = read_input_file(path);
    out->assign(bytes.begin(), bytes.end());
    return true;
  } catch (const InputError& e) {
    // The exception becomes error text and a false result, which is how tinygltf expects a
    // callback to fail; read_gltf_weights throws the text again as an InputError.
    if (error) *error += std::string(e.what()) + "\n";
    return false;
  }
}

bool write_no_file(std::string* error, const std::string& /*path*/, const std::vector<unsigned char>& /*bytes*/,
                   void* /*user*/) {
  // tinygltf's set of file callbacks includes a writer; this one fails with a reason, so that
  // loading can never leave a file behind.
  if (error) *error += "the weight tools write no glTF files\n";
  return false;
}

// ---- accessors -----------------------------------------------------------------------------------

// An accessor whose elements were checked to lie within its buffer view and buffer.
struct Elements {
  // The first byte of element 0, inside a buffer of the model: the model must outlive this and
  // keep its buffers unchanged.
  const unsigned char* data = nullptr;
  // Bytes from the start of one element to the start of the next; more than an element's size when
  // the view interleaves several attributes.
  size_t stride = 0;
  size_t count = 0;
  int component_type = 0;
  int components = 0;
  bool normalized = false;
  size_t component_size = 0;

  // Component k of element i, as a glTF reader decodes it: normalized integers to -1..1 or 0..1.
  double value(size_t i, int k) const {
    // For four unsigned shorts packed with a stride of 8, component 2 of element 3 is at byte 3 *
    // 8 + 2 * 2 = 28. Neither index is checked here: the caller keeps i below count and k below
    // components.
    const unsigned char* p = data + i * stride + static_cast<size_t>(k) * component_size;
    switch (component_type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f = 0;
        // Copied rather than read through a cast pointer, since the offsets taken from the file
        // need not be aligned for the type.
        std::memcpy(&f, p, sizeof f);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? p[0] / 255.0 : p[0];
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto b = static_cast<int8_t>(p[0]);
        // The signed range has one more value below zero than above: -128 / 127 is about -1.008,
        // so it is held at -1.
        return normalized ? std::max(b / 127.0, -1.0) : b;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t s = 0;
        std::memcpy(&s, p, sizeof s);
        return normalized ? s / 65535.0 : s;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t s = 0;
        std::memcpy(&s, p, sizeof s);
        return normalized ? std::max(s / 32767.0, -1.0) : s;
      }
      default: {  // UNSIGNED_INT
        uint32_t u = 0;
        std::memcpy(&u, p, sizeof u);
        return u;
      }
    }
  }
};

// Serves for one read() call: the influences and attribute values gathered on the way stay in the
// members, and the attribute values are moved out at the end. It keeps references to the path and
// the model, so both must outlive it.
class GltfReader {
 public:
  GltfReader(const std::string& path, const tinygltf::Model& model) : path_(path), model_(model) {}

  GltfWeights read() {
    GltfWeights file;
    file.path = path_;
    for (const tinygltf::Skin& skin : model_.skins) {
      for (const int node : skin.joints) {
        // Checked before anything else because influences() copies these node numbers and
        // finish_maps() indexes by them without a further check.
        if (node < 0 || static_cast<size_t>(node) >= model_.nodes.size())
          throw InputError(path_ + ": skin \"" + escaped(skin.name) + "\" names node " + std::to_string(node) +
                           ", which the file does not have");
      }
      file.skins.push_back({skin.name, skin.joints});
    }
    // A mesh's skin: that of the first node that gives the mesh one.
    std::vector<int> mesh_skin(model_.meshes.size(), -1);
    for (const tinygltf::Node& node : model_.nodes) {
      // A node with a mesh or skin number out of range is passed over, not refused. The last test
      // lets the first node win: if nodes 2 and 6 both place mesh 0, with skins 1 and 0, the mesh
      // keeps skin 1.
      if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < mesh_skin.size() && node.skin >= 0 &&
          static_cast<size_t>(node.skin) < model_.skins.size() && mesh_skin[static_cast<size_t>(node.mesh)] < 0)
        mesh_skin[static_cast<size_t>(node.mesh)] = node.skin;
    }
    file.meshes = model_.meshes.size();
    for (size_t m = 0; m < model_.meshes.size(); ++m) {
      const tinygltf::Mesh& mesh = model_.meshes[m];
      for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        ++file.primitives;
        primitive(file, mesh.primitives[p], m, p, mesh_skin[m]);
      }
    }
    // Must come after the last primitive: the maps are sized by the final number of vertices.
    finish_maps(file);
    return file;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw InputError(path_ + ": " + what); }

  // The accessor `index` of `what`, checked: its elements lie within its buffer view, and that
  // within its buffer. Nothing is read from it before.
  Elements elements(int index, const std::string& what) const {
    if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size())
      fail(what + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& a = model_.accessors[static_cast<size_t>(index)];
    const std::string name = "accessor " + std::to_string(index) + " (" + what + ")";
    // A sparse accessor replaces some values from a second table, so reading its buffer view alone
    // would give wrong numbers.
    if (a.sparse.isSparse) fail(name + ": a sparse accessor, which the weight tools do not read");
    Elements e;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    e.components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (size <= 0 || e.components <= 0) fail(name + ": an unknown component or element type");
    e.component_size = static_cast<size_t>(size);
    e.component_type = a.componentType;
    e.normalized = a.normalized;
    e.count = a.count;
    const size_t element = e.component_size * static_cast<size_t>(e.components);
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model_.bufferViews.size())
      fail(name + ": no buffer view holds its values");
    const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(a.bufferView)];
    const std::string view_name = "buffer view " + std::to_string(a.bufferView);
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model_.buffers.size())
      fail(name + ": " + view_name + " names buffer " + std::to_string(view.buffer) + ", which does not exist");
    const size_t buffer_size = model_.buffers[static_cast<size_t>(view.buffer)].data.size();
    // The offset is tested first so that the subtraction cannot wrap below zero; adding offset and
    // length instead could overflow with large values from the file.
    if (view.byteOffset > buffer_size || view.byteLength > buffer_size - view.byteOffset)
      fail(name + ": " + view_name + " (" + std::to_string(view.byteLength) + " bytes at byte " +
           std::to_string(view.byteOffset) + ") runs past the " + std::to_string(buffer_size) + " bytes of buffer " +
           std::to_string(view.buffer));
    // A stride of 0 means that the elements are packed without gaps, so the step is one element.
    e.stride = view.byteStride != 0 ? view.byteStride : element;
    if (e.stride < element)
      fail(name + ": " + view_name + "'s stride of " + std::to_string(e.stride) + " bytes is less than an element's " +
           std::to_string(element));
    // Take a view of 100 bytes, an offset of 4, and a stride and element of 12: 96 bytes are left.
    // Eight elements need 7 * 12 + 12 = 96 and fit. Nine pass the division (8 <= 96 / 12) but need
    // 108, so the last test is needed too. The division keeps the product from overflowing, and
    // the offset test keeps the subtractions from wrapping.
    if (e.count > 0) {
      // The last element's end, counted so that nothing overflows: first the elements a view of
      // this length could hold at all.
      const bool fits = a.byteOffset <= view.byteLength &&
                        (e.count - 1) <= (view.byteLength - a.byteOffset) / e.stride &&
                        (e.count - 1) * e.stride + element <= view.byteLength - a.byteOffset;
      if (!fits)
        fail(name + ": its " + std::to_string(e.count) + " elements of " + std::to_string(element) +
             " bytes from byte " + std::to_string(a.byteOffset) + " (stride " + std::to_string(e.stride) +
             ") run past the " + std::to_string(view.byteLength) + " bytes of " + view_name + " (at byte " +
             std::to_string(view.byteOffset) + " of buffer " + std::to_string(view.buffer) + ")");
    }
    e.data = model_.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + a.byteOffset;
    return e;
  }

  void primitive(GltfWeights& file, const tinygltf::Primitive& primitive, size_t m, size_t p, int skin) {
    const std::string where = "mesh " + std::to_string(m) + ", primitive " + std::to_string(p);
    const auto position = primitive.attributes.find("POSITION");
    // Skipped whole, attributes included: it adds no vertices, so the numbering of the following
    // primitives stays in step with the positions.
    if (position == primitive.attributes.end()) {
      file.warnings.push_back(where + " has no POSITION: its vertices are not read");
      return;
    }
    const Elements positions = elements(position->second, "POSITION of " + where);
    if (positions.component_type != TINYGLTF_COMPONENT_TYPE_FLOAT || positions.components != 3)
      fail("accessor " + std::to_string(position->second) + " (POSITION of " + where + "): not three floats");
    // Taken before the positions are appended: this primitive's vertex i is vertex first + i of
    // the file. With 100 vertices already read, its vertex 3 is 103.
    const size_t first = file.vertex_count();
    const size_t count = positions.count;
    file.positions.reserve(file.positions.size() + 3 * count);
    for (size_t i = 0; i < count; ++i) {
      for (int k = 0; k < 3; ++k) {
        const double value = positions.value(i, k);
        if (!std::isfinite(value))
          fail("accessor " + std::to_string(position->second) + " (POSITION of " + where + "): vertex " +
               std::to_string(i) + " is not finite");
        file.positions.push_back(value);
      }
    }
    for (const auto& [attribute, accessor] : primitive.attributes) {
      std::string what = attribute;
      what += " of ";
      what += where;
      if (attribute.compare(0, 7, "JOINTS_") == 0) {
        // A set's two halves are matched by the text after the underscore, so JOINTS_1 goes with
        // WEIGHTS_1. WEIGHTS without JOINTS are not looked at.
        const auto weights = primitive.attributes.find("WEIGHTS_" + attribute.substr(7));
        if (weights == primitive.attributes.end()) fail(what + " has no WEIGHTS_" + attribute.substr(7));
        // Without a skin the joint numbers have no nodes to stand for. The set is skipped before
        // its accessors are checked, so damage in them goes unreported.
        if (skin < 0) {
          std::string warning = where;
          warning += " has " + attribute + " but no node gives its mesh a skin: not read";
          file.warnings.push_back(warning);
          continue;
        }
        influences(first, count, elements(accessor, what), accessor, what,
                   elements(weights->second, weights->first + " of " + where), weights->second,
                   weights->first + " of " + where, skin);
      } else if (!attribute.empty() && attribute[0] == '_') {
        custom(file, first, count, attribute, elements(accessor, what), accessor, what);
      }
    }
  }

  void same_count(const Elements& e, size_t count, int accessor, const std::string& what) const {
    if (e.count != count)
      fail("accessor " + std::to_string(accessor) + " (" + what + "): " + std::to_string(e.count) +
           " elements for the primitive's " + std::to_string(count) + " vertices");
  }

  void influences(size_t first, size_t count, const Elements& joints, int joints_at, const std::string& joints_what,
                  const Elements& weights, int weights_at, const std::string& weights_what, int skin) {
    // Both counts must equal that of the positions, because the loop below reads the two accessors
    // with the same vertex index.
    same_count(joints, count, joints_at, joints_what);
    same_count(weights, count, weights_at, weights_what);
    if (joints.components != 4 || (joints.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                   joints.component_type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
      fail("accessor " + std::to_string(joints_at) + " (" + joints_what + "): not four unsigned bytes or shorts");
    const bool float_weights = weights.component_type == TINYGLTF_COMPONENT_TYPE_FLOAT;
    // Integer weights must be marked normalized: value() then gives 0 to 1, and a byte of 51 is
    // 0.2. Unmarked, it would give 51 itself.
    const bool normalized_weights =
        weights.normalized && (weights.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                               weights.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if (weights.components != 4 || (!float_weights && !normalized_weights))
      fail("accessor " + std::to_string(weights_at) + " (" + weights_what +
           "): not four floats or normalized unsigned bytes or shorts");
    const std::vector<int>& nodes = model_.skins[static_cast<size_t>(skin)].joints;
    for (size_t i = 0; i < count; ++i) {
      for (int k = 0; k < 4; ++k) {
        const double weight = weights.value(i, k);
        if (!std::isfinite(weight))
          fail("accessor " + std::to_string(weights_at) + " (" + weights_what + "): vertex " + std::to_string(i) +
               " has a weight that is not finite");
        // Passed over before the joint is looked at, so an unused slot may hold any joint number;
        // it also leaves the vertex unmapped if no other slot names the joint.
        if (weight == 0) continue;
        const auto joint = static_cast<size_t>(joints.value(i, k));
        if (joint >= nodes.size())
          fail("accessor " + std::to_string(joints_at) + " (" + joints_what + "): vertex " + std::to_string(i) +
               " names joint " + std::to_string(joint) + ", beyond the skin's " + std::to_string(nodes.size()));
        // The file's joint number is a place in the skin's list, not a node: with the joints {5,
        // 9}, joint 1 is node 9. Storing the node lets skins that share a bone add to one map.
        influences_.push_back({first + i, nodes[joint], static_cast<float>(weight)});
      }
    }
  }

  void custom(GltfWeights& file, size_t first, size_t count, const std::string& name, const Elements& values,
              int accessor, const std::string& what) {
    same_count(values, count, accessor, what);
    // Only a single number a vertex can be a weight, so a color or a vector gives a warning and
    // leaves the rest of the file readable.
    if (values.components != 1) {
      file.warnings.push_back(what + " has " + std::to_string(values.components) + " values a vertex: no weight map");
      return;
    }
    // Both entries are made under the same name, and are kept the same length, since finish_maps()
    // looks up the flags by the name of the weights.
    std::vector<float>& weights = attributes_[name];
    std::vector<bool>& given = given_[name];
    for (size_t i = 0; i < count; ++i) {
      const double value = values.value(i, 0);
      if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        fail("accessor " + std::to_string(accessor) + " (" + what + "): vertex " + std::to_string(i) +
             " has a value a float cannot hold");
      // The arrays grow to this primitive's end on its first vertex. With first 100 and count 50
      // they become 150 long, and vertices of earlier primitives without the attribute hold 0 and
      // count as not given.
      if (weights.size() < first + count) {
        weights.resize(first + count, 0.0f);
        given.resize(first + count, false);
      }
      weights[first + i] = static_cast<float>(value);
      given[first + i] = true;
    }
  }

  void finish_maps(GltfWeights& file) {
    const size_t vertices = file.vertex_count();
    // Each joint's weight of a vertex is the sum over the sets that name it.
    std::sort(influences_.begin(), influences_.end(), [](const Influence& a, const Influence& b) {
      return std::tie(a.node, a.vertex) < std::tie(b.node, b.vertex);
    });
    // Flags by node, so a node that several skins name still gets one map, and the maps come out
    // in node order.
    std::vector<bool> is_joint(model_.nodes.size(), false);
    for (const GltfSkin& skin : file.skins) {
      for (const int node : skin.joints) is_joint[static_cast<size_t>(node)] = true;
    }
    size_t at = 0;
    // One pass over the sorted influences serves all joints: `at` only moves forward. This relies
    // on every influence's node being a joint of some skin; one that was not would stop `at` there
    // and leave the later maps empty.
    for (size_t node = 0; node < model_.nodes.size(); ++node) {
      if (!is_joint[node]) continue;
      GltfMap map;
      map.joint = true;
      map.node = static_cast<int>(node);
      map.name = model_.nodes[node].name.empty() ? "node " + std::to_string(node) : model_.nodes[node].name;
      map.weights.assign(vertices, 0.0f);
      std::vector<bool> given(vertices, false);
      for (; at < influences_.size() && influences_[at].node == static_cast<int>(node); ++at) {
        // Added, not assigned: if one set gives vertex 7 a weight of 0.25 for this node and
        // another gives 0.5, the map holds 0.75.
        map.weights[influences_[at].vertex] += influences_[at].weight;
        given[influences_[at].vertex] = true;
      }
      // Also run for a joint that no vertex uses: its map is kept, with 0 mapped vertices and a
      // range of 0 to 0.
      set_range(map, given);
      file.maps.push_back(std::move(map));
    }
    for (auto& [name, weights] : attributes_) {
      GltfMap map;
      map.name = name;
      // Fills in the vertices of primitives read after the last one that has the attribute; they
      // hold 0 and, through the flags below, stay unmapped.
      weights.resize(vertices, 0.0f);
      map.weights = std::move(weights);
      std::vector<bool>& given = given_[name];
      given.resize(vertices, false);
      set_range(map, given);
      file.maps.push_back(std::move(map));
    }
  }

  // Counts and measures only the vertices flagged in `given`, because a stored 0 may be a real
  // attribute value or mere filling. `map` must be new, since `mapped` is counted up from what it
  // holds.
  static void set_range(GltfMap& map, const std::vector<bool>& given) {
    bool first = true;
    for (size_t i = 0; i < given.size(); ++i) {
      if (!given[i]) continue;
      ++map.mapped;
      // The first given weight starts the range; otherwise the field's initial 0 would count as a
      // weight, and 0.3 and 0.8 would give a low of 0 instead of 0.3.
      map.low = first ? map.weights[i] : std::min(map.low, map.weights[i]);
      map.high = first ? map.weights[i] : std::max(map.high, map.weights[i]);
      first = false;
    }
  }

  struct Influence {
    size_t vertex;
    int node;
    float weight;
  };

  const std::string& path_;
  const tinygltf::Model& model_;
  std::vector<Influence> influences_;
  std::map<std::string, std::vector<float>> attributes_;
  // Which entries of attributes_ came from the file, since a 0 there does not tell.
  std::map<std::string, std::vector<bool>> given_;
};

}  // namespace

GltfWeights read_gltf_weights(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  // Made absolute so that a bare "a.gltf" still has a folder to compare with. The generic form has
  // '/' as its separator, as file_in_folder_problem expects.
  std::filesystem::path folder = std::filesystem::absolute(path, ignored).parent_path();
  Folder base{folder.generic_string()};
  while (base.base.size() > 1 && base.base.back() == '/') base.base.pop_back();
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(no_image, nullptr);
  // The callbacks get the address of `base`, so it has to live until loading is done.
  loader.SetFsCallbacks({buffer_file_exists, buffer_file_path, read_buffer_file, write_no_file, &base});
  tinygltf::Model model;
  std::string error, warning;
  bool loaded = false;
  try {
    // The binary form begins with these four bytes; anything else, even a file shorter than that,
    // is tried as JSON text.
    if (bytes.compare(0, 4, "glTF") == 0) {
      // The loader takes an unsigned int, so a larger size would be cut down by the cast and only
      // part of the file would be parsed.
      if (bytes.size() > std::numeric_limits<unsigned int>::max()) throw InputError(path + ": the file is too large");
      loaded =
          loader.LoadBinaryFromMemory(&model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<unsigned int>(bytes.size()), base.base);
    } else {
      if (bytes.size() > std::numeric_limits<unsigned int>::max()) throw InputError(path + ": the file is too large");
      loaded = loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                          static_cast<unsigned int>(bytes.size()), base.base);
    }
  } catch (const InputError&) {
    // Passed on as it is; the last handler would wrap the message in a second one.
    throw;
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the file, so it is not reported as a bad glTF.
    throw;
  } catch (const std::exception& e) {
    throw InputError(path + ": not a glTF file the weight tools read: " + e.what());
  }
  if (!loaded) {
    while (!error.empty() && error.back() == '\n') error.pop_back();
    // The loader's text can quote names from the file, so it is escaped before it goes into the
    // message.
    throw InputError(path + ": " + (error.empty() ? std::string("not a glTF file") : escaped(error)));
  }
  return GltfReader(path, model).read();
}

WeightSource gltf_weight_source(const GltfWeights& file, const std::string& map) {
  const GltfMap* found = nullptr;
  std::string names;
  // Goes through all the maps even after a match, both to find a second one of the same name and
  // to collect the names for the message when there is none.
  for (const GltfMap& each : file.maps) {
    names += (names.empty() ? "\"" : ", \"") + escaped(each.name) + "\"";
    if (each.name != map) continue;
    // Nothing but the name tells the caller's choice, so two matches are refused rather than the
    // first one taken.
    if (found != nullptr)
      throw InputError(file.path + ": a joint and an attribute are both named \"" + escaped(map) + "\"");
    found = &each;
  }
  if (found == nullptr)
    throw InputError(file.path + ": no joint or attribute \"" + escaped(map) + "\" (" +
                     (names.empty() ? std::string("it has none") : "its maps: " + names) + ")");
  WeightSource source;
  source.name = found->name;
  source.elements = "vertices";
  source.label =
      std::string(found->joint ? "joint" : "attribute") + " \"" + escaped(found->name) + "\" in " + file.path;
  source.positions = file.positions;
  source.weights = found->weights;
  // With 100 vertices of which the map gives 60 a weight, 40 are unmapped; their entries in the
  // weights are 0 and lie outside the range's count.
  source.unmapped = file.vertex_count() - found->mapped;
  source.low = found->low;
  source.high = found->high;
  return source;
}

}  // namespace tamrel_host
