#!/usr/bin/env bash
# Builds and tests everything: the Linux build, the sanitizer build and the Windows build (its
# tests under Wine), then a whole user session of the Windows DLL under Wine on a virtual display
# compared with the Linux build, then the further checks below. Installs what it needs first (root on a
# fresh machine). Idempotent. Ends with one line: "test-all: PASSED" or "test-all: FAILED: ...".
#
# Each step is one line in the list at the end; a failed step fails the run, and the steps
# after it still run so that one run shows every failure.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc)
failed=()
summary=()

# step NAME COMMAND...: runs the command, records its result.
step() {
  local name=$1
  shift
  echo
  echo "==== $name: $*"
  local start=$SECONDS
  if "$@"; then
    summary+=("ok      $name ($((SECONDS - start)) s)")
  else
    summary+=("FAILED  $name ($((SECONDS - start)) s)")
    failed+=("$name")
    return 1
  fi
}

# ctest_preset PRESET: runs the preset's tests; CTest's own summary line goes to the summary.
ctest_line=""
ctest_preset() {
  local log status
  log=$(mktemp)
  ctest --preset "$1" -j "$jobs" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  ctest_line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n1)
  rm -f "$log"
  return "$status"
}

# preset NAME: configure, build and test one preset of CMakePresets.json.
preset() {
  step "configure $1" cmake --preset "$1" || return 0
  step "build $1" cmake --build --preset "$1" -j "$jobs" || return 0
  ctest_line=""
  step "test $1" ctest_preset "$1"
  summary+=("          ${ctest_line:-(no CTest summary)}")
}

# ---- the steps ----
# (The benchmarks are not tests: scripts/bench.sh runs them and prints their ratios.)
step "install dependencies" scripts/install-deps.sh
preset native
preset sanitize
preset win32
step "user session: Windows DLL under Wine against the Linux build" scripts/wine-session.sh
# The validator runs on both builds in their tests; here the Linux runner reads the DLL's file.
step "validator: the Windows DLL's file in the Linux runner" build/native/host/tools/tamrel-host validate build/win32/Tamrel.mp
step "fuzz (libFuzzer, 60 s per fuzzer)" env FUZZ_SECONDS="${FUZZ_SECONDS:-60}" scripts/fuzz.sh
step "valgrind: example session" scripts/valgrind-session.sh
step "clang-tidy and the static analyzer: plug-in and stand-in host" scripts/clang-tidy.sh
step "release package (build/release)" scripts/release.sh build/release
step "release: reproducible, unpacked DLL under Wine" scripts/check-release.sh build/release

# ---- result ----
echo
echo "==== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -eq 0 ]; then
  echo "test-all: PASSED"
else
  echo "test-all: FAILED: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')"
  exit 1
fi
