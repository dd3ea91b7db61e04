#!/usr/bin/env bash
# Static analysis: clang-tidy with the tree's .clang-tidy (bugprone, cert, performance,
# readability and the clang static analyzer's checks) over every source file of the plug-in
# (src/) and the stand-in host (host/), as the Linux build compiles them. Any finding fails.
# The compile commands come from a configuration of its own, build/tidy (configured, not built).
# Usage: scripts/clang-tidy.sh [FILE...]     (default: every file of src/ and host/)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
build=$root/build/tidy

command -v clang-tidy >/dev/null && command -v run-clang-tidy >/dev/null ||
  { echo "clang-tidy: clang-tidy is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  files=("$root/src/" "$root/host/")
fi
# run-clang-tidy takes regular expressions of the files in the compile commands.
patterns=()
for f in "${files[@]}"; do
  patterns+=("^$(realpath -m "$f" | sed 's/[.[\*^$]/\\&/g')")
done
log=$build/clang-tidy.log
if run-clang-tidy -p "$build" -j "${JOBS:-4}" -quiet "${patterns[@]}" >"$log" 2>&1; then
  echo "clang-tidy: no finding in ${files[*]#"$root/"}"
else
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): ' | sort -u >&2 || cat "$log" >&2
  echo "clang-tidy: findings above (the whole output: $log)" >&2
  exit 1
fi
