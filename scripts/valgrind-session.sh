#!/usr/bin/env bash
# Example sessions under valgrind memcheck: tamrel-host runs examples/paint.session and
# examples/shrink.session on the built Tamrel.mp (the valgrind preset: no sanitizers,
# build/valgrind); then the session fuzzer's corpus is replayed the same way. Fails on any
# invalid access or any definite or indirect leak.
#   JOBS  parallel build jobs (default: every core; scripts/jobs.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/jobs.sh"
build=$root/build/valgrind  # the valgrind preset's folder

cd "$root"
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$(preset_jobs build valgrind)"

memcheck=(valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect)
# The session writes pictures and a scene next to itself: run it on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/*.wt "$root"/examples/*.session "$work"/
"${memcheck[@]}" "$build/host/tools/tamrel-host" "$build/Tamrel.mp" "$work/paint.session" >"$work/paint.out"
echo "valgrind: paint.session clean"
# Edit mode on a mesh that lost points: the brush reads positions of points the host no longer has.
"${memcheck[@]}" "$build/host/tools/tamrel-host" "$build/Tamrel.mp" "$work/shrink.session" >"$work/shrink.out"
echo "valgrind: shrink.session clean"
"${memcheck[@]}" "$build/tests/fuzz/session_fuzzer" "$root/tests/fuzz/corpus/session_fuzzer" 2>&1 | tail -n 1
echo "valgrind: session corpus clean"
