// Saving and loading the weights with the scene, at 100,000 and 1,000,000 points.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"

namespace {

using tamrel_bench::World;
using tamrel_host::Handle;

// The name comes from the point count alone, so BM_SceneLoad reads the file that BM_SceneSave left
// for the same size; a load run by itself needs that file already there.
std::string scene_file(int64_t points) { return tamrel_bench::scratch_path("scene_" + std::to_string(points)); }

void BM_SceneSave(benchmark::State& st) {
  // 400 by 250 gives 100,000 points and 1,000 by 1,000 gives 1,000,000, so both grids hold exactly
  // the count asked for.
  const int width = st.range(0) == 100000 ? 400 : 1000;
  const int height = static_cast<int>(st.range(0) / width);
  World w;
  Handle grid = w.grid_with_table(width, height);
  WeightState* s = w.state(grid);
  for (uint32_t i = 0; i < s->pcount; ++i) s->w_table[i] = static_cast<float>(i % 1000) / 1000.0f;
  std::string error;
  for (auto _ : st) {
    if (!w.host.save_scene(scene_file(st.range(0)), &error)) st.SkipWithError(error.c_str());
  }
}

void BM_SceneLoad(benchmark::State& st) {
  std::string error;
  for (auto _ : st) {
    // Each load gets a new World; building it and destroying it stay outside the measured time.
    st.PauseTiming();
    auto w = std::make_unique<World>();
    st.ResumeTiming();
    if (!w->host.load_scene(scene_file(st.range(0)), &error)) st.SkipWithError(error.c_str());
    st.PauseTiming();
    w.reset();
    st.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_SceneSave)->Name("scene/save")->Arg(100000)->Arg(1000000)->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
BENCHMARK(BM_SceneLoad)->Name("scene/load")->Arg(100000)->Arg(1000000)->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
