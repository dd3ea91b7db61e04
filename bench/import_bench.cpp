// Reading a weight table of a million values: the plug-in's reader against a plain fgets and
// strtod loop, and against a pass that only finds the line ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "weights/weight_table_reader.h"

namespace {

constexpr int kValues = 1000000;

const std::string& table_file() {
  static const std::string path = [] {
    const std::string p = tamrel_bench::scratch_path("million.wt");
    FILE* f = fopen(p.c_str(), "wb");
    if (f == nullptr) abort();
    fprintf(f, "Bench\n%d\n", kValues);
    uint32_t x = 12345;
    for (int i = 0; i < kValues; ++i) {
      x = x * 1664525u + 1013904223u;
      fprintf(f, "%.6f\n", static_cast<double>(x >> 8) / 16777216.0);
    }
    fclose(f);
    return p;
  }();
  return path;
}

void BM_ImportReader(benchmark::State& st) {
  tamrel_bench::World w;
  WeightState state;
  memset(&state, 0, sizeof state);
  snprintf(state.filename, sizeof state.filename, "%s", table_file().c_str());
  for (auto _ : st) {
    if (load_ascii_weights(&state) != 1 || state.pcount != kValues) st.SkipWithError("reader failed");
    benchmark::DoNotOptimize(state.w_table);
    w.host.clear_messages();
  }
  free_w_table(&state);
}

void BM_ImportPlainLoop(benchmark::State& st) {
  const std::string& path = table_file();
  for (auto _ : st) {
    FILE* f = fopen(path.c_str(), "r");
    char line[21];
    char name[21];
    if (fgets(name, sizeof name, f) == nullptr || fgets(line, sizeof line, f) == nullptr) st.SkipWithError("short");
    const long n = strtol(line, nullptr, 10);
    float* table = static_cast<float*>(calloc(static_cast<size_t>(n), sizeof(float)));
    long read = 0;
    for (long i = 0; i < n; ++i) {
      if (fgets(line, sizeof line, f) == nullptr) break;
      table[i] = static_cast<float>(strtod(line, nullptr));
      ++read;
    }
    fclose(f);
    benchmark::DoNotOptimize(table);
    benchmark::DoNotOptimize(read);
    free(table);
  }
}

void BM_ImportLineEnds(benchmark::State& st) {
  const std::string& path = table_file();
  std::vector<char> buffer(1 << 16);
  for (auto _ : st) {
    FILE* f = fopen(path.c_str(), "rb");
    long lines = 0;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), f)) > 0) {
      const char* p = buffer.data();
      const char* end = p + got;
      while ((p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++lines;
        ++p;
      }
    }
    fclose(f);
    benchmark::DoNotOptimize(lines);
  }
}

}  // namespace

BENCHMARK(BM_ImportReader)->Name("import/reader")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
BENCHMARK(BM_ImportPlainLoop)->Name("import/fgets_strtod")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
BENCHMARK(BM_ImportLineEnds)->Name("import/memchr")->Apply([](benchmark::internal::Benchmark* b) {
  tamrel_bench::ratio_timing(b, 1.0);
});
