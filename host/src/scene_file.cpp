/*
 * Turns scene objects into one JSON document and back. Writing builds the whole tree in memory,
 * object by object, and opens the file only when the tree is complete. Reading parses the whole
 * file first, then converts the tree into a local list that reaches the caller only if nothing was
 * refused, so a failed read leaves the caller's list as it was. Both directions must agree on the
 * position of each field in a value's array: key, type word, value, flags. Failures come back as
 * false, with a message when the caller passed a place for one.
 */
#include "scene_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace tamrel_host {

// {"objects": [{"name": ..., "effect": bool, "points": [[x, y, z], ...], "polygons": [[i, ...], ...],
//   "blocks": [{"name": ..., "values": [[key, "string"|"int"|"float", value, flags], ...]}]}]}
using nlohmann::json;

namespace {
const char* type_name(SceneValue::Type type) {
  switch (type) {
    case SceneValue::Type::String:
      return "string";
    case SceneValue::Type::Int:
      return "int";
    case SceneValue::Type::Float:
      return "float";
  }
  // Reached only by a type that is none of the enumerators. The reader has no such word and
  // refuses a file that holds it.
  return "?";
}
}  // namespace

bool write_scene_file(const std::string& path, const std::vector<SceneObjectView>& objects, std::string* error) {
  json out_objects = json::array();
  for (const SceneObjectView& object : objects) {
    json points = json::array();
    for (const Point& p : object.mesh->points) points.push_back(json::array({p.x, p.y, p.z}));
    json polygons = json::array();
    for (const auto& polygon : object.mesh->polygons) polygons.push_back(polygon);
    json blocks = json::array();
    for (const SceneBlock* block : object.blocks) {
      // Values go into an array, not an object keyed by name, so their order and any repeated keys
      // survive a save and a load.
      json values = json::array();
      for (const SceneValue& value : block->values) {
        json entry = json::array({value.key, type_name(value.type)});
        switch (value.type) {
          case SceneValue::Type::String:
            entry.push_back(value.text);
            break;
          case SceneValue::Type::Int:
            entry.push_back(value.int_value);
            break;
          case SceneValue::Type::Float:
            // JSON has no NaN or infinity: those are written as text.
            if (std::isfinite(value.float_value)) {
              // Widening a float to double is exact, so the decimal written narrows back to the
              // same float: 0.1f goes out as 0.10000000149011612 and the reader's cast gives 0.1f
              // again.
              entry.push_back(static_cast<double>(value.float_value));
            } else {
              // NaN has to be tested first: it compares false with 0 and would otherwise be
              // written as "-inf".
              entry.push_back(std::isnan(value.float_value) ? "nan" : value.float_value > 0 ? "inf" : "-inf");
            }
            break;
        }
        // The flags follow for all three types, so they are at index 3 whatever the value is.
        entry.push_back(value.flags);
        values.push_back(std::move(entry));
      }
      blocks.push_back(json{{"name", block->name}, {"values", std::move(values)}});
    }
    out_objects.push_back(json{{"name", *object.name},
                               {"effect", object.effect},
                               {"points", std::move(points)},
                               {"polygons", std::move(polygons)},
                               {"blocks", std::move(blocks)}});
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error) *error = "cannot write scene file " + path;
    return false;
  }
  file << json{{"objects", std::move(out_objects)}}.dump() << '\n';
  if (!file) {
    if (error) *error = "cannot write scene file " + path;
    return false;
  }
  return true;
}

bool read_scene_file(const std::string& path, std::vector<SceneObjectData>* objects, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot open scene file " + path;
    return false;
  }
  // The false turns parse exceptions off: malformed text gives a discarded value, which the next
  // test catches. The null is the unused parser callback.
  const json document = json::parse(file, nullptr, false);
  // The order matters: the const operator[] must not be given a key the object lacks, so contains
  // comes before it.
  if (document.is_discarded() || !document.is_object() || !document.contains("objects") ||
      !document["objects"].is_array()) {
    if (error) *error = "scene file " + path + " is not a scene";
    return false;
  }
  std::vector<SceneObjectData> out;
  // From here on at() and get() throw on a missing field or one of the wrong JSON type, and the
  // handler below turns that into an ordinary failure.
  try {
    for (const json& object : document["objects"]) {
      SceneObjectData data;
      data.name = object.at("name").get<std::string>();
      data.effect = object.at("effect").get<bool>();
      for (const json& p : object.at("points")) {
        data.mesh.points.push_back(Point{p.at(0).get<double>(), p.at(1).get<double>(), p.at(2).get<double>()});
      }
      for (const json& polygon : object.at("polygons")) {
        data.mesh.polygons.push_back(polygon.get<std::vector<int32_t>>());
        // The points have been read by now, so indices can be checked against their number: with 3
        // points 0 to 2 pass, while 3 and -1 are refused. The negative test comes first because
        // the cast would turn -1 into a huge number.
        for (int32_t index : data.mesh.polygons.back()) {
          if (index < 0 || static_cast<size_t>(index) >= data.mesh.points.size()) {
            if (error) *error = "scene file " + path + ": a polygon of " + data.name + " uses a missing point";
            return false;
          }
        }
      }
      // Called once the polygons are complete and their indices are known to be in range.
      data.mesh.rebuild_point_polys();
      for (const json& block : object.at("blocks")) {
        SceneBlock read;
        read.name = block.at("name").get<std::string>();
        for (const json& entry : block.at("values")) {
          SceneValue value;
          value.key = entry.at(0).get<std::string>();
          const std::string type = entry.at(1).get<std::string>();
          if (type == "string") {
            value.type = SceneValue::Type::String;
            value.text = entry.at(2).get<std::string>();
          } else if (type == "int") {
            value.type = SceneValue::Type::Int;
            value.int_value = entry.at(2).get<int32_t>();
          } else if (type == "float") {
            value.type = SceneValue::Type::Float;
            const json& number = entry.at(2);
            // A string here stands for a value JSON has no number for, as the writer puts it.
            if (number.is_string()) {
              const std::string word = number.get<std::string>();
              value.float_value = word == "nan"   ? std::numeric_limits<float>::quiet_NaN()
                                  : word == "inf" ? std::numeric_limits<float>::infinity()
                                                  : -std::numeric_limits<float>::infinity();
            } else {
              value.float_value = static_cast<float>(number.get<double>());
            }
          } else {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
            if (error) *error = "scene file " + path + ": unknown value type " + type;
            return false;
          }
          value.flags = entry.at(3).get<int32_t>();
          read.values.push_back(std::move(value));
        }
        data.blocks.push_back(std::move(read));
      }
      out.push_back(std::move(data));
    }
  } catch (const json::exception& e) {
    if (error) *error = "scene file " + path + ": " + e.what();
    return false;
  }
  *objects = std::move(out);
  return true;
}

}  // namespace tamrel_host
