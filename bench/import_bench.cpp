// Reading weight tables of 10^5, 10^6 and 10^7 values: the plug-in's reader against a reader
// that reads the file at once and converts each line with std::from_chars, a plain fgets and
// strtod loop, and a pass that only finds the line ends.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "bench_support.h"
#include "weights/weight_table_reader.h"

namespace {

// Gives the path of the table with this many values, writing it on the first request. Callers ask
// for it before their timed loop, so generating the file is not measured.
const std::string& table_file(long values) {
  // Map elements do not move when others are added, so a returned reference stays valid for the
  // life of the process.
  static std::map<long, std::string> paths;
  std::string& p = paths[values];
  if (!p.empty()) return p;
  p = tamrel_bench::scratch_path("table-" + std::to_string(values) + ".wt");
  FILE* f = fopen(p.c_str(), "wb");
  if (f == nullptr) abort();
  fprintf(f, "Bench\n%ld\n", values);
  uint32_t x = 12345;
  for (long i = 0; i < values; ++i) {
    x = x * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a value from 0 up to just under 1: x >> 8 of 8388608 is
    // written as 0.500000.
    fprintf(f, "%.6f\n", static_cast<double>(x >> 8) / 16777216.0);
  }
  fclose(f);
  return p;
}

// Loads the same file into one WeightState each round; a result other than 1 or a wrong point
// count marks the run as failed.
void BM_ImportReader(benchmark::State& st) {
  tamrel_bench::World w;
  WeightState state;
  memset(&state, 0, sizeof state);
  snprintf(state.filename, sizeof state.filename, "%s", table_file(st.range(0)).c_str());
  for (auto _ : st) {
    if (load_ascii_weights(&state) != 1 || state.pcount != static_cast<uint32_t>(st.range(0))) {
      st.SkipWithError("reader failed");
    }
    benchmark::DoNotOptimize(state.w_table);
    // Drops any messages the host kept, so the record cannot grow with the number of iterations.
    w.host.clear_messages();
  }
  // Only the state left by the last round is freed here; within the loop each load starts from the
  // state the previous one left.
  free_w_table(&state);
}

void BM_ImportPlainLoop(benchmark::State& st) {
  const std::string& path = table_file(st.range(0));
  for (auto _ : st) {
    FILE* f = fopen(path.c_str(), "r");
    // Room for 20 characters and the terminator; a value line such as "0.123456" takes 9 with its
    // newline.
    char line[21];
    char name[21];
    if (fgets(name, sizeof name, f) == nullptr || fgets(line, sizeof line, f) == nullptr) st.SkipWithError("short");
    const long n = strtol(line, nullptr, 10);
    // Allocated and freed within the loop, so the cost of the table is part of the timing.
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

// What any C++ engineer writes: the whole file in one fread, then std::from_chars line by line.
void BM_ImportFromChars(benchmark::State& st) {
  const std::string& path = table_file(st.range(0));
  for (auto _ : st) {
    FILE* f = fopen(path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    std::vector<char> bytes(static_cast<size_t>(size));
    if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) st.SkipWithError("short read");
    fclose(f);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    p = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p))) + 1;  // the name
    long n = 0;
    p = std::from_chars(p, end, n).ptr;
    std::vector<float> table(static_cast<size_t>(n));
    long read = 0;
    while (read < n && p < end) {
      const char* line_end = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
      if (line_end == nullptr) line_end = end;
      std::from_chars(p, line_end, table[static_cast<size_t>(read++)]);
      p = line_end + 1;
    }
    benchmark::DoNotOptimize(table.data());
    benchmark::DoNotOptimize(read);
  }
}

void BM_ImportLineEnds(benchmark::State& st) {
  const std::string& path = table_file(st.range(0));
  // One 64 KiB buffer serves all iterations, so its allocation is not timed.
  std::vector<char> buffer(1 << 16);
  for (auto _ : st) {
    FILE* f = fopen(path.c_str(), "rb");
    long lines = 0;
    size_t got = 0;
    // Blocks may end in the middle of a line; counting newlines alone still counts that line once.
    while ((got = fread(buffer.data(), 1, buffer.size(), f)) > 0) {
      const char* p = buffer.data();
      const char* end = p + got;
      // When a newline is the block's last byte, p reaches end and the next search covers zero
      // bytes, which gives null and ends the loop.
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

// Gives a benchmark its three table sizes; the timing settings then apply to each of them.
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Arg(10000000);
  tamrel_bench::ratio_timing(b, 0.5);
}

BENCHMARK(BM_ImportReader)->Name("import/reader")->Apply(sizes);
BENCHMARK(BM_ImportFromChars)->Name("import/fread_from_chars")->Apply(sizes);
BENCHMARK(BM_ImportPlainLoop)->Name("import/fgets_strtod")->Apply(sizes);
BENCHMARK(BM_ImportLineEnds)->Name("import/memchr")->Apply(sizes);
