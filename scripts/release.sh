#!/usr/bin/env bash
# Cuts a release of the Windows plug-in. Builds Tamrel.mp in a clean sub-build of its own (only
# the product DLL, with the product toolchain) and the stand-in host's runner tamrel-host.exe
# with its validator in another (the tree for Windows without the tests), and packs them with
# the user guide, the change log and the example tables:
#
#   OUT_DIR/Tamrel-<version>-win32.zip    Tamrel-<version>/Tamrel.mp, tamrel-host.exe,
#                                          USER-GUIDE.txt (with view.png, its picture),
#                                          CHANGELOG.txt, examples/*.wt,
#                                          examples/spider.obj (the validator's spider mesh) and
#                                          examples/spider-LICENSE.txt
#   OUT_DIR/Tamrel-<version>-win32-debug.zip  Tamrel-<version>/Tamrel.map, the DLL's linker map
#   OUT_DIR/SHA256SUMS                     the zips' hashes and the DLL's
#   OUT_DIR/Tamrel-<version>/              what the zip holds
#
# The version is the one in VERSION, and the top section of CHANGELOG.md must be that version's.
# The same sources give the same bytes in any folder: the DLL has no time stamp and no build
# path, and the zip's entries are sorted, dated SOURCE_DATE_EPOCH (by default the time of the
# last commit) and stored with fixed permissions and no owner.
#
# Usage: scripts/release.sh [OUT_DIR]     (default: build/release)
#   JOBS  parallel build jobs (default: every core; scripts/jobs.sh)
set -euo pipefail
tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$tree/scripts/jobs.sh"

die() {
  echo "release: $*" >&2
  exit 1
}

out=${1:-$tree/build/release}
version=$(head -n1 "$tree/VERSION")
[[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] || die "VERSION holds \"$version\", not MAJOR.MINOR.PATCH"
# The change log's top section is the one of this version: a zip of 1.1.0 says what 1.1.0 changed.
top=$(grep -m1 '^## ' "$tree/CHANGELOG.md" | sed 's/^## //; s/\r$//') || true
[[ $top =~ ^$version([[:space:]]|$) ]] ||
  die "CHANGELOG.md's top section is \"$top\", not the version in VERSION ($version)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$tree" log -1 --format=%ct 2>/dev/null) ||
    die "not a git checkout: set SOURCE_DATE_EPOCH to date the zip's entries"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is not a number of seconds"
# The spider mesh of the example sessions, which the validator finds beside tamrel-host.exe.
spider_mesh=/usr/share/assimp/models/OBJ/spider.obj
spider_copyright=/usr/share/doc/assimp-testmodels/copyright
[ -f "$spider_mesh" ] && [ -f "$spider_copyright" ] ||
  die "$spider_mesh is missing (Debian package assimp-testmodels; scripts/install-deps.sh installs it)"
for tool in cmake ninja zip sha256sum i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++-posix i686-w64-mingw32-windres \
  i686-w64-mingw32-strip; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
done

name=Tamrel-$version
zip_name=$name-win32.zip
debug_zip_name=$name-win32-debug.zip
mkdir -p "$out"
out=$(cd "$out" && pwd)
product=$out/product
runner=$out/runner
stage=$out/$name
rm -rf "$product" "$runner" "$stage" "${out:?}/debug" "${out:?}/$zip_name" "${out:?}/$debug_zip_name" "$out/SHA256SUMS"

# ---- the DLL: a clean build of the plug-in alone (the release preset), stripped as users get it
echo "release: building Tamrel.mp $version in $product"
cmake -S "$tree" --preset release -B "$product" >"$product.configure.log" ||
  { cat "$product.configure.log" >&2; die "configuring the product failed"; }
cmake --build "$product" --target Tamrel -j "$(preset_jobs build release)"
# strip dates its output SOURCE_DATE_EPOCH, else now: 0, as the linker left it.
SOURCE_DATE_EPOCH=0 cmake --install "$product" --strip --prefix "$product/install" >/dev/null

# ---- tamrel-host.exe: the runner and its validator, for users to check the plug-in ------------
echo "release: building tamrel-host.exe in $runner"
cmake -S "$tree" --preset release-runner -B "$runner" >"$runner.configure.log" ||
  { cat "$runner.configure.log" >&2; die "configuring tamrel-host.exe failed"; }
cmake --build "$runner" --target tamrel-host -j "$(preset_jobs build release-runner)"

# ---- what the zip holds ------------------------------------------------------------------------
mkdir -p "$stage/examples"
cp "$product/install/Tamrel.mp" "$stage/Tamrel.mp"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$stage/tamrel-host.exe" "$runner/host/tools/tamrel-host.exe"
# The texts with Windows line ends, for any editor there.
crlf() { sed 's/\r*$/\r/' "$1"; }
crlf "$tree/docs/user-guide.md" >"$stage/USER-GUIDE.txt"
crlf "$tree/CHANGELOG.md" >"$stage/CHANGELOG.txt"
# The guide's picture of the view, beside it as the guide names it.
cp "$tree/docs/view.png" "$stage/view.png"
cp "$tree/examples/grid.wt" "$tree/examples/spider.wt" "$tree/examples/skin.lwo" "$spider_mesh" "$stage/examples/"
# The mesh's licence: the package's copyright of its files and the text of their licence.
{
  echo "examples/spider.obj is the spider of the assimp test models, as Debian's package"
  echo "assimp-testmodels $(dpkg-query -W -f='${Version}' assimp-testmodels 2>/dev/null || echo '') ships it"
  echo "($spider_mesh). Its copyright and licence, from that package's copyright file:"
  echo
  awk 'BEGIN { RS = "" } /^Files: \*\n/ || /^License: BSD-3-clause\n / { print; print "" }' "$spider_copyright"
  echo "examples/spider.wt, one weight per point of that mesh, is Tamrel.mp's own."
} | crlf /dev/stdin >"$stage/examples/spider-LICENSE.txt"

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# -X: no owner or extra time fields; -D: no directory entries; DOS times in UTC.
(cd "$out" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$zip_name" -@)

# ---- the debug zip: the DLL's linker map, unpacked beside Tamrel.mp for the validator's crash
# reports (the function and the offset of a crash). Its build paths are cut to the tree's own.
debug_stage=$out/debug/$name
mkdir -p "$debug_stage"
sed -e "s|$product/||g" -e "s|$tree/||g" "$product/Tamrel.map" >"$debug_stage/Tamrel.map"
chmod 0644 "$debug_stage/Tamrel.map"
find "$out/debug" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out/debug" && TZ=UTC zip -X -D -q -9 "$out/$debug_zip_name" "$name/Tamrel.map")
(cd "$out" && sha256sum "$zip_name" "$debug_zip_name" "$name/Tamrel.mp" "$name/tamrel-host.exe" >SHA256SUMS)

echo "release: $out/$zip_name"
sed 's/^/release:   /' "$out/SHA256SUMS"
