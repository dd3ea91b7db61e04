// Runs the benchmarks, then prints every target as a ratio of two timings of this run with its
// limit and PASS or FAIL. Exits 1 when a target is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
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
  const char* what;
  const char* numerator;
  const char* denominator;
  double limit;  // 0: reported only
};

const Target kTargets[] = {
    {"import: reader / fgets+strtod loop", "import/reader", "import/fgets_strtod", 1.0},
    {"import: reader / memchr line ends", "import/reader", "import/memchr", 0},
    {"edit session: 1,000,000 / 100,000 points", "edit_session/1000000", "edit_session/100000", 11.0},
    {"display update / plain host calls", "display/update_display", "display/plain_calls", 1.3},
    {"scene save: 1,000,000 / 100,000 weights", "scene/save/1000000", "scene/save/100000", 11.0},
    {"scene load: 1,000,000 / 100,000 weights", "scene/load/1000000", "scene/load/100000", 11.0},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool passed = true;
  printf("\n%-44s %10s %8s  %s\n", "target", "ratio", "limit", "result");
  for (const Target& t : kTargets) {
    auto n = reporter.times.find(t.numerator);
    auto d = reporter.times.find(t.denominator);
    if (n == reporter.times.end() || d == reporter.times.end() || d->second <= 0) {
      printf("%-44s %10s %8s  %s\n", t.what, "-", "-", "NOT RUN");
      continue;
    }
    const double ratio = n->second / d->second;
    if (t.limit > 0) {
      const bool ok = ratio <= t.limit;
      passed = passed && ok;
      printf("%-44s %10.3f %8.2f  %s\n", t.what, ratio, t.limit, ok ? "PASS" : "FAIL");
    } else {
      printf("%-44s %10.3f %8s  %s\n", t.what, ratio, "-", "(reported)");
    }
  }
  if (tamrel_bench::display_allocations >= 0) {
    const bool ok = tamrel_bench::display_allocations == 0;
    passed = passed && ok;
    printf("%-44s %10lld %8d  %s\n", "display update: plug-in allocations",
           static_cast<long long>(tamrel_bench::display_allocations), 0, ok ? "PASS" : "FAIL");
  }
  return passed ? 0 : 1;
}
