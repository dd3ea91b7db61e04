// Runs the benchmarks, then prints every target as a ratio of two timings of this run with its
// limit and PASS or FAIL. Exits 1 when a target is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// Keeps the minimum real time per iteration of every benchmark while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The minimum of the repetitions, under the benchmark's name without its settings:
      // "edit_session/100000/min_time:2.000/repeats:5/real_time" is kept as "edit_session/100000".
      if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "min") continue;
      std::string name = run.run_name.str();
      times[name.substr(0, name.find("/min_time"))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

struct Target {
  const char* action;
  const char* points;
  const char* numerator;
  const char* denominator;
  double limit;  // 0: reported only
};

// The display update against the calls it has to make.
const Target kTargets[] = {
    {"display update / plain calls (warm)", "100000", "display/update_display", "display/plain_calls", 1.3},
};

// One row of the benchmark table, the same columns as scripts/bench.sh prints.
void row(const char* action, const char* points, const char* per_point, double ratio, const char* target,
         const char* within) {
  printf("row: %-56s %9s %12s %8.3f %8s  %s\n", action, points, per_point, ratio, target, within);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool passed = true;
  for (const Target& t : kTargets) {
    auto n = reporter.times.find(t.numerator);
    auto d = reporter.times.find(t.denominator);
    if (n == reporter.times.end() || d == reporter.times.end() || d->second <= 0) {
      printf("row: %-56s %9s %12s %8s %8s  %s\n", t.action, t.points, "-", "-", "-", "not run");
      continue;
    }
    char per_point[32];
    snprintf(per_point, sizeof per_point, "%.2f ns", n->second * 1e6 / atof(t.points));  // times are in ms
    const double ratio = n->second / d->second;
    char target[16];
    snprintf(target, sizeof target, "<= %.1f", t.limit);
    const bool ok = ratio <= t.limit;
    passed = passed && ok;
    row(t.action, t.points, per_point, ratio, target, ok ? "within" : "MISSED");
  }
  if (tamrel_bench::display_allocations >= 0) {
    const bool ok = tamrel_bench::display_allocations == 0;
    passed = passed && ok;
    row("display update (warm): plug-in allocations", "100000", "-",
        static_cast<double>(tamrel_bench::display_allocations), "0", ok ? "within" : "MISSED");
  }
  return passed ? 0 : 1;
}
