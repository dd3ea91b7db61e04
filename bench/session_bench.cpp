// One measurement in a fresh process, as a user gets it: the edit session (edit mode on, a pick,
// a radius drag, three paint drags, edit mode off) on a grid, in the stand-in host with its
// default options or in the null host. Prints "name seconds" lines and the peak resident
// memory; scripts/bench.sh runs it.
//
//   tamrel_session_bench session stand-in|null POINTS
//   tamrel_session_bench scene save|load POINTS SCRATCH_DIR
//   tamrel_session_bench floor save|load POINTS SCRATCH_DIR  (scene_floor.h)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_inputs.h"
#include "null_host.h"
#include "plugin/plugin_entry.h"
#include "scene_floor.h"
#include "tamrel_host/host.h"
#include "weights/weight_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

WeightState* state_of(void* type_data) { return static_cast<WeightState*>(type_data); }

double lap(Clock::time_point* t) {
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - *t).count();
  *t = now;
  return seconds;
}

// The session's steps on either host; prints the time of each.
template <class Host>
double edit_session(Host& host, WeightState* (*state)(Host&)) {
  const Clock::time_point start = Clock::now();
  Clock::time_point t = start;
  host.set_toggle("Edit weightmap", true);
  WeightState* s = state(host);
  if (s == nullptr || s->e_handle == nullptr) {
    std::fprintf(stderr, "edit mode did not start\n");
    std::exit(1);
  }
  std::printf("step_edit_on %.6f\n", lap(&t));
  H middle = s->e_handle[s->pcount / 2 + s->pcount / 200];
  host.pick(middle);
  std::printf("step_pick %.6f\n", lap(&t));
  host.drag(s->radius_handle, 300, 0);
  std::printf("step_radius_drag %.6f\n", lap(&t));
  host.drag(middle, 20, 0);
  host.drag(middle, 20, 0);
  host.drag(middle, -10, 0);
  std::printf("step_paint_drags %.6f\n", lap(&t));
  host.set_toggle("Edit weightmap", false);
  std::printf("step_edit_off %.6f\n", lap(&t));
  return seconds_since(start);
}

struct StandIn {
  tamrel_host::Host host;
  tamrel_host::Handle grid = nullptr;
  void set_toggle(const char* label, bool on) { host.set_toggle(label, on); }
  void pick(H h) { host.pick(h); }
  void drag(H h, int32_t dx, int32_t dy) { host.drag(h, dx, dy); }
};

WeightState* stand_in_state(StandIn& s) { return state_of(s.host.type_data(s.grid)); }
WeightState* null_state(tamrel_bench::NullHost& n) { return state_of(n.type_data()); }

int session(const std::string& which, long points) {
  uint32_t width = 0, height = 0;
  tamrel_bench::grid_of(points, &width, &height);
  double time = 0;
  if (which == "stand-in") {
    StandIn s;
    s.host.use_linked(messiahAPI, messiahEntry, messiahExit);
    s.host.initialise();
    s.grid = s.host.add_grid_object("Grid", static_cast<int>(width), static_cast<int>(height), 0.01);
    s.host.add_effect(s.grid);
    s.host.choose_object("Obj", s.grid);
    s.host.press("Create weightmap");
    time = edit_session(s, &stand_in_state);
    if (!s.host.failures().empty()) {
      std::fprintf(stderr, "%s\n", s.host.failures()[0].c_str());
      return 1;
    }
  } else if (which == "null") {
    tamrel_bench::NullHost n(width, height, {messiahAPI, messiahEntry, messiahExit});
    n.add_effect();
    n.choose_object();
    n.press("Create weightmap");
    time = edit_session(n, &null_state);
  } else {
    return 2;
  }
  std::printf("session %.6f\npeak_kb %ld\n", time, peak_kb());
  return 0;
}

// A scene save or load in the stand-in host with its default options, each in a process of its
// own as a user meets it: "save" imports the table on a grid and saves the scene, "load" loads
// that scene into a fresh host. Prints the time of the save or the load and the peak memory.
int scene(const std::string& step, long points, const std::string& scratch) {
  uint32_t width = 0, height = 0;
  tamrel_bench::grid_of(points, &width, &height);
  const std::string base = scratch + "/scene-" + std::to_string(points);
  tamrel_host::Host host;
  host.use_linked(messiahAPI, messiahEntry, messiahExit);
  host.initialise();
  std::string error;
  double time = 0;
  if (step == "save") {
    if (!tamrel_bench::write_table(base + ".wt", points)) return 1;
    const tamrel_host::Handle grid =
        host.add_grid_object("Grid", static_cast<int>(width), static_cast<int>(height), 0.01);
    host.add_effect(grid);
    host.queue_dialog_file(base + ".wt");
    host.press("Load from ASCII");
    const WeightState* s = state_of(host.type_data(grid));
    if (s == nullptr || s->pcount != static_cast<uint32_t>(points)) return 1;
    const Clock::time_point t = Clock::now();
    if (!host.save_scene(base + ".scene", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    time = seconds_since(t);
    std::remove((base + ".wt").c_str());
  } else if (step == "load") {
    const Clock::time_point t = Clock::now();
    if (!host.load_scene(base + ".scene", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    time = seconds_since(t);
    const tamrel_host::Handle grid = host.find_object("Grid");
    const WeightState* s = grid != nullptr ? state_of(host.type_data(grid)) : nullptr;
    if (s == nullptr || s->pcount != static_cast<uint32_t>(points)) return 1;
  } else {
    return 2;
  }
  if (!host.failures().empty()) {
    std::fprintf(stderr, "%s\n", host.failures()[0].c_str());
    return 1;
  }
  std::printf("scene_%s %.6f\npeak_kb %ld\n", step.c_str(), time, peak_kb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "session") == 0) return session(argv[2], std::atol(argv[3]));
  if (argc == 5 && std::strcmp(argv[1], "scene") == 0) return scene(argv[2], std::atol(argv[3]), argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "floor") == 0)
    return tamrel_bench::run_scene_floor(argv[2], std::atol(argv[3]), argv[4]);
  std::fprintf(stderr,
               "usage: %s session stand-in|null POINTS | scene save|load POINTS SCRATCH_DIR | "
               "floor save|load POINTS SCRATCH_DIR\n",
               argv[0]);
  return 2;
}
