#!/usr/bin/env bash
# Checks a release made by scripts/release.sh, as a user would receive it:
#
#  1. Reproducible: a copy of the tree in another folder, released into another folder, gives a
#     byte-identical Tamrel.mp, tamrel-host.exe, zip and debug zip (the DLL's linker map).
#  2. SHA256SUMS matches the zip and, unpacked, the DLL; the zip holds exactly the package's files.
#  3. Unpacked into a fresh folder, the DLL runs under Wine in tamrel-host.exe: it loads with both
#     modules and shows the tree's version, and the example painting session runs on it with the
#     package's own example table, with the same output as the Linux build gives. The Linux
#     runner reads the same version from the unpacked DLL. The unpacked tamrel-host.exe validates
#     the unpacked DLL (the checks of the file, the entry and the example sessions).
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
for f in "$name-win32.zip" "$name-win32-debug.zip" "$name/Tamrel.mp" "$name/tamrel-host.exe"; do
  first=$(sha256sum <"$release/$f" | cut -d' ' -f1)
  second=$(sha256sum <"$work/again/$f" | cut -d' ' -f1)
  if [ "$first" = "$second" ]; then
    say "reproducible: $f $first"
  else
    fail "$f differs between the two builds: $first and $second"
    cmp -l "$release/$f" "$work/again/$f" | head -n 5 >&2 || true
  fi
done

# ---- 2. the package ----------------------------------------------------------------------------
unpacked=$work/unpacked
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
expected_files=$(printf '%s\n' "$name/CHANGELOG.txt" "$name/Tamrel.mp" "$name/USER-GUIDE.txt" \
  "$name/examples/grid.wt" "$name/examples/skin.lwo" "$name/examples/spider.wt" "$name/tamrel-host.exe" | LC_ALL=C sort)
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

say "validating the unpacked DLL with the unpacked tamrel-host.exe under Wine"
shipped_host=$unpacked/$name/tamrel-host.exe
if ! "${wine_run[@]}" "$shipped_host" validate "Z:$dll" --only library-format --only exports --only imports \
  --only version-resource --only entry-and-modules --only example-sessions >"$work/validate.txt" 2>"$work/validate.err"; then
  cat "$work/validate.txt" >&2
  fail "the shipped tamrel-host.exe does not pass the unpacked DLL"
fi
grep -qx 'validate: 6 passed, 0 failed, 0 skipped' "$work/validate.txt" ||
  fail "the shipped validator did not run its six checks: $(tail -n1 "$work/validate.txt")"

grep -qx "version: $version" <("$native_host" "$dll" 2>&1 || true) ||
  fail "the Linux tamrel-host does not read version $version from the unpacked DLL"

if [ "$failures" -ne 0 ]; then
  echo "check-release: $failures check(s) failed" >&2
  exit 1
fi
say "$zip: reproducible, hashes match, the unpacked DLL $version runs under Wine and passes the shipped validator"
