#!/usr/bin/env bash
# Builds the fuzzers with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (the fuzz preset, build/fuzz) and runs each for a bounded time, starting from its seed corpus under
# tests/fuzz/corpus/. Fails on the first finding; the input that shows it is kept under
# build/fuzz/findings/ (add it to the corpus once the fault is fixed).
#   FUZZ_SECONDS  time per fuzzer (default 60)
#   JOBS          parallel build jobs (default: every core; scripts/jobs.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/fuzz  # the fuzz preset's folder
seconds=${FUZZ_SECONDS:-60}
source "$root/scripts/jobs.sh"
fuzzers=(decimal_fuzzer weight_table_fuzzer scene_fuzzer session_fuzzer lwo_fuzzer gltf_fuzzer)

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(preset_jobs build fuzz)"

mkdir -p "$build/findings"
for fuzzer in "${fuzzers[@]}"; do
  # New inputs go to the build tree; the seed corpus in the sources is only read.
  work="$build/corpus/$fuzzer"
  mkdir -p "$work"
  echo "==== $fuzzer: ${seconds} s"
  # Tables and scenes may ask for up to 2 GiB, which the plug-in may allocate without touching.
  if ! "$build/tests/fuzz/$fuzzer" "$work" "$root/tests/fuzz/corpus/$fuzzer" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$fuzzer-" 2>"$build/$fuzzer.log"; then
    tail -n 60 "$build/$fuzzer.log"
    echo "fuzz: $fuzzer found a fault; the input is under $build/findings/"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/$fuzzer.log" || true
done
echo "fuzz: no findings"
