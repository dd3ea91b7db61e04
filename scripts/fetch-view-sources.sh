#!/usr/bin/env bash
# Fetches the sources of the two libraries the Windows build of tamrel-view compiles, SDL2 and
# Dear ImGui, from Debian's source packages of pinned versions, checks them against the SHA-256
# sums of the packages' .dsc files and unpacks them.
# Usage: fetch-view-sources.sh [DIR]      (default: build/view-sources)
# Leaves DIR/SDL2 and DIR/imgui; a second run with both there does nothing. The system's apt
# sources have no deb-src lines: a private apt configuration under DIR/apt adds them for the
# same archive and suites, and the system's configuration and lists stay as they are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
dir=$(realpath -m "${1:-build/view-sources}")

sdl_version=2.26.5+dfsg-1
sdl_tarball=libsdl2_2.26.5+dfsg.orig.tar.gz
sdl_sha256=b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
imgui_version=1.86+ds-1
imgui_tarball=imgui_1.86+ds.orig.tar.xz
imgui_sha256=0dace0e8e57d298eb6e93af12dc19420cb96330832f6495c733b90aeeef11f64

say() { echo "fetch-view-sources: $*"; }
die() {
  echo "fetch-view-sources: $*" >&2
  exit 1
}

stamp="$dir/.unpacked-$sdl_sha256-$imgui_sha256"
[ -f "$stamp" ] && [ -d "$dir/SDL2" ] && [ -d "$dir/imgui" ] && exit 0

mkdir -p "$dir"
exec 9>"$dir.lock"
flock 9
[ -f "$stamp" ] && exit 0

downloads="$dir/downloads"
mkdir -p "$downloads"
have() { [ -f "$downloads/$1" ] && echo "$2  $downloads/$1" | sha256sum -c --quiet - >/dev/null 2>&1; }

if ! have "$sdl_tarball" "$sdl_sha256" || ! have "$imgui_tarball" "$imgui_sha256"; then
  # deb-src twins of the system's Debian sources, in a configuration of our own.
  apt_dir="$dir/apt"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'deb.debian.org\|snapshot.debian.org\|/debian' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
    found=1
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^deb (.*debian.*)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/sources.list"
    [ -s "$apt_dir/sources.list" ] && found=1
  fi
  [ "$found" -eq 1 ] || die "no Debian archive in the system's apt sources"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
  say "apt-get update (private lists in $apt_dir)"
  apt-get "${apt_opts[@]}" update -qq
  say "apt-get source libsdl2=$sdl_version imgui=$imgui_version"
  (cd "$downloads" && apt-get "${apt_opts[@]}" source --download-only -qq "libsdl2=$sdl_version" "imgui=$imgui_version")
fi

check() {
  local file=$1 sum=$2 dsc=$3
  echo "$sum  $downloads/$file" | sha256sum -c --quiet - || die "$file does not have the pinned SHA-256 sum"
  # The .dsc apt fetched names the same sum.
  grep -q " $sum $(stat -c %s "$downloads/$file") $file" "$downloads/$dsc" ||
    die "$dsc does not list $file with the pinned sum"
}
check "$sdl_tarball" "$sdl_sha256" "libsdl2_${sdl_version}.dsc"
check "$imgui_tarball" "$imgui_sha256" "imgui_${imgui_version}.dsc"

unpack() {
  local tarball=$1 name=$2
  rm -rf "$dir/$name" "$dir/$name.tmp"
  mkdir -p "$dir/$name.tmp"
  tar -xf "$downloads/$tarball" -C "$dir/$name.tmp" --strip-components=1
  mv "$dir/$name.tmp" "$dir/$name"
}
unpack "$sdl_tarball" SDL2
unpack "$imgui_tarball" imgui
rm -f "$dir"/.unpacked-*
touch "$stamp"
say "SDL2 and Dear ImGui sources in $dir"
