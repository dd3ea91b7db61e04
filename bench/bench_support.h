// What the benchmarks share: the linked plug-in in a stand-in host, a scratch directory, the
// allocation counter, and the table of timings that the ratios are computed from.
#ifndef TAMREL_BENCH_BENCH_SUPPORT_H
#define TAMREL_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tamrel_host/host.h"
#include "weights/weight_state.h"

namespace tamrel_bench {

// Calls of the plug-in's allocator so far.
int64_t plugin_allocations();

// A host with the plug-in linked in and initialised.
struct World {
  World();
  tamrel_host::Host host;
  WeightState* state(tamrel_host::Handle object) const;
  // A width x height grid carrying the effect, chosen as the mesh, with an empty weight map.
  tamrel_host::Handle grid_with_table(int width, int height);
};

std::string scratch_path(const std::string& name);

// Every timing behind a ratio: real time, five repetitions, and their minimum as the figure, the
// one least disturbed by whatever else the machine runs.
benchmark::internal::Benchmark* ratio_timing(benchmark::internal::Benchmark* b, double min_time);

// The allocations counted in the display update, as the display benchmark saw them (-1: not run).
extern int64_t display_allocations;

}  // namespace tamrel_bench

#endif
