// The display update against the bare host calls that it has to make. The edit session at
// scale is measured one process a run by tamrel_session_bench.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "editor/weight_display.h"
#include "plugin/host_slots.h"

namespace {

using tamrel_bench::World;
using tamrel_host::Handle;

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

BENCHMARK(BM_DisplayUpdate)->Name("display/update_display")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
BENCHMARK(BM_DisplayPlainCalls)->Name("display/plain_calls")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
