/*
 * Connects the benchmarks to the linked plug-in: World registers its three entry points with a
 * host and builds a grid by working the panel, while raw_alloc counts the blocks the plug-in
 * takes. The count covers the whole process, so a benchmark takes the difference around the calls
 * it measures.
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "plugin/plugin_entry.h"
#include "weights/zero_alloc.h"

namespace {
int64_t allocation_count = 0;
}

// The C runtime's blocks behind the plug-in's allocator, counted.
void* raw_alloc(size_t count, size_t size) {
  // The count never falls, since raw_free leaves it alone: a difference gives allocations made,
  // not blocks still held.
  ++allocation_count;
  return calloc(count, size);
}

void raw_free(void* block) { free(block); }

namespace tamrel_bench {

int64_t display_allocations = -1;

int64_t plugin_allocations() { return allocation_count; }

World::World() {
  host.use_linked(messiahAPI, messiahEntry, messiahExit);
  host.initialise();
  host.record_calls(false);  // a million points make many millions of calls
}

WeightState* World::state(tamrel_host::Handle object) const {
  return static_cast<WeightState*>(host.type_data(object));
}

tamrel_host::Handle World::grid_with_table(int width, int height) {
  tamrel_host::Handle grid = host.add_grid_object("Grid", width, height, 0.01);
  host.add_effect(grid);
  host.choose_object("Obj", grid);
  host.press("Create weightmap");
  // Drops what the set-up recorded, so a benchmark starts with empty records.
  host.clear_calls();
  host.clear_messages();
  return grid;
}

benchmark::internal::Benchmark* ratio_timing(benchmark::internal::Benchmark* b, double min_time) {
  return b->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(min_time)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

std::string scratch_path(const std::string& name) { return std::string(TAMREL_BENCH_SCRATCH) + "/" + name; }

}  // namespace tamrel_bench
