#!/usr/bin/env bash
# Static analysis: clang-tidy with the tree's .clang-tidy (bugprone, cert, performance,
# readability and the clang static analyzer's checks) over every source file of the plug-in
# (src/) and the stand-in host (host/), twice: as the Linux build compiles them, and as the
# 32-bit Windows build does (its own branches, 32-bit sizes). Any finding fails.
# The compile commands come from the presets tidy and tidy-win32 (build/tidy, build/tidy-win32:
# configured, not built).
# Usage: scripts/clang-tidy.sh [FILE...]     (default: every file of src/ and host/)
#   JOBS  parallel clang-tidy runs (default: every core; scripts/jobs.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
source scripts/jobs.sh

command -v clang-tidy >/dev/null && command -v run-clang-tidy >/dev/null ||
  { echo "clang-tidy: clang-tidy is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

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

# configure PRESET DIR: the compile commands of a preset, without building it.
configure() {
  mkdir -p "$(dirname "$2")"
  cmake --preset "$1" >"$2.configure.log" 2>&1 || { cat "$2.configure.log" >&2; return 1; }
}

# tidy NAME DIR [CLANG-TIDY ARGS...]: runs clang-tidy on the files with DIR's compile commands.
failed=0
tidy() {
  local name=$1 dir=$2
  shift 2
  local log=$dir/clang-tidy.log
  if run-clang-tidy -p "$dir" -j "$jobs" -quiet "$@" "${patterns[@]}" >"$log" 2>&1; then
    echo "clang-tidy ($name): no finding in ${files[*]#"$root/"}"
  else
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): ' | sort -u >&2 || cat "$log" >&2
    echo "clang-tidy ($name): findings above (the whole output: $log)" >&2
    failed=1
  fi
}

configure tidy build/tidy
tidy Linux build/tidy

# The Windows build's commands are the mingw compiler's: clang reads them for the mingw target,
# with the mingw compiler's own C++ headers, less the one option that only GCC knows.
mingw=i686-w64-mingw32-g++-posix
# tamrel-view is left out here (the preset sets TAMREL_VIEW off): its SDL2 headers exist only once
# the win32 build has built SDL2 (its Windows-only file, dialog_watch.cpp, is checked in the Linux
# pass as far as it compiles).
configure tidy-win32 build/tidy-win32
sed -i 's/ -fno-keep-inline-dllexport//g' build/tidy-win32/compile_commands.json
windows_args=(-extra-arg=--target=i686-w64-mingw32 -extra-arg=-nostdinc++)
while read -r dir; do
  windows_args+=("-extra-arg=-isystem$dir")
done < <("$mingw" -xc++ -E -v /dev/null 2>&1 | sed -n '/#include <...> search starts here/,/End of search/p' |
  sed -n 's|^ \(.*/include/c++.*\)$|\1|p')
tidy Windows build/tidy-win32 "${windows_args[@]}"

exit "$failed"
