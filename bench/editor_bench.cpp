// Edit mode at scale: a whole edit session on grids of 100,000 and 1,000,000 points, and the
// display update against the bare host calls that it has to make.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench_support.h"
#include "editor/weight_display.h"
#include "plugin/host_slots.h"

namespace {

using tamrel_bench::World;
using tamrel_host::Handle;

using Clock = std::chrono::steady_clock;

void lap(Clock::time_point* t, double* ms) {
  const Clock::time_point now = Clock::now();
  *ms += std::chrono::duration<double, std::milli>(now - *t).count();
  *t = now;
}

// Grids of 100,000 and 1,000,000 points.
void grid_size(int64_t points, int* width, int* height) {
  *width = points == 100000 ? 400 : 1000;
  *height = static_cast<int>(points / *width);
}

void BM_EditSession(benchmark::State& st) {
  int width = 0;
  int height = 0;
  grid_size(st.range(0), &width, &height);
  double steps[6] = {0, 0, 0, 0, 0, 0};
  for (auto _ : st) {
    st.PauseTiming();
    auto w = std::make_unique<World>();
    Handle grid = w->grid_with_table(width, height);
    st.ResumeTiming();

    Clock::time_point t = Clock::now();
    w->host.set_toggle("Edit weightmap", true);
    WeightState* s = w->state(grid);
    if (s->e_handle == nullptr) {
      st.SkipWithError("edit mode did not start");
      break;
    }
    lap(&t, &steps[0]);
    w->host.send_effect(nullptr, grid, MSG_UPDATE, UPDATE_DISPLAY);
    lap(&t, &steps[1]);
    w->host.pick(s->e_handle[s->pcount / 2]);
    lap(&t, &steps[2]);
    w->host.drag(s->radius_handle, 10, 0);
    lap(&t, &steps[3]);
    w->host.drag(s->e_handle[s->pcount / 2], 20, 0);
    lap(&t, &steps[4]);
    w->host.set_toggle("Edit weightmap", false);
    lap(&t, &steps[5]);

    st.PauseTiming();
    w.reset();
    st.ResumeTiming();
  }
  st.counters["points"] = static_cast<double>(width) * height;
  // Milliseconds per step, for seeing where the time goes.
  static const char* const kSteps[] = {"begin_ms", "update_ms", "pick_ms", "radius_ms", "paint_ms", "end_ms"};
  for (int i = 0; i < 6; ++i) st.counters[kSteps[i]] = steps[i] / static_cast<double>(st.iterations());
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
    ->Apply([](benchmark::internal::Benchmark* b) { tamrel_bench::ratio_timing(b, 2.0); });
BENCHMARK(BM_DisplayUpdate)->Name("display/update_display")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
BENCHMARK(BM_DisplayPlainCalls)->Name("display/plain_calls")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
