#!/usr/bin/env bash
# Loads Tamrel.mp in tamrel-host, as the animation host would at start-up, and checks what the
# host saw: initialised (status 0), both modules registered, no strictness failure, and the
# version the file carries: EXPECT_VERSION ("none" for a file without a version resource).
# Usage: [EXPECT_VERSION=V] check_host_run.sh TAMREL_HOST PLUGIN [RUNNER...]
# RUNNER (e.g. the Wine wrapper) is put before TAMREL_HOST.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 TAMREL_HOST PLUGIN [RUNNER...]" >&2
  exit 2
fi
host=$1 plugin=$2
shift 2

output=$("$@" "$host" "$plugin" 2>&1)
status=$?
echo "$output"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
[ "$status" -eq 0 ] || fail "tamrel-host exited with $status"
if [ -n "${EXPECT_VERSION:-}" ]; then
  grep -qx "version: $EXPECT_VERSION" <<<"$output" || fail "the version shown is not $EXPECT_VERSION"
fi
grep -qx 'status: 0 (initialised)' <<<"$output" || fail "the plug-in did not answer 0 to messiahEntry"
grep -q '^module "Tamrel":' <<<"$output" || fail "no module \"Tamrel\" was registered"
grep -q '^module "tamreldrag":' <<<"$output" || fail "no module \"tamreldrag\" was registered"
[ "$(grep -c '^module ' <<<"$output")" -eq 2 ] || fail "not exactly two modules were registered"
! grep -q '^failure: ' <<<"$output" || fail "the host recorded strictness failures"
[ "$failures" -eq 0 ]
