/*
 * Picks grid dimensions for a point count and writes a repeatable text table from a fixed-seed
 * integer generator.
 */
#include "bench_inputs.h"

#include <cstdio>

namespace tamrel_bench {

void grid_of(long points, uint32_t* width, uint32_t* height) {
  *width = 100;
  const auto square = [&] { return int64_t{*width} * *width; };
  while (square() < points) *width *= 10;
  // For 100000 points the loop stops at width 1000, whose square is 1000000, so width becomes 400
  // and height 250.
  if (square() != points) *width = static_cast<uint32_t>(points / 250);
  *height = static_cast<uint32_t>(points / *width);
}

bool write_table(const std::string& path, long values) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "Grid\n%ld\n", values);
  uint32_t x = 12345;
  for (long i = 0; i < values; ++i) {
    x = x * 1664525u + 1013904223u;
    std::fprintf(f, "%.6f\n", static_cast<double>(x >> 8) / 16777216.0);
  }
  return std::fclose(f) == 0;
}

}  // namespace tamrel_bench
