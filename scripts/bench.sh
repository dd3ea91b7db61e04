#!/usr/bin/env bash
# Builds the benchmarks (Release, build/bench) and runs them. Every target is a ratio of two
# timings of the same run; the table at the end gives each with its limit and PASS or FAIL, and
# the exit status is 1 when a target is missed. Extra arguments go to the benchmark program
# (e.g. --benchmark_filter=import).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAMREL_BENCH_BUILD:-$root/build/bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMREL_BENCH=ON -DTAMREL_TESTS=OFF >/dev/null
cmake --build "$build" --target tamrel_bench -j "$(nproc)"
# Freed memory stays with the process: every run builds a fresh host, and without this only the
# large runs would hand their memory back and fault it in again, which is no cost of the code.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=2147483647:glibc.malloc.trim_threshold=2147483647
echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
exec "$build/bench/tamrel_bench" --benchmark_color=false "$@"
