// Edit mode at scale: a whole edit session on grids of 100,000 and 1,000,000 points, and the
// display update against the bare host calls that it has to make.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "editor/weight_display.h"
#include "plugin/host_slots.h"

namespace {

using tamrel_bench::World;
using tamrel_host::Handle;

// Grids of 100,000 and 1,000,000 points.
void grid_size(int64_t points, int* width, int* height) {
  *width = points == 100000 ? 400 : 1000;
  *height = static_cast<int>(points / *width);
}

void BM_EditSession(benchmark::State& st) {
  int width = 0;
  int height = 0;
  grid_size(st.range(0), &width, &height);
  for (auto _ : st) {
    st.PauseTiming();
    auto w = std::make_unique<World>();
    Handle grid = w->grid_with_table(width, height);
    st.ResumeTiming();

    w->host.set_toggle("Edit weightmap", true);
    WeightState* s = w->state(grid);
    if (s->e_handle == nullptr) {
      st.SkipWithError("edit mode did not start");
      break;
    }
    w->host.send_effect(nullptr, grid, MSG_UPDATE, UPDATE_DISPLAY);
    w->host.pick(s->e_handle[s->pcount / 2]);
    w->host.drag(s->radius_handle, 10, 0);
    w->host.drag(s->e_handle[s->pcount / 2], 20, 0);
    w->host.set_toggle("Edit weightmap", false);

    st.PauseTiming();
    w.reset();
    st.ResumeTiming();
  }
  st.counters["points"] = static_cast<double>(width) * height;
}

void BM_DisplayUpdate(benchmark::State& st) {
  World w;
  Handle grid = w.grid_with_table(400, 250);
  w.host.set_toggle("Edit weightmap", true);
  WeightState* s = w.state(grid);
  w.host.pick(s->e_handle[s->pcount / 2]);  // some points on the ramp, the others grey
  int64_t allocations = 0;
  for (auto _ : st) {
    w.host.clear_calls();
    const int64_t before = tamrel_bench::plugin_allocations();
    update_display(nullptr, grid, UPDATE_DISPLAY);
    allocations += tamrel_bench::plugin_allocations() - before;
  }
  tamrel_bench::display_allocations = allocations;
  w.host.clear_calls();
}

// The same three host calls per point with fixed values: what any display update must cost.
void BM_DisplayPlainCalls(benchmark::State& st) {
  World w;
  Handle grid = w.grid_with_table(400, 250);
  w.host.set_toggle("Edit weightmap", true);
  WeightState* s = w.state(grid);
  const float col[3] = {0.5f, 0.5f, 0.5f};
  for (auto _ : st) {
    w.host.clear_calls();
    for (uint32_t i = 0; i < s->pcount; ++i) {
      double pos[3];
      fxHandleColorSet(s->e_handle[i], col, 0);
      fxMeshPoint(s->mesh_object, static_cast<int32_t>(i), pos, 1);
      fxHandlePosSet(s->e_handle[i], pos, 0);
    }
  }
  w.host.clear_calls();
}

}  // namespace

BENCHMARK(BM_EditSession)
    ->Name("edit_session")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_DisplayUpdate)->Name("display/update_display")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DisplayPlainCalls)
    ->Name("display/plain_calls")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
