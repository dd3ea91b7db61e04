#include "scene_floor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_inputs.h"
#include "null_host.h"
#include "tamrel/host_api.h"
#include "tamrel/host_function_list.h"
#include "tamrel_host/host.h"

namespace tamrel_bench {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The plug-in of the floor: on STATE_SAVE it writes a block as the weight map's is written (two
// texts, two ints, then a float a weight under "v1", "v2", ...), on STATE_LOAD it reads the
// block back in the same order; nothing else.
struct Floor {
  host_lookup_fn lookup = nullptr;
  fxFormatNew_fn format_new = nullptr;
  fxFormatGet_fn format_get = nullptr;
  fxArgSaveString_fn save_string = nullptr;
  fxArgSaveInt_fn save_int = nullptr;
  fxArgSaveFloat_fn save_float = nullptr;
  fxArgLoadString_fn load_string = nullptr;
  fxArgLoadInt_fn load_int = nullptr;
  fxArgLoadFloat_fn load_float = nullptr;
  std::vector<float> weights;  // to save, or loaded
  double calls = 0;            // seconds of the last save's or load's calls
  Clock::time_point delivered;
};
// The exports and floor_effect are plain functions with no object of their own, so they and the
// measuring code share this one. Its function pointers are null until floor_entry has run.
Floor floor_plugin;

// A host function by name, looked up with its group.
template <class F>
F host_function(const char* name) {
  int32_t group = 0;
// Expands to one comparison for each function in the list, so a name picks up the group the list
// gives it; a name that is not listed keeps group 0.
#define X(function, function_group) \
  if (std::strcmp(name, #function) == 0) group = function_group;
  TAMREL_CALLED_HOST_FUNCTIONS(X)
#undef X
  return reinterpret_cast<F>(floor_plugin.lookup(name, group));
}

// "v" and the decimal digits of n, counted up in place as the plug-in counts its keys.
struct Key {
  char text[16] = "v0";
  size_t digits = 1;
  void next() {
    // Nines at the end turn to 0 until a digit can go up. Only when every digit was 9 does `at`
    // reach 0, the place of the "v": the digits then move one place right, a 1 goes in front and
    // the terminator moves too, so "v99" becomes "v000" and then "v100".
    size_t at = digits;
    while (at > 0 && text[at] == '9') text[at--] = '0';
    if (at > 0) {
      ++text[at];
    } else {
      std::memmove(text + 2, text + 1, digits);
      text[1] = '1';
      text[++digits + 1] = '\0';
    }
  }
};

int32_t TAMREL_CDECL floor_effect(H context, H, int32_t kind, int64_t subcode) {
  Floor& f = floor_plugin;
  if (kind != MSG_STATE || (subcode != STATE_SAVE && subcode != STATE_LOAD)) return 0;
  // Taken before the first host call: it begins the calls' time here, and on a load stand_in takes
  // it as the end of the file reading.
  f.delivered = Clock::now();
  Key key;
  if (subcode == STATE_SAVE) {
    H block = f.format_new(context, "TamrelData", 0);
    f.save_string(block, "weight_name", "Grid\n", 0);
    f.save_int(block, "pcount", static_cast<int32_t>(f.weights.size()), 0);
    f.save_string(block, "filename", "floor.wt", 0);
    f.save_int(block, "filetype", 1, 0);
    const float* const w = f.weights.data();
    const size_t n = f.weights.size();
    for (size_t i = 0; i < n; ++i) {
      key.next();
      f.save_float(block, key.text, w[i], SAVE_FLOAT_FLAGS);
    }
  } else {
    H block = f.format_get(context, "TamrelData");
    char text[260];
    int32_t count = 0, kind_of_file = 0;
    f.load_string(block, "weight_name", text, 21);
    f.load_int(block, "pcount", &count);
    f.load_string(block, "filename", text, sizeof text);
    f.load_int(block, "filetype", &kind_of_file);
    // The count in the block sizes the vector before the reads, since load_float is handed the
    // address of each element. This allocation falls within the measured calls.
    f.weights.assign(static_cast<size_t>(count), 0.0f);
    float* const w = f.weights.data();
    const size_t n = f.weights.size();
    for (size_t i = 0; i < n; ++i) {
      key.next();
      f.load_float(block, key.text, &w[i]);
    }
  }
  f.calls = seconds(f.delivered, Clock::now());
  return 0;
}

int32_t TAMREL_CDECL floor_api() { return HOST_API_VERSION; }
int32_t TAMREL_CDECL floor_entry(char* name, host_lookup_fn lookup, uint32_t, uint32_t) {
  std::strcpy(name, "Floor");
  Floor& f = floor_plugin;
  // Stored first, because host_function makes each of the lookups below through it.
  f.lookup = lookup;
  f.format_new = host_function<fxFormatNew_fn>("fxFormatNew");
  f.format_get = host_function<fxFormatGet_fn>("fxFormatGet");
  f.save_string = host_function<fxArgSaveString_fn>("fxArgSaveString");
  f.save_int = host_function<fxArgSaveInt_fn>("fxArgSaveInt");
  f.save_float = host_function<fxArgSaveFloat_fn>("fxArgSaveFloat");
  f.load_string = host_function<fxArgLoadString_fn>("fxArgLoadString");
  f.load_int = host_function<fxArgLoadInt_fn>("fxArgLoadInt");
  f.load_float = host_function<fxArgLoadFloat_fn>("fxArgLoadFloat");
  host_function<fxModuleAccess_fn>("fxModuleAccess")(MSG_STATE, STATE_SAVE | STATE_LOAD, 0);
  host_function<fxModuleRegister_fn>("fxModuleRegister")(MODULE_TYPE_EFFECT, "Floor", &floor_effect, 0);
  return 0;
}
void TAMREL_CDECL floor_exit() {}

// The benchmark table's weights, as a reader of it gets them.
std::vector<float> table_weights(long points) {
  std::vector<float> out(static_cast<size_t>(points));
  // The fixed start gives the same sequence in each process, so a load can compare with what an
  // earlier save wrote.
  uint32_t x = 12345;
  char text[32];
  for (float& w : out) {
    x = x * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a value from 0 to just under 1, rounded through six decimals
    // as text: the first x is 87628868, which gives 342300 / 16777216 and the weight 0.020403. The
    // highest values round to 1.
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(x >> 8) / 16777216.0);
    w = std::strtof(text, nullptr);
  }
  return out;
}

long file_size(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

int fail(const char* what) {
  std::fprintf(stderr, "scene floor: %s\n", what);
  return 1;
}

int stand_in(const std::string& step, long points, const std::string& path) {
  tamrel_host::Host host;
  host.use_linked(&floor_api, &floor_entry, &floor_exit);
  host.initialise();
  std::string error;
  if (step == "save") {
    uint32_t width = 0, height = 0;
    grid_of(points, &width, &height);
    floor_plugin.weights = table_weights(points);
    const tamrel_host::Handle grid =
        host.add_grid_object("Grid", static_cast<int>(width), static_cast<int>(height), 0.01);
    host.add_effect(grid);
    const Clock::time_point start = Clock::now();
    if (!host.save_scene(path, &error)) return fail(error.c_str());
    const double all = seconds(start, Clock::now());
    std::printf("calls %.6f\nfile %.6f\nbytes %ld\n", floor_plugin.calls, all - floor_plugin.calls, file_size(path));
  } else {
    const std::vector<float> expected = table_weights(points);
    const Clock::time_point start = Clock::now();
    if (!host.load_scene(path, &error)) return fail(error.c_str());
    std::printf("file %.6f\ncalls %.6f\n", seconds(start, floor_plugin.delivered), floor_plugin.calls);
    // floor_plugin.weights starts empty in this branch, so equality shows that the load delivered
    // the full count and each value unchanged.
    if (floor_plugin.weights != expected) return fail("the loaded weights are not those saved");
  }
  if (!host.failures().empty()) return fail(host.failures()[0].c_str());
  return 0;
}

int null_host(const std::string& step, long points) {
  uint32_t width = 0, height = 0;
  grid_of(points, &width, &height);
  NullHost n(width, height, PluginEntries{&floor_api, &floor_entry, &floor_exit});
  const std::vector<float> weights = table_weights(points);
  if (step == "save") {
    floor_plugin.weights = weights;
    n.save();
    if (n.scene_weights() != weights) return fail("the null host did not keep every weight");
  } else {
    n.set_scene("Grid", "floor.wt", 1, weights);
    n.load();
    if (floor_plugin.weights != weights) return fail("the null host did not give every weight");
  }
  std::printf("calls %.6f\n", floor_plugin.calls);
  return 0;
}

// A file of `size` bytes written from memory, or read into memory, in blocks of 1 MiB.
int bare_bytes(const std::string& step, const std::string& scene, const std::string& path) {
  const long size = file_size(scene);
  if (size < 0) return fail("no scene file to take the size of (run the stand-in's save first)");
  constexpr size_t kBlock = size_t{1} << 20;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  // Writing the whole block now brings its memory in before either clock starts.
  std::memset(block.get(), '0', kBlock);
  if (step == "save") {
    const Clock::time_point start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fail("cannot write the bytes");
    bool ok = true;
    // `left` falls to zero or below after the last block: 2,500,000 bytes go out as 1,048,576
    // twice and then 402,848.
    for (long left = size; left > 0 && ok; left -= static_cast<long>(kBlock)) {
      const size_t n = left < static_cast<long>(kBlock) ? static_cast<size_t>(left) : kBlock;
      ok = std::fwrite(block.get(), 1, n, file) == n;
    }
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its result counts because buffered bytes may be written only here.
    ok = std::fclose(file) == 0 && ok;
    std::printf("file %.6f\n", seconds(start, Clock::now()));
    std::remove(path.c_str());
    return ok ? 0 : fail("cannot write the bytes");
  }
  // The scene itself read as a stream reads it, through one block: the file in the page cache.
  const Clock::time_point start = Clock::now();
  std::FILE* file = std::fopen(scene.c_str(), "rb");
  if (file == nullptr) return fail("cannot read the scene");
  long got = 0;
  for (size_t n = 0; (n = std::fread(block.get(), 1, kBlock, file)) != 0;) got += static_cast<long>(n);
  std::fclose(file);
  std::printf("file %.6f\n", seconds(start, Clock::now()));
  return got == size ? 0 : fail("cannot read the scene");
}

}  // namespace

int run_scene_floor(const std::string& step, const std::string& host, long points, const std::string& scratch) {
  if (step != "save" && step != "load") return 2;
  // The point count in the name keeps sizes apart, and the save, load and bytes runs meet at the
  // same ".scene" path when given the same scratch.
  const std::string base = scratch + "/scene-floor-" + std::to_string(points);
  if (host == "stand-in") return stand_in(step, points, base + ".scene");
  if (host == "null") return null_host(step, points);
  if (host == "bytes") return bare_bytes(step, base + ".scene", base + ".bytes");
  return 2;
}

}  // namespace tamrel_bench
