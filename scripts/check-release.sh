#!/usr/bin/env bash
# Checks a release made by scripts/release.sh, as a user would receive it:
#
#  1. Reproducible: a copy of the tree in another folder, released into another folder, gives a
#     byte-identical Tamrel.mp, tamrel-host.exe, zip and debug zip (the DLL's linker map); and
#     release.sh refuses to package when the change log's top section is not the version in
#     VERSION.
#  2. SHA256SUMS matches the zip and, unpacked, the DLL; the zip holds exactly the package's files.
#  3. Unpacked into a fresh folder, the DLL runs under Wine in tamrel-host.exe: it loads with both
#     modules and shows the tree's version, and the example painting session runs on it with the
#     package's own example table, with the same output as the Linux build gives. The Linux
#     runner reads the same version from the unpacked DLL. The unpacked tamrel-host.exe validates
#     the unpacked DLL: the user guide's own commands, run as they stand in the unpacked folder
#     (the plug-in named relative to it), pass with every check run.
#
# Usage: scripts/check-release.sh [RELEASE_DIR]
# Without RELEASE_DIR, runs scripts/release.sh into build/release first. Needs the native and
# win32 builds (for tamrel-host and tamrel-host.exe). Leaves its files in build/release-check/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
work=$root/build/release-check
win_host=$root/build/win32/host/tools/tamrel-host.exe
native_host=$root/build/native/host/tools/tamrel-host
native_plugin=$root/build/native/Tamrel.mp

say() { echo "check-release: $*"; }
failures=0
fail() {
  echo "check-release: FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "check-release: FAIL: $*" >&2
  exit 1
}

for f in "$win_host" "$native_host" "$native_plugin"; do
  [ -f "$f" ] || die "missing $f (build the native and win32 presets first)"
done
# The date release.sh gives the zip's entries, the same for both builds.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
if [ $# -ge 1 ]; then
  release=$(cd "$1" && pwd)
else
  release=$root/build/release
  scripts/release.sh "$release"
fi
version=$(head -n1 VERSION)
name=Tamrel-$version
zip=$release/$name-win32.zip
[ -f "$zip" ] && [ -f "$release/SHA256SUMS" ] || die "no $zip and SHA256SUMS in $release"

rm -rf "$work"
mkdir -p "$work"

# ---- 1. reproducible -------------------------------------------------------------------------
# The tree's files (tracked, and new ones not ignored), copied without the build folder, in a
# folder of another name and depth.
copy=$work/another/checkout
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar -c --null -T - | tar -x -C "$copy"
say "building the release again from $copy"
"$copy/scripts/release.sh" "$work/again" >"$work/again.log" 2>&1 || {
  cat "$work/again.log" >&2
  die "the second release build failed"
}
for f in "$name-win32.zip" "$name-win32-debug.zip" "$name/Tamrel.mp" "$name/tamrel-host.exe" \
  "$name/examples/spider-LICENSE.txt"; do
  first=$(sha256sum <"$release/$f" | cut -d' ' -f1)
  second=$(sha256sum <"$work/again/$f" | cut -d' ' -f1)
  if [ "$first" = "$second" ]; then
    say "reproducible: $f $first"
  else
    fail "$f differs between the two builds: $first and $second"
    cmp -l "$release/$f" "$work/again/$f" | head -n 5 >&2 || true
  fi
done

sed -i '0,/^## /s/^## .*/## Unreleased/' "$copy/CHANGELOG.md"
if "$copy/scripts/release.sh" "$work/refused" >"$work/refused.log" 2>&1; then
  fail "release.sh packaged a tree whose CHANGELOG.md's top section is \"Unreleased\""
else
  grep -q 'top section is "Unreleased", not the version in VERSION' "$work/refused.log" ||
    fail "release.sh refused the \"Unreleased\" change log without saying why: $(cat "$work/refused.log")"
fi

# ---- 2. the package ----------------------------------------------------------------------------
unpacked=$work/unpacked
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
expected_files=$(printf '%s\n' "$name/CHANGELOG.txt" "$name/Tamrel.mp" "$name/USER-GUIDE.txt" \
  "$name/examples/grid.wt" "$name/examples/skin.lwo" "$name/examples/spider.wt" "$name/examples/spider.obj" "$name/examples/spider-LICENSE.txt" \
  "$name/tamrel-host.exe" "$name/view.png" | LC_ALL=C sort)
actual_files=$(cd "$unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual_files" = "$expected_files" ] ||
  fail "the zip holds other files than expected: $(diff <(echo "$expected_files") <(echo "$actual_files") | tr '\n' ' ')"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the release folder"
(cd "$unpacked" && grep " $name/Tamrel.mp\$" "$release/SHA256SUMS" | sha256sum --quiet -c -) ||
  fail "SHA256SUMS does not match the unpacked Tamrel.mp"

# ---- 3. the unpacked DLL at work -----------------------------------------------------------------
dll=$unpacked/$name/Tamrel.mp
examples=$unpacked/$name/examples
# The example session runs beside the package's example tables, on a fresh Wine prefix and a
# virtual display (the runner answers the system's open-file dialog).
cp examples/paint.session "$examples/"
wine_run=(xvfb-run -a "$root/cmake/wine-run.sh" --prefix "$work/wine")

say "loading the unpacked DLL in tamrel-host.exe under Wine"
EXPECT_VERSION=$version tests/dll/check_host_run.sh "$win_host" "Z:$dll" "${wine_run[@]}" >"$work/load.txt" 2>&1 ||
  fail "the unpacked DLL does not load as it should under Wine: $(cat "$work/load.txt")"

say "running paint.session on the unpacked DLL under Wine"
# Standard output only: Wine and the X server say things of their own on standard error.
if ! "${wine_run[@]}" "$win_host" "Z:$dll" "Z:$examples/paint.session" >"$work/paint.wine.txt" 2>"$work/paint.wine.err"; then
  cat "$work/paint.wine.txt" "$work/paint.wine.err" >&2
  fail "paint.session failed on the unpacked DLL"
fi
mkdir -p "$work/native"
cp examples/paint.session examples/grid.wt "$work/native/"
"$native_host" "$native_plugin" "$work/native/paint.session" >"$work/paint.native.txt" ||
  fail "paint.session failed on the Linux build"
diff "$work/paint.native.txt" "$work/paint.wine.txt" >&2 ||
  fail "paint.session's output on the unpacked DLL differs from the Linux build's"

# The user guide's commands, each a line of a code block that starts with "tamrel-host.exe", run
# in the unpacked folder as a user types them there (a trailing "> FILE" as cmd.exe takes it).
# Only plain words are taken: a line with anything a shell would read otherwise is refused.
folder=$unpacked/$name
guide_commands=$(sed -n 's/^ *\(tamrel-host\.exe .*\)$/\1/p' docs/user-guide.md)
[ -n "$guide_commands" ] || fail "the user guide gives no tamrel-host.exe command"
while IFS= read -r line; do
  [[ $line =~ ^tamrel-host\.exe(\ [A-Za-z0-9._:\\-]+)*(\ \>\ [A-Za-z0-9._-]+)?$ ]] ||
    { fail "the user guide's command is not plain words: $line"; continue; }
  read -r -a words <<<"${line#tamrel-host.exe }"
  output=$work/guide-$(echo "$line" | tr -c 'A-Za-z0-9\n' '-' | cut -c1-60).txt
  if [ "${#words[@]}" -ge 2 ] && [ "${words[-2]}" = ">" ]; then
    output=$folder/${words[-1]}
    words=("${words[@]:0:${#words[@]}-2}")
  fi
  say "the user guide's command, in the unpacked folder: $line"
  status=0
  (cd "$folder" && "${wine_run[@]}" tamrel-host.exe "${words[@]}" >"$output" 2>"$output.err") || status=$?
  [ "$status" -eq 0 ] || { cat "$output" >&2; fail "\"$line\" exited with $status"; continue; }
  if [ "${words[0]}" = validate ] && [ "${words[1]}" = fuzz ]; then
    [ "$(tail -n1 "$output")" = "fuzz: no failure" ] || fail "\"$line\" ends \"$(tail -n1 "$output")\""
  elif [ "${words[0]}" = validate ] && [ "${words[1]}" != --list ]; then
    summary=$(tail -n1 "$output")
    # A warning (time-budgets on a busy machine) is no failure.
    [[ $summary =~ ^validate:\ [1-9][0-9]*\ passed,\ 0\ failed,\ [0-9]+\ skipped(,\ [0-9]+\ warnings?)?$ ]] ||
      fail "\"$line\" ends \"$summary\""
    json=""
    for ((i = 1; i + 1 < ${#words[@]}; i++)); do [ "${words[i]}" = --json ] && json=$folder/${words[i + 1]}; done
    # The spider case names its mesh in the report (a backslash is written \\ in JSON).
    [ -n "$json" ] && grep -q '^PASSED  example-sessions' "$output" &&
      grep -qF '\\examples\\spider.obj' "$json" ||
      fail "\"$line\": the example sessions did not run the spider with the mesh shipped beside tamrel-host.exe"
    grep -E '^SKIPPED' -A1 "$output" | sed 's/^/check-release:   /'
  fi
done <<<"$guide_commands"

grep -qx "version: $version" <("$native_host" "$dll" 2>&1 || true) ||
  fail "the Linux tamrel-host does not read version $version from the unpacked DLL"

if [ "$failures" -ne 0 ]; then
  echo "check-release: $failures check(s) failed" >&2
  exit 1
fi
say "$zip: reproducible, hashes match, the unpacked DLL $version runs under Wine and passes the shipped validator"
