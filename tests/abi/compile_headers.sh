#!/usr/bin/env bash
# Compiles the interface headers (ABI_DIR/tamrel/*.h) with COMPILER in each language standard
# given: every header on its own, included twice (its guard), and all of them together, with
# -pedantic and every warning an error. A standard starting with "c++" is compiled as C++, any
# other as C. Each header that a standard rejects is named with the compiler's message.
#
# Usage: compile_headers.sh COMPILER ABI_DIR STANDARD...   (e.g. gcc abi c99 c11)
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 COMPILER ABI_DIR STANDARD..." >&2
  exit 2
fi
compiler=$1
abi=$2
shift 2

headers=()
for path in "$abi"/tamrel/*.h; do
  headers+=("tamrel/${path##*/}")
done
[ ${#headers[@]} -gt 0 ] || { echo "FAIL: no headers in $abi/tamrel" >&2; exit 1; }

failures=0
# compile STANDARD NAME SOURCE: compiles SOURCE (text) as a file of its own.
compile() {
  local standard=$1 name=$2 source=$3 language=c
  local -a flags=(-std="$standard" -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$abi")
  case $standard in
    c++*) language=c++ ;;
    *) flags+=(-Wstrict-prototypes) ;;
  esac
  local output
  if ! output=$(printf '%s' "$source" | "$compiler" -x "$language" "${flags[@]}" - 2>&1); then
    echo "FAIL: $name as $standard:" >&2
    echo "$output" >&2
    failures=$((failures + 1))
  fi
}

for standard in "$@"; do
  all=""
  for header in "${headers[@]}"; do
    compile "$standard" "$header" "#include \"$header\""$'\n'"#include \"$header\""$'\n'
    all+="#include \"$header\""$'\n'
  done
  compile "$standard" "all headers together" "$all"
done

if [ $failures -ne 0 ]; then
  echo "$failures of the compilations failed" >&2
  exit 1
fi
echo "${#headers[@]} headers compile with $compiler as $*, each on its own and all together"
