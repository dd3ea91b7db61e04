// The scene checks: the plug-in's own block damaged field by field, and blocks of seeded random
// bytes, each loaded beside objects whose blocks are intact. The plug-in reads what a scene file
// holds, whatever it holds: a load of a damaged block may lose that block's map, but it must not
// crash, must not ask the host for what is not there, and must leave everything else as it was.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "check.h"
#include "dialog_answerer.h"
#include "example_files.h"
#include "scene_splice.h"
#include "session_driver.h"
#include "system_path.h"

namespace tamrel_validate {

namespace {

using tamrel_host::Handle;
using tamrel_host::Host;
using tamrel_host::SceneBlock;
using tamrel_host::SceneValue;

const char kBlock[] = "TamrelData";
// The scene of every case: the object whose block is damaged, one whose block stays intact and
// one without the effect.
const char kDamaged[] = "Damaged";
const char kKept[] = "Kept";
const char kPlain[] = "Plain";
// The most weights a loaded map may have for edit mode to be tried on it.
constexpr size_t kEditLimit = size_t{1} << 15;
constexpr size_t kRandomBytes = size_t{1} << 20;
constexpr int kRandomBlocks = 3;

// How the damaged object got the map it saved: made empty, or read from a table.
const char* const kSeeds[] = {"created", "imported"};

std::string seed_path(const Settings& settings, const std::string& seed) {
  return system_path(std::filesystem::path(settings.out_dir) / "scene-seeds" / (seed + ".scene"));
}

// A table of 12 weights for the damaged object's 12 points, each its own.
std::string damaged_table() {
  std::string text = "Damaged weights\n12\n";
  for (int i = 0; i < 12; ++i) text += std::to_string(i / 11.0) + "\n";
  return text;
}

// Operates the control with this label when the panel has it; false when it has none.
bool press_if_there(CaseRun& run, Host& h, const std::string& label) {
  if (h.control(label) == nullptr) {
    run.note("the panel has no control \"" + label + "\"");
    return false;
  }
  h.press(label);
  return true;
}

// Loads the table at `path` into the map of the panel's object through this build's dialog.
void import_table(CaseRun& run, Host& h, const std::string& path) {
  if (h.control("Load from ASCII") == nullptr) {
    run.note("the panel has no control \"Load from ASCII\"");
    return;
  }
  std::unique_ptr<tamrel_host::DialogAnswerer> answerer = tamrel_host::make_dialog_answerer(h, false);
  const std::string why = answerer->queue(path, nullptr);
  if (!run.expect(why.empty(), "the dialog cannot be answered with " + path + ": " + why)) return;
  answerer->operate([&] { return h.press("Load from ASCII"); });
}

// The scene a seed's cases start from, saved by the plug-in: Damaged with its map made as the
// seed says, Kept with grid.wt loaded, Plain without the effect.
void make_seed(CaseRun& run, const std::string& seed, const std::string& path) {
  const std::string dir = examples_dir(run);
  const std::string table = dir + "/damaged.wt";
  std::ofstream(table, std::ios::binary) << damaged_table();
  CaseHost host = initialised_host(run);
  if (!host) return;
  Host& h = *host;
  const Handle damaged = h.add_grid_object(kDamaged, 4, 3, 0.5);
  h.add_effect(damaged);
  if (seed == "created") {
    if (h.control("Obj") != nullptr) h.choose_object("Obj", damaged);
    press_if_there(run, h, "Create weightmap");
  } else {
    import_table(run, h, table);
  }
  const Handle kept = h.add_grid_object(kKept, 5, 4, 0.5);
  h.add_effect(kept);
  import_table(run, h, dir + "/grid.wt");
  h.add_grid_object(kPlain, 2, 2, 0.5);
  std::string error;
  run.expect(h.save_scene(path, &error), "cannot save the scene " + path + ": " + error);
  run.expect_no_failures(h, "making the " + seed + " scene");
}

// The block named kBlock among an object's blocks, or none.
std::optional<SceneBlock> block_of(const std::map<Handle, std::vector<SceneBlock>>& blocks, Handle object) {
  const auto found = blocks.find(object);
  if (found == blocks.end()) return std::nullopt;
  for (const SceneBlock& block : found->second) {
    if (block.name == kBlock) return block;
  }
  return std::nullopt;
}

bool same_value(const SceneValue& a, const SceneValue& b) {
  if (a.type != b.type || a.key != b.key || a.flags != b.flags) return false;
  switch (a.type) {
    case SceneValue::Type::String:
      return a.text == b.text;
    case SceneValue::Type::Int:
      return a.int_value == b.int_value;
    case SceneValue::Type::Float:
      if (std::isnan(a.float_value) || std::isnan(b.float_value))
        return std::isnan(a.float_value) && std::isnan(b.float_value);
      return a.float_value == b.float_value && std::signbit(a.float_value) == std::signbit(b.float_value);
  }
  return false;
}

bool same_block(const SceneBlock& a, const SceneBlock& b) {
  if (a.name != b.name || a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!same_value(a.values[i], b.values[i])) return false;
  }
  return true;
}

// ---- what a case loads ------------------------------------------------------------------------

SceneValue string_value(const std::string& key, std::string text) {
  SceneValue v;
  v.type = SceneValue::Type::String;
  v.key = key;
  v.text = std::move(text);
  return v;
}
SceneValue int_value(const std::string& key, int32_t number) {
  SceneValue v;
  v.type = SceneValue::Type::Int;
  v.key = key;
  v.int_value = number;
  return v;
}
SceneValue float_value(const std::string& key, float number, int32_t flags) {
  SceneValue v;
  v.type = SceneValue::Type::Float;
  v.key = key;
  v.float_value = number;
  v.flags = flags;
  return v;
}

struct Damage {
  std::string name;
  std::optional<SceneBlock> block;  // none: the scene holds no block for the object
};

// Every damage of a saved block: the block left out or cut after every value (a text also in
// its middle), each value given the wrong kind (a text where a number is read, a number where
// a text is, negative, huge and non-finite numbers, long and binary texts), and a count beyond
// the weights the block holds.
std::vector<Damage> damages(const SceneBlock& saved) {
  std::vector<Damage> out;
  out.push_back({"no-block", std::nullopt});
  auto with = [&saved](size_t at, const SceneValue& value) {
    SceneBlock block = saved;
    block.values[at] = value;
    return block;
  };
  auto cut = [&saved](size_t keep) {
    SceneBlock block = saved;
    block.values.resize(keep);
    return block;
  };
  out.push_back({"empty", cut(0)});
  size_t first_float = saved.values.size(), last_float = 0;
  for (size_t i = 0; i < saved.values.size(); ++i) {
    if (saved.values[i].type == SceneValue::Type::Float) {
      first_float = std::min(first_float, i);
      last_float = i;
    }
  }
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  for (size_t i = 0; i < saved.values.size(); ++i) {
    const SceneValue& v = saved.values[i];
    const std::string& key = v.key;
    if (i + 1 < saved.values.size()) out.push_back({"cut-after-" + key, cut(i + 1)});
    switch (v.type) {
      case SceneValue::Type::String: {
        if (v.text.size() >= 2) {
          SceneBlock half = cut(i + 1);
          half.values[i].text.resize(v.text.size() / 2);
          out.push_back({"cut-in-" + key, half});
        }
        out.push_back({key + "=int", with(i, int_value(key, 7))});
        out.push_back({key + "=float", with(i, float_value(key, 1.5F, 0))});
        out.push_back({key + "=long", with(i, string_value(key, std::string(100000, 'x')))});
        out.push_back({key + "=bytes", with(i, string_value(key, bytes))});
        break;
      }
      case SceneValue::Type::Int: {
        out.push_back({key + "=text", with(i, string_value(key, std::to_string(v.int_value)))});
        out.push_back({key + "=float", with(i, float_value(key, static_cast<float>(v.int_value) + 0.5F, 0))});
        out.push_back({key + "=zero", with(i, int_value(key, 0))});
        out.push_back({key + "=negative", with(i, int_value(key, -1))});
        out.push_back({key + "=min", with(i, int_value(key, INT32_MIN))});
        out.push_back({key + "=huge", with(i, int_value(key, INT32_MAX))});
        if (key == "pcount") {
          // Counts beyond the weights there are: just beyond, well beyond, and a million.
          out.push_back({key + "=count+1", with(i, int_value(key, v.int_value + 1))});
          out.push_back({key + "=count-times-10", with(i, int_value(key, v.int_value * 10))});
          out.push_back({key + "=million", with(i, int_value(key, 1000000))});
        }
        break;
      }
      case SceneValue::Type::Float: {
        if (i != first_float && i != last_float) break;
        const int32_t flags = v.flags;
        out.push_back({key + "=text", with(i, string_value(key, "0.5"))});
        out.push_back({key + "=int", with(i, int_value(key, 1))});
        out.push_back({key + "=nan", with(i, float_value(key, std::numeric_limits<float>::quiet_NaN(), flags))});
        out.push_back({key + "=inf", with(i, float_value(key, std::numeric_limits<float>::infinity(), flags))});
        out.push_back({key + "=minus-inf", with(i, float_value(key, -std::numeric_limits<float>::infinity(), flags))});
        out.push_back({key + "=negative", with(i, float_value(key, -1.0F, flags))});
        out.push_back({key + "=huge", with(i, float_value(key, FLT_MAX, flags))});
        break;
      }
    }
  }
  return out;
}

// Bytes taken one value at a time; zeros once they are used up.
class ByteStream {
 public:
  explicit ByteStream(std::string bytes) : bytes_(std::move(bytes)) {}
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t byte() { return done() ? 0 : static_cast<uint8_t>(bytes_[at_++]); }
  uint32_t word(int bytes = 4) {
    uint32_t w = 0;
    for (int k = 0; k < bytes; ++k) w = w << 8 | byte();
    return w;
  }
  std::string text(size_t n) {
    const size_t from = std::min(at_, bytes_.size());
    at_ = from + n;
    return bytes_.substr(from, n);
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// A value as the notes show it: its kind and, for a number, the number.
std::string value_text(const SceneValue& v) {
  switch (v.type) {
    case SceneValue::Type::String:
      return "a text of " + std::to_string(v.text.size()) + " bytes";
    case SceneValue::Type::Int:
      return "the whole number " + std::to_string(v.int_value);
    case SceneValue::Type::Float: {
      char text[40];
      std::snprintf(text, sizeof text, "the float %g", static_cast<double>(v.float_value));
      return text;
    }
  }
  return "?";
}

float float_of(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A block made of 1 MB of seeded random bytes, value after value until they are used up: the
// four keys the plug-in reads first, each a text, a whole number or a float, or half the time
// of the kind the plug-in saved under it, with a content from the bytes (a count of 15 bits,
// negative one time in four, so that a positive one is read in a moment), then weights under
// the keys v1, v2, ..., most of them floats of any bits (nan, inf, huge, negative), some of
// another kind, some under the key before theirs again.
SceneBlock random_block(const SceneBlock& saved, uint64_t seed, int number) {
  std::mt19937_64 random(seed * 7919u + static_cast<uint64_t>(number) * 104729u + 1u);
  std::string bytes(kRandomBytes, '\0');
  for (size_t i = 0; i < bytes.size(); i += 8) {
    const uint64_t w = random();
    std::memcpy(&bytes[i], &w, std::min<size_t>(8, bytes.size() - i));
  }
  ByteStream s(std::move(bytes));
  std::map<std::string, SceneValue::Type> kinds;
  for (const SceneValue& v : saved.values) kinds.emplace(v.key, v.type);
  SceneBlock block;
  block.name = kBlock;
  constexpr SceneValue::Type kKinds[] = {SceneValue::Type::String, SceneValue::Type::Int, SceneValue::Type::Float};
  for (const std::string key : {"weight_name", "pcount", "filename", "filetype"}) {
    const uint8_t choice = s.byte();
    const auto saved_kind = kinds.find(key);
    const SceneValue::Type kind = choice < 128 && saved_kind != kinds.end() ? saved_kind->second : kKinds[choice % 3];
    switch (kind) {
      case SceneValue::Type::String:
        block.values.push_back(string_value(key, s.text(s.word(2))));
        break;
      case SceneValue::Type::Int: {
        int32_t n = static_cast<int32_t>(s.word());
        if (key == "pcount") n = (n & 0xc000) == 0xc000 ? -(n & 0x3fff) : n & 0x7fff;
        block.values.push_back(int_value(key, n));
        break;
      }
      case SceneValue::Type::Float:
        block.values.push_back(float_value(key, float_of(s.word()), 0));
        break;
    }
  }
  for (uint64_t k = 1; !s.done();) {
    const uint8_t choice = s.byte();
    const bool again = choice >= 200 && choice < 216 && k > 1;
    const std::string key = "v" + std::to_string(again ? k - 1 : k);
    if (choice < 216) {
      block.values.push_back(float_value(key, float_of(s.word()), 268435456));
    } else if (choice < 236) {
      block.values.push_back(int_value(key, static_cast<int32_t>(s.word())));
    } else {
      block.values.push_back(string_value(key, s.text(s.byte())));
    }
    if (!again) ++k;
  }
  return block;
}

// ---- a case -------------------------------------------------------------------------------------

// The keys whose first value in `loaded` is not of the kind `saved` has under them: a read of
// such a key is the scene file's doing, which the host records as a value of another type.
std::set<std::string> keys_of_other_kind(const SceneBlock& saved, const std::optional<SceneBlock>& loaded) {
  std::map<std::string, SceneValue::Type> kinds;
  for (const SceneValue& v : saved.values) kinds.emplace(v.key, v.type);
  std::set<std::string> keys, seen;
  if (!loaded) return keys;
  for (const SceneValue& v : loaded->values) {
    if (!seen.insert(v.key).second) continue;
    const auto kind = kinds.find(v.key);
    if (kind == kinds.end() || kind->second != v.type) keys.insert(v.key);
  }
  return keys;
}

// Every strictness failure of `h` as a failed expectation, but reads of the keys whose kind the
// scene file changed.
void expect_no_failures_but(CaseRun& run, const Host& h, const std::set<std::string>& other_kind,
                            const std::string& where) {
  for (const tamrel_host::Failure& failure : h.failure_records()) {
    const std::string line = failure.text.substr(0, failure.text.find('\n'));
    if (failure.kind == tamrel_host::FailureKind::WrongValueType) {
      const size_t open = line.find("the value under \"");
      const size_t close = open == std::string::npos ? open : line.find("\" is of another type", open + 17);
      if (close != std::string::npos && other_kind.count(line.substr(open + 17, close - open - 17)) != 0) continue;
    }
    run.expect(false, where + ": host strictness failure: " + failure.text);
  }
}

struct SceneObject {
  std::string name;
  size_t points = 0;
  bool effect = false;
};

void display(Host& h, Handle object) {
  h.send_effect(nullptr, object, MSG_UPDATE, UPDATE_DISPLAY);
  h.run_pending_refresh();
}

// The object in the panel, every control asked for its look as a host does at any time.
void refresh_panel(Host& h, Handle object) {
  h.open_panel(object);
  for (const tamrel_host::ControlRecord& c : h.controls()) {
    if (h.control(c.label) == &c) h.call_control(c.handle, CON_EVENT_REFRESH, h.panel_object());
  }
  h.run_pending_refresh();
}

// What the seed scene holds, loaded whole into a host of its own: its objects, the blocks of
// the damaged and the kept object, and the weights the kept one hands to the weight tool.
struct Seed {
  std::vector<SceneObject> objects;
  SceneBlock damaged, kept;
  std::vector<std::pair<int32_t, float>> kept_weights;
  bool panel = false;  // the plug-in's panel, with a summary, "Obj" and "Edit weightmap"
};

std::optional<Seed> load_seed(CaseRun& run, const std::string& path) {
  CaseHost host = initialised_host(run);
  if (!host) return std::nullopt;
  Host& h = *host;
  std::string error;
  if (!run.expect(h.load_scene(path, &error), "cannot load the scene the plug-in saved: " + error)) return std::nullopt;
  run.expect_no_failures(h, "the scene loaded as the plug-in saved it");
  Seed seed;
  for (const Handle object : h.objects())
    seed.objects.push_back({h.object_name(object), h.mesh(object).point_count(), h.has_effect(object)});
  const auto blocks = h.scene_blocks();
  const std::optional<SceneBlock> damaged = block_of(blocks, h.find_object(kDamaged));
  const std::optional<SceneBlock> kept = block_of(blocks, h.find_object(kKept));
  if (!run.expect(damaged && kept,
                  std::string("the plug-in saved no block ") + kBlock + " for " + (damaged ? kKept : kDamaged)))
    return std::nullopt;
  seed.damaged = *damaged;
  seed.kept = *kept;
  seed.kept_weights = h.weight_tool(h.find_object(kKept), h.find_object(kKept)).values;
  refresh_panel(h, h.find_object(kKept));
  seed.panel = !h.summary_line().empty() && h.control("Obj") != nullptr && h.control("Edit weightmap") != nullptr;
  return seed;
}

// Edit mode on and off for the object's map, given a mesh of as many points as it has weights:
// it must start and end.
void edit_round(CaseRun& run, Host& h, Handle object, const std::string& what) {
  refresh_panel(h, object);
  if (!run.expect(h.control("Obj") != nullptr && h.control("Edit weightmap") != nullptr,
                  what + ": the panel has no \"Obj\" or \"Edit weightmap\" after the load"))
    return;
  h.choose_object("Obj", object);
  h.set_toggle("Edit weightmap", true, true);
  if (run.expect(h.edit_armature_of(object) != nullptr, what + ": edit mode did not start")) display(h, object);
  h.set_toggle("Edit weightmap", false, true);
  run.expect(h.edit_armature_of(object) == nullptr, what + ": edit mode did not end");
}

// What a sound host relies on after the load: every object of the file there with its mesh and
// its effect, the kept map's weights as saved; the panel answering for every object (when the
// plug-in showed it before the load, its summary, "Obj" and "Edit weightmap"); edit mode
// starting and ending on the kept map, and on the damaged object's map when it has weights (the
// mesh then given as many points); a save afterwards that keeps the kept block as it was and
// gives the damaged object a block; and that scene loading with no strictness failure at all.
void expect_record_kept(CaseRun& run, Host& h, const Seed& seed) {
  for (const SceneObject& o : seed.objects) {
    const Handle object = h.find_object(o.name);
    if (!run.expect(object != nullptr, "the object \"" + o.name + "\" of the scene is missing")) continue;
    run.expect(h.mesh(object).point_count() == o.points, "\"" + o.name + "\" has " +
                                                             std::to_string(h.mesh(object).point_count()) +
                                                             " points, not " + std::to_string(o.points));
    run.expect(h.has_effect(object) == o.effect, "\"" + o.name + "\" lost or gained the effect");
  }
  const Handle damaged = h.find_object(kDamaged);
  const Handle kept = h.find_object(kKept);
  if (damaged == nullptr || kept == nullptr) return;
  run.expect(h.weight_tool(kept, kept).values == seed.kept_weights,
             "the weight tool gets other weights from \"Kept\", whose block is intact");
  const size_t weights = h.weight_tool(damaged, damaged).values.size();
  run.note("after the load, \"Damaged\" hands " + std::to_string(weights) + " weights to the weight tool");
  // What the plug-in's panel offered before the load, it offers after it.
  if (!seed.panel) return;
  for (const Handle object : {kept, damaged}) {
    refresh_panel(h, object);
    run.expect(h.summary_line().rfind("WEIGHT: ", 0) == 0,
               "the panel of \"" + h.object_name(object) + "\" shows \"" + h.summary_line() + "\"");
  }
  if (weights > 0 && weights <= kEditLimit) {
    if (h.mesh(damaged).point_count() != weights) {
      tamrel_host::Mesh line;
      for (size_t i = 0; i < weights; ++i) line.add_point({static_cast<double>(i) * 0.01, 0, 0});
      h.set_mesh(damaged, std::move(line));
    }
    edit_round(run, h, damaged, "the damaged map of " + std::to_string(weights) + " weights");
  }
  edit_round(run, h, kept, "the kept map");
}

void expect_saved_after(CaseRun& run, Host& h, const Seed& seed) {
  const std::string path = run.scratch("saved-after.scene");
  std::string error;
  if (!run.expect(h.save_scene(path, &error), "the scene cannot be saved after the load: " + error)) return;
  const auto blocks = h.scene_blocks();
  const std::optional<SceneBlock> kept = block_of(blocks, h.find_object(kKept));
  run.expect(kept && same_block(*kept, seed.kept), "the kept block is saved otherwise after the load");
  run.expect(block_of(blocks, h.find_object(kDamaged)).has_value(),
             "no block is saved for the damaged object after the load");
  CaseHost again = initialised_host(run);
  if (!again) return;
  if (!run.expect(again->load_scene(path, &error), "the scene saved after the load cannot be loaded: " + error)) return;
  run.expect_no_failures(*again, "the scene saved after the load, loaded");
  const Handle object = again->find_object(kKept);
  run.expect(object != nullptr && again->weight_tool(object, object).values == seed.kept_weights,
             "the scene saved after the load gives \"Kept\" other weights");
}

// Loads the seed scene with the damaged object's block replaced by `block` into a fresh host.
void load_with_block(CaseRun& run, const Seed& seed, const std::string& seed_file,
                     const std::optional<SceneBlock>& block) {
  const std::string path = run.scratch("loaded.scene");
  std::string error;
  if (!run.expect(write_scene_with_block(seed_file, path, kDamaged, kBlock, block, &error), error)) return;
  CaseHost host = initialised_host(run);
  if (!host) return;
  Host& h = *host;
  if (!run.expect(h.load_scene(path, &error), "the host cannot read the scene it is given: " + error)) return;
  const std::set<std::string> other_kind = keys_of_other_kind(seed.damaged, block);
  expect_no_failures_but(run, h, other_kind, "the load");
  expect_record_kept(run, h, seed);
  expect_saved_after(run, h, seed);
  expect_no_failures_but(run, h, other_kind, "after the load");
}

// ---- the two checks ----------------------------------------------------------------------------

std::vector<std::string> damaged_cases(const Settings& settings) {
  std::vector<std::string> cases;
  for (const char* seed : kSeeds) {
    CaseRun maker(settings, 0, std::string("seed-") + seed, nullptr);
    const std::string path = seed_path(settings, seed);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    make_seed(maker, seed, path);
    const std::optional<Seed> loaded = maker.failed() ? std::nullopt : load_seed(maker, path);
    maker.tidy();
    if (!loaded) throw NoCases(std::string("the ") + seed + " scene: " + maker.details());
    for (const Damage& d : damages(loaded->damaged)) cases.push_back(std::string(seed) + ":" + d.name);
  }
  return cases;
}

void damaged_block(CaseRun& run) {
  const size_t colon = run.name.find(':');
  const std::string seed_name = run.name.substr(0, colon);
  const std::string damage = run.name.substr(colon + 1);
  const std::string seed_file = seed_path(run.settings, seed_name);
  const std::optional<Seed> seed = load_seed(run, seed_file);
  if (!seed) return;
  for (const Damage& d : damages(seed->damaged)) {
    if (d.name == damage) return load_with_block(run, *seed, seed_file, d.block);
  }
  run.expect(false, "the block the plug-in saved has no damage " + damage);
}

std::vector<std::string> random_cases(const Settings& settings) {
  CaseRun maker(settings, 0, "seed-created", nullptr);
  const std::string path = seed_path(settings, "random");
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  make_seed(maker, "created", path);
  if (maker.failed() || !load_seed(maker, path)) throw NoCases("the created scene: " + maker.details());
  maker.tidy();
  std::vector<std::string> cases;
  for (int i = 1; i <= kRandomBlocks; ++i) cases.push_back("block-" + std::to_string(i));
  return cases;
}

void random_bytes(CaseRun& run) {
  const std::string seed_file = seed_path(run.settings, "random");
  const std::optional<Seed> seed = load_seed(run, seed_file);
  if (!seed) return;
  const int number = std::stoi(run.name.substr(6));
  const SceneBlock block = random_block(seed->damaged, run.settings.seed, number);
  run.note("the block: " + std::to_string(block.values.size()) + " values made of 1 MB of random bytes, seed " +
           std::to_string(run.settings.seed) + ", " + run.name + "; its count: " + value_text(block.values[1]));
  load_with_block(run, *seed, seed_file, block);
}

}  // namespace

void add_scene_checks(std::vector<Check>* table) {
  table->push_back({"scene-damaged-block",
                    "the plug-in's saved block cut after every value, each value of the wrong kind, its count beyond "
                    "its weights, loaded beside intact objects: no crash, no strictness failure; the other objects, "
                    "the kept map, the panel, edit mode and a save afterwards as before",
                    Need::Load, damaged_cases, damaged_block});
  table->push_back({"scene-random-bytes",
                    "3 blocks of 1 MB of seeded random bytes loaded in place of the plug-in's block, likewise",
                    Need::Load, random_cases, random_bytes});
}

}  // namespace tamrel_validate
