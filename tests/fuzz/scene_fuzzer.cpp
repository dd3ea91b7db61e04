// The scene loader on arbitrary blocks: a scene file whose "TamrelData" block has keys missing,
// repeated or of the wrong type, texts too long for their fields, and counts that are huge,
// negative or disagree with the weights present. After the load the record must hold its invariants; a save and a
// second load must give back what the first load gave.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/scratch_file.h"

namespace {

using tamrel_fuzz::Choices;
using tamrel_fuzz::require;
using tamrel_host::Handle;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string text_of(Choices& in, size_t longest) {
  const size_t n = in.below(static_cast<uint32_t>(longest + 1));
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(' ' + in.below(95));
  return s;
}

// A count: small, negative, at the 32-bit ends, or too large for any table. Counts between are
// left out: they ask for a host call per point, which a fuzzer run cannot wait for.
int32_t count_of(Choices& in) {
  static const int32_t kSpecial[] = {-1, -3, INT_MIN, INT_MAX, 1 << 29, 0x40000000, -(1 << 29)};
  if (in.below(4) != 0) return static_cast<int32_t>(in.below(12));
  return kSpecial[in.below(sizeof kSpecial / sizeof kSpecial[0])];
}

// One value line under `key`, mostly of the type the plug-in reads it as.
std::string value(Choices& in, const std::string& key, const char* type) {
  const uint32_t t = in.below(8);
  const std::string use = t == 0 ? "string" : t == 1 ? "int" : t == 2 ? "float" : type;
  std::string v;
  if (use == "string") {
    v = quoted(text_of(in, 300));
  } else if (use == "int") {
    v = std::to_string(key == "pcount" ? count_of(in) : static_cast<int32_t>(in.i32()));
  } else {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%.9g %d", static_cast<double>(static_cast<int8_t>(in.byte())) / 50.0,
             static_cast<int>(SAVE_FLOAT_FLAGS));
    v = buffer;
  }
  return use + " " + quoted(key) + " " + v + "\n";
}

std::string scene_from(Choices& in, size_t* points) {
  *points = in.below(10);
  std::string scene = "tamrel-host scene 2\nobject \"Grid\" effect\npoints " + std::to_string(*points) + "\n";
  for (size_t i = 0; i < *points; ++i) scene += std::to_string(i) + " 0 0\n";
  scene += "polygons 0\n";
  const uint32_t blocks = in.below(4) == 0 ? 0 : 1 + in.below(2);
  for (uint32_t b = 0; b < blocks; ++b) {
    const std::string name = in.below(8) == 0 ? "Other" : "TamrelData";
    std::vector<std::string> values;
    static const char* const kKeys[][2] = {
        {"weight_name", "string"}, {"pcount", "int"}, {"filename", "string"}, {"filetype", "int"}};
    for (const auto& key : kKeys) {
      const uint32_t how = in.below(8);  // 0 missing, 1 twice, else once
      for (uint32_t k = how == 0 ? 0 : how == 1 ? 2 : 1; k > 0; --k) values.push_back(value(in, key[0], key[1]));
    }
    const uint32_t weights = in.below(14);
    if (in.below(3) == 0) {
      // The weights as a run, as the host writes them: its first key, count and values vary.
      const uint32_t first = in.below(4) == 0 ? in.below(3) : 1;
      const uint32_t run = in.below(4) == 0 ? weights + in.below(3) : weights;
      std::string lines;
      for (uint32_t k = 0; k < weights; ++k) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%.9g\n", static_cast<double>(static_cast<int8_t>(in.byte())) / 50.0);
        lines += buffer;
      }
      values.push_back("floats \"v\" " + std::to_string(first) + " " + std::to_string(run) + " " +
                       std::to_string(SAVE_FLOAT_FLAGS) + "\n" + lines);
      scene += "block " + quoted(name) + " " + std::to_string(values.size() - 1 + run) + "\n";
      for (const std::string& line : values) scene += line;
      continue;
    }
    for (uint32_t k = 0; k < weights; ++k) {
      // Mostly v1, v2, ... in order; sometimes a gap, a key out of range or of another form.
      const uint32_t form = in.below(10);
      const std::string key = form == 0   ? "v" + std::to_string(in.i32())
                              : form == 1 ? "v0" + std::to_string(k + 1)
                                          : "v" + std::to_string(k + 1 + (form == 2 ? in.below(3) : 0));
      values.push_back(value(in, key, "float"));
    }
    scene += "block " + quoted(name) + " " + std::to_string(values.size()) + "\n";
    for (const std::string& line : values) scene += line;
  }
  return scene + "end\n";
}

// Host failures that come from the scene file itself (a value stored with another type than the
// plug-in reads it with) are the file's; any other is the plug-in's.
void check_load(const tamrel_fuzz::World& w, const char* step) {
  for (const tamrel_host::Failure& failure : w.host.failure_records()) {
    require(failure.kind == tamrel_host::FailureKind::WrongValueType,
            std::string("host strictness failure after ") + step + ": " + failure.text);
  }
}

void check_record(const tamrel_fuzz::World& w, Handle object, const char* step) {
  const WeightState* s = w.state(object);
  if (s == nullptr) return;
  require(memchr(s->weight_name, '\0', sizeof s->weight_name) != nullptr, std::string("weight_name open ") + step);
  require(memchr(s->filename, '\0', sizeof s->filename) != nullptr, std::string("filename open ") + step);
  require(s->editing == 0 && s->mesh_object == nullptr && s->e_armature == nullptr, std::string("edit fields ") + step);
  require(s->radius == 0.5 && s->falloff == 0.5 && s->brush_mode == 0, std::string("brush ") + step);
  require(s->w_table == nullptr || s->pcount != 0, std::string("a table without a count ") + step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices in(data, size);
  const std::string path = scratch_path("fuzz.scene");
  const std::string again = scratch_path("fuzz-again.scene");
  size_t points = 0;
  require(write_file(path, scene_from(in, &points)), "cannot write " + path);

  std::vector<float> first;
  uint32_t first_count = 0;
  {
    tamrel_fuzz::World w;
    std::string error;
    if (!w.host.load_scene(path, &error)) return 0;  // not a scene: the host says so
    check_load(w, "load");
    Handle object = w.host.find_object("Grid");
    if (object == nullptr) return 0;
    check_record(w, object, "after load");
    if (const WeightState* s = w.state(object)) {
      first_count = s->pcount;
      if (s->w_table != nullptr) first.assign(s->w_table, s->w_table + s->pcount);
    }
    // The user goes on: a display update, a panel, a save of what was loaded.
    w.host.send_effect(nullptr, object, MSG_UPDATE, UPDATE_DISPLAY);
    w.host.open_panel(object);
    check_load(w, "panel");
    require(w.host.save_scene(again, &error), "save after load: " + error);
    check_load(w, "save");
    w.host.remove_effect(object);
  }
  {
    tamrel_fuzz::World w;
    std::string error;
    require(w.host.load_scene(again, &error), "load of a saved scene: " + error);
    for (const std::string& failure : w.host.failures())
      require(false, "host strictness failure on reload: " + failure);
    Handle object = w.host.find_object("Grid");
    require(object != nullptr, "object lost on reload");
    check_record(w, object, "after reload");
    if (const WeightState* s = w.state(object)) {
      require(s->pcount == first_count, "count changed on reload");
      if (!first.empty()) {
        require(s->w_table != nullptr, "table lost on reload");
        require(memcmp(s->w_table, first.data(), first.size() * sizeof(float)) == 0, "weights changed on reload");
      }
    }
    w.host.remove_effect(object);
  }
  remove(path.c_str());
  remove(again.c_str());
  return 0;
}
