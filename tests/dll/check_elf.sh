#!/usr/bin/env bash
# Checks the Linux Tamrel.mp: an ELF shared library whose only visible symbols are the three entry
# points, which leaves GetOpenFileNameA for the loading process to provide, and (unless
# --instrumented: the sanitizers add constructors of their own) whose .init_array holds nothing
# but the toolchain's frame_dummy.
#
# Usage: check_elf.sh [--instrumented] TAMREL_MP
set -euo pipefail

check_init=1
if [ "${1:-}" = --instrumented ]; then
  check_init=0
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--instrumented] TAMREL_MP" >&2
  exit 2
fi
lib=$1
[ -f "$lib" ] || { echo "FAIL: missing $lib" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

head -c 4 "$lib" | grep -q $'^\x7fELF' || fail "$lib is not an ELF file"
readelf -hW "$lib" | grep -qE 'Type:[[:space:]]+DYN' || fail "$lib is not a shared object"

defined=$(nm -D --defined-only "$lib" | awk '{ print $2 " " $3 }' | sort)
expected=$'T messiahAPI\nT messiahEntry\nT messiahExit'
if [ "$defined" != "$expected" ]; then
  fail "visible symbols differ from the three entry points:"
  diff <(echo "$expected") <(echo "$defined") | sed 's/^/    /' >&2 || true
fi
nm -D --undefined-only "$lib" | awk '{ print $2 }' | grep -qx GetOpenFileNameA ||
  fail "GetOpenFileNameA is not left undefined for the loading process"

if [ "$check_init" -eq 1 ]; then
  # The .init_array words are relocated at load time: read their targets from the relocations.
  read -r start size < <(readelf -SW "$lib" |
    awk '{ sub(/^ *\[ *[0-9]+\] */, "") } $1 == ".init_array" { print $3 " " $5 }')
  entries=""
  if [ -n "${start:-}" ]; then
    syms=$(nm "$lib")
    entries=$(readelf -rW "$lib" | awk -v s=$((16#$start)) -v n=$((16#$size)) '
      function hex(h,   i, v) { v = 0; h = tolower(h); for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
      $1 ~ /^[0-9a-f]+$/ && hex($1) >= s && hex($1) < s + n {
        if ($3 ~ /RELATIVE/) print "addr " $NF; else print "sym " $5
      }' | while read -r kind what; do
      if [ "$kind" = addr ]; then
        awk -v a="$(printf '%016x' $((16#$what)))" '$1 == a { print $3; found = 1; exit } END { if (!found) print "?" a }' <<<"$syms"
      else
        echo "$what"
      fi
    done | sort)
  fi
  [ "$entries" = frame_dummy ] || fail ".init_array holds more than the toolchain's frame_dummy: $(echo $entries)"
fi

if [ "$failures" -ne 0 ]; then
  echo "check_elf: $failures check(s) failed for $lib" >&2
  exit 1
fi
echo "check_elf: $lib: visible ${defined//$'\n'/, }; GetOpenFileNameA left undefined$([ "$check_init" -eq 1 ] && echo "; .init_array: frame_dummy")"
