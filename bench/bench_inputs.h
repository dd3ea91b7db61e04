// What the benchmarks run on: a grid of a given number of points and a weight table of as many
// values, the same for every benchmark and both builds.
#ifndef TAMREL_BENCH_BENCH_INPUTS_H
#define TAMREL_BENCH_BENCH_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel_bench {

// A grid of 100 x 100, 1000 x 1000, ... points, or 250 rows of points / 250.
void grid_of(long points, uint32_t* width, uint32_t* height);

// A weight table "Grid" of `values` pseudo-random weights with six decimals ("0.123456"). False
// when the file cannot be written.
bool write_table(const std::string& path, long values);

// The weights of that table as a reader of it gets them: each six-decimal text read as a float.
std::vector<float> table_weights(long values);

}  // namespace tamrel_bench

#endif
