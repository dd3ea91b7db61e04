#!/usr/bin/env bash
# Checks the Windows Tamrel.mp as a user's machine sees it:
#  - a PE32 (i386) DLL;
#  - exports exactly messiahAPI, messiahEntry and messiahExit, undecorated, by name;
#  - imports only DLLs that ship with Windows (no compiler runtime DLLs);
#  - carries a version resource whose numbers and texts are the version in the tree's VERSION;
#  - loading it runs none of its own code: its constructor list, C initialiser lists, TLS
#    callbacks, entry point and DllMain are exactly those of a DLL linked by the same toolchain
#    with the same flags from an empty source (the C runtime's own entries).
#
# Usage: check_dll.sh SHIPPED_DLL UNSTRIPPED_DLL DLL_MAP BASELINE_DLL BASELINE_MAP
# SHIPPED_DLL is the file users get; UNSTRIPPED_DLL and DLL_MAP come from the same link.
set -euo pipefail

if [ $# -ne 5 ]; then
  echo "usage: $0 SHIPPED_DLL UNSTRIPPED_DLL DLL_MAP BASELINE_DLL BASELINE_MAP" >&2
  exit 2
fi
shipped=$1 unstripped=$2 dll_map=$3 baseline=$4 baseline_map=$5
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
nm=${NM:-i686-w64-mingw32-nm}
windres=${WINDRES:-i686-w64-mingw32-windres}
version_file=$(dirname "${BASH_SOURCE[0]}")/../../VERSION

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for f in "$shipped" "$unstripped" "$dll_map" "$baseline" "$baseline_map"; do
  [ -f "$f" ] || { echo "FAIL: missing $f" >&2; exit 1; }
done

# ---- header ----------------------------------------------------------------------------------
header=$("$objdump" -p "$shipped")
grep -q 'file format pei-i386' <<<"$header" || fail "$shipped is not a pei-i386 image"
grep -qE '^Magic[[:space:]]+010b' <<<"$header" || fail "$shipped is not PE32 (optional header magic 010b)"
sed -n '/^Characteristics/,/^$/p' <<<"$header" | grep -qx $'\tDLL' || fail "$shipped is not marked as a DLL"

# ---- exports ---------------------------------------------------------------------------------
# The name table, in order, and the number of entries of the address table (an export by ordinal
# only would show there and not among the names).
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$header" |
  sed -nE 's/^[[:space:]]+\[ *[0-9]+\] (.*)$/\1/p')
expected_exports=$'messiahAPI\nmessiahEntry\nmessiahExit'
if [ "$exports" != "$expected_exports" ]; then
  fail "exported names differ from messiahAPI, messiahEntry, messiahExit:"
  diff <(echo "$expected_exports") <(echo "$exports") >&2 || true
fi
address_entries=$(sed -nE 's/^[[:space:]]+Export Address Table[[:space:]]+([0-9a-f]+)$/\1/p' <<<"$header" | head -n1)
[ "$((16#${address_entries:-0}))" -eq 3 ] || fail "export address table has ${address_entries:-no} entries, not 3"

# ---- imports ---------------------------------------------------------------------------------
# DLLs present on every Windows installation the plug-in supports.
system_dlls=" kernel32.dll msvcrt.dll comdlg32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comctl32.dll "
imports=$(sed -nE 's/^[[:space:]]+DLL Name: (.*)$/\1/p' <<<"$header")
[ -n "$imports" ] || fail "no import table found"
while read -r dll; do
  [ -n "$dll" ] || continue
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  [[ "$system_dlls" == *" $lower "* ]] || fail "imports $dll, which does not ship with Windows"
done <<<"$imports"
# The open-file dialog comes from the system's comdlg32.
sed -n '/DLL Name: [Cc][Oo][Mm][Dd][Ll][Gg]32/,/^$/p' <<<"$header" | grep -qw GetOpenFileNameA ||
  fail "GetOpenFileNameA is not imported from comdlg32"

# ---- version resource ------------------------------------------------------------------------
# Read back from the shipped file by the resource compiler itself, as resource script text.
version=$(head -n1 "$version_file")
IFS=. read -r major minor patch <<<"$version"
if ! resource=$("$windres" -i "$shipped" -O rc 2>&1); then
  fail "the resources of $shipped cannot be read: $resource"
fi
grep -q '^1 VERSIONINFO$' <<<"$resource" || fail "$shipped has no version resource"
for field in FILEVERSION PRODUCTVERSION; do
  grep -qx " $field $major, $minor, $patch, 0" <<<"$resource" ||
    fail "$field is not $major, $minor, $patch, 0: $(grep " $field " <<<"$resource" || echo none)"
done
grep -qx ' FILETYPE 0x2' <<<"$resource" || fail "the version resource does not call the file a DLL"
expected_texts=(
  "FileVersion=$version" "ProductVersion=$version" "ProductName=Tamrel.mp"
  "OriginalFilename=Tamrel.mp" "FileDescription=*" "LegalCopyright=Copyright (C) *"
)
for expected in "${expected_texts[@]}"; do
  key=${expected%%=*} pattern=${expected#*=}
  value=$(sed -nE "s/^ +VALUE \"$key\", \"(.*)\"$/\1/p" <<<"$resource")
  # shellcheck disable=SC2053 # the expected text is a pattern
  [[ -n "$value" && "$value" == $pattern ]] || fail "version text $key is \"$value\", not \"$pattern\""
done

# ---- what loading runs -----------------------------------------------------------------------
# Prints the 32-bit little-endian words of FILE between the virtual addresses START and END (hex).
words() {
  [ "$((16#$3))" -gt "$((16#$2))" ] || return 0
  "$objdump" -s --start-address="0x$2" --stop-address="0x$3" "$1" | awk '
    /^ [0-9a-f]+ / {
      sub(/^ [0-9a-f]+ /, "")
      n = split(substr($0, 1, 35), g, " ")
      for (i = 1; i <= n; i++)
        if (length(g[i]) == 8)
          print substr(g[i], 7, 2) substr(g[i], 5, 2) substr(g[i], 3, 2) substr(g[i], 1, 2)
    }'
}
hex_add() { printf '%08x' $((16#$1 + $2)); }

# The names of FILE's symbols at each address read on standard input; section symbols only
# where nothing else is there.
names() {
  local syms
  syms=$("$nm" "$1")
  while read -r addr; do
    [ -n "$addr" ] || continue
    awk -v a="$addr" '$1 == a && NF >= 3 { if ($3 ~ /^\./) dot = dot " " $3; else named = named " " $3 }
      END { s = named != "" ? named : dot; if (s == "") s = " ?" a; print substr(s, 2) }' <<<"$syms"
  done
}
symbol_address() { "$nm" "$1" | awk -v s="$2" '$3 == s { print $1; exit }'; }

# Constructors: the words between __CTOR_LIST__'s -1 and its terminating 0.
constructors() {
  local start end
  start=$(symbol_address "$1" ___CTOR_LIST__)
  end=$(symbol_address "$1" ___DTOR_LIST__)
  [ -n "$start" ] && [ -n "$end" ] || { echo "no __CTOR_LIST__"; return; }
  words "$1" "$(hex_add "$start" 4)" "$end" | grep -vx -e 00000000 -e ffffffff | names "$1" | sort
}

# C initialisers run by the DLL start-up code: the words between a list's two markers.
initialisers() {
  local start end
  start=$(symbol_address "$1" "$2")
  end=$(symbol_address "$1" "$3")
  [ -n "$start" ] && [ -n "$end" ] || { echo "no $2"; return; }
  words "$1" "$(hex_add "$start" 4)" "$end" | grep -vx 00000000 | names "$1" | sort
}

# TLS callbacks: the zero-terminated array that the TLS directory's AddressOfCallBacks names.
tls_callbacks() {
  local p base dir_rva dir callbacks list
  p=$("$objdump" -p "$1")
  base=$(sed -nE 's/^ImageBase[[:space:]]+([0-9a-f]+)$/\1/p' <<<"$p")
  dir_rva=$(sed -nE 's/^Entry 9 ([0-9a-f]+) [0-9a-f]+ Thread Storage Directory.*/\1/p' <<<"$p")
  if [ -z "$dir_rva" ] || [ "$((16#$dir_rva))" -eq 0 ]; then
    echo "no TLS directory"
    return
  fi
  dir=$(hex_add "$base" $((16#$dir_rva)))
  callbacks=$(words "$1" "$(hex_add "$dir" 12)" "$(hex_add "$dir" 16)")
  [ "$callbacks" != 00000000 ] || return 0
  # Read a bounded stretch and stop at the terminating zero.
  list=$(words "$1" "$callbacks" "$(hex_add "$callbacks" 64)" | awk '$1 == "00000000" { exit } { print }')
  names "$1" <<<"$list" | sort
}

entry_point() {
  local p base entry
  p=$("$objdump" -p "$1")
  base=$(sed -nE 's/^ImageBase[[:space:]]+([0-9a-f]+)$/\1/p' <<<"$p")
  entry=$(sed -nE 's/^AddressOfEntryPoint[[:space:]]+([0-9a-f]+)$/\1/p' <<<"$p")
  hex_add "$base" $((16#$entry)) | names "$1"
}

# The input file (archive member or object, without its directory) that defines each of the
# DLL start-up symbols, from a linker map.
startup_definers() {
  awk '
    # An input section line: " .sect  0xADDR  0xSIZE  FILE", or its second half when the
    # section name had a line of its own.
    /^ [^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ { file = $4 }
    /^ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ { file = $3 }
    /^ +0x[0-9a-f]+ +(DllMain@12|DllEntryPoint@12|DllMainCRTStartup@12|_DllMain@12|_DllMainCRTStartup@12)$/ {
      f = file; sub(/.*\//, "", f); print $2 " " f
    }' "$1" | sort -u
}

compare() {
  local what=$1 ours=$2 theirs=$3
  if [ "$ours" != "$theirs" ]; then
    fail "$what differ from the C runtime's own (baseline DLL):"
    diff <(echo "$theirs") <(echo "$ours") | sed 's/^/    /' >&2 || true
  fi
}

compare "constructors (__CTOR_LIST__)" "$(constructors "$unstripped")" "$(constructors "$baseline")"
compare "C initialisers (.CRT\$XI)" "$(initialisers "$unstripped" ___xi_a ___xi_z)" "$(initialisers "$baseline" ___xi_a ___xi_z)"
compare "C++ initialisers (.CRT\$XC)" "$(initialisers "$unstripped" ___xc_a ___xc_z)" "$(initialisers "$baseline" ___xc_a ___xc_z)"
compare "TLS callbacks (.CRT\$XL)" "$(tls_callbacks "$unstripped")" "$(tls_callbacks "$baseline")"
compare "entry point" "$(entry_point "$unstripped")" "$(entry_point "$baseline")"
compare "start-up symbols' definers" "$(startup_definers "$dll_map")" "$(startup_definers "$baseline_map")"
[ -n "$(startup_definers "$dll_map")" ] || fail "no DllMain found in $dll_map"

# The shipped file is the unstripped one less its symbols: same exports and the same code.
[ "$("$objdump" -p "$unstripped" | grep -E '^(AddressOfEntryPoint|SizeOfCode|Entry 9)')" = \
  "$(grep -E '^(AddressOfEntryPoint|SizeOfCode|Entry 9)' <<<"$header")" ] ||
  fail "$shipped and $unstripped are not the same link"

if [ "$failures" -ne 0 ]; then
  echo "check_dll: $failures check(s) failed for $shipped" >&2
  exit 1
fi
echo "check_dll: $shipped: PE32 i386 DLL, version $version, exports ${exports//$'\n'/ }, imports ${imports//$'\n'/ }; load-time entries as the C runtime's:"
echo "  constructors: $(constructors "$unstripped" | tr '\n' ' ')"
echo "  TLS callbacks: $(tls_callbacks "$unstripped" | tr '\n' ' ')"
