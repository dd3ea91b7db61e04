// Each user action once, in a fresh process, on the plug-in file alone in the null host: what the
// plug-in's own code costs a user, cold (the first import, the first entry into edit mode). The
// same program is built for Linux and for Windows, so that the Windows DLL under Wine and the
// Linux build are measured the same way. Prints "action seconds" lines; scripts/bench.sh runs it.
//
//   tamrel_action_bench PLUGIN POINTS SCRATCH_DIR
//   tamrel_action_bench floor POINTS SCRATCH_DIR   (the same host calls, cheapest: action_floor.h)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "action_floor.h"
#include "bench_inputs.h"
#include "null_host.h"
#include "plugin_file.h"
#include "weights/weight_state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  Clock::time_point start = Clock::now();
  void print(const char* action) const {
    std::printf("%s %.6f\n", action, std::chrono::duration<double>(Clock::now() - start).count());
  }
};

int fail(const char* what) {
  std::fprintf(stderr, "action bench: %s\n", what);
  return 1;
}

int run(const char* plugin_path, long points, const std::string& scratch) {
  uint32_t width = 0, height = 0;
  tamrel_bench::grid_of(points, &width, &height);
  const std::string table = scratch + "/actions-" + std::to_string(points) + ".wt";
  if (!tamrel_bench::write_table(table, points)) return fail("cannot write the table");
  tamrel_bench::PluginEntries plugin{};
  if (!tamrel_bench::load_plugin_file(plugin_path, &plugin)) return fail("cannot load the plug-in");

  tamrel_bench::NullHost n(width, height, plugin);
  n.add_effect();
  auto* s = static_cast<WeightState*>(n.type_data());
  // First a scene is loaded, as when the host opens one after it started; its weights name the
  // table. Then "Refresh weight" reads the table (the import without the open-file dialog, which
  // the null host does not have), and the object is chosen for editing, as after any load.
  std::vector<float> weights(static_cast<size_t>(points));
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<float>(i % 1000) / 1000.0f;
  n.set_scene("Grid", table.c_str(), FILETYPE_ASCII, weights);
  Timer t;
  n.load();
  t.print("scene_load");
  if (s->pcount != weights.size() || std::memcmp(weights.data(), s->w_table, weights.size() * sizeof(float)) != 0) {
    return fail("the scene did not give the weights");
  }
  t = Timer();
  n.press("Refresh weight");
  t.print("import");
  if (s->pcount != static_cast<uint32_t>(points) || s->w_table == nullptr) return fail("the import read no table");
  n.choose_object();

  t = Timer();
  n.set_toggle("Edit weightmap", true);
  t.print("edit_on");
  if (s->e_handle == nullptr) return fail("edit mode did not start");
  H middle = s->e_handle[s->pcount / 2 + s->pcount / 200];
  t = Timer();
  n.pick(middle);
  t.print("pick");
  t = Timer();
  n.drag(s->radius_handle, 300, 0);
  t.print("radius_drag");
  t = Timer();
  n.drag(middle, 20, 0);
  t.print("paint_drag");
  t = Timer();
  n.update_display();
  t.print("display");
  n.set_toggle("Edit weightmap", false);

  t = Timer();
  n.weight_tool();
  t.print("weight_tool");
  const std::vector<float>& given = n.weight_tool_values();
  if (given.size() != s->pcount || std::memcmp(given.data(), s->w_table, given.size() * sizeof(float)) != 0) {
    return fail("the weight tool did not get every weight");
  }
  t = Timer();
  n.save();
  t.print("scene_save");
  const std::vector<float>& saved = n.scene_weights();
  if (saved.size() != s->pcount || std::memcmp(saved.data(), s->w_table, saved.size() * sizeof(float)) != 0) {
    return fail("the scene did not get every weight");
  }
  std::remove(table.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "floor") == 0)
    return tamrel_bench::run_action_floor(std::atol(argv[2]), argv[3]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PLUGIN POINTS SCRATCH_DIR | %s floor POINTS SCRATCH_DIR\n", argv[0], argv[0]);
    return 2;
  }
  return run(argv[1], std::atol(argv[2]), argv[3]);
}
