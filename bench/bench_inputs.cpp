/*
 * Makes repeatable benchmark input: grid sizes, a weight table file and that table's weights as
 * floats. The file and the floats come from one generator with a fixed start, so they agree value
 * for value.
 */
#include "bench_inputs.h"

#include <cstdio>
#include <cstdlib>

namespace tamrel_bench {

void grid_of(long points, uint32_t* width, uint32_t* height) {
  *width = 100;
  const auto square = [&] { return int64_t{*width} * *width; };
  while (square() < points) *width *= 10;
  // 100000 points are no such square, so the grid becomes 400 x 250.
  if (square() != points) *width = static_cast<uint32_t>(points / 250);
  *height = static_cast<uint32_t>(points / *width);
}

namespace {

// The table's values in order, each given to `use` as the number it writes with six decimals.
template <class Use>
void each_table_value(long values, Use use) {
  uint32_t x = 12345;
  for (long i = 0; i < values; ++i) {
    // The arithmetic wraps at 32 bits; the top 24 bits divided by 2^24 give a value from 0 to just
    // below 1.
    x = x * 1664525u + 1013904223u;
    use(static_cast<double>(x >> 8) / 16777216.0);
  }
}

}  // namespace

bool write_table(const std::string& path, long values) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "Grid\n%ld\n", values);
  each_table_value(values, [&](double value) { std::fprintf(f, "%.6f\n", value); });
  // Closing flushes the last buffered text, so a write that fails there is reported too.
  return std::fclose(f) == 0;
}

std::vector<float> table_weights(long values) {
  std::vector<float> out;
  out.reserve(static_cast<size_t>(values));
  char text[32];
  each_table_value(values, [&](double value) {
    std::snprintf(text, sizeof text, "%.6f", value);
    out.push_back(std::strtof(text, nullptr));
  });
  return out;
}

}  // namespace tamrel_bench
