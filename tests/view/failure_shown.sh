#!/usr/bin/env bash
# A strictness failure of the host does not end tamrel-view: the window shows it with the last
# host calls. The setup operates a greyed control without force, which the host records as a
# failure (after a table is loaded, "Load from LWO" is greyed); the view must come up, show it,
# and quit normally.
# Usage: failure_shown.sh VIEW PLUGIN OUT
set -euo pipefail
view=$(realpath "$1") plugin=$(realpath "$2") out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$out"
mkdir -p "$out"
cp "$here/../../examples/grid.wt" "$out/"
cd "$out"
cat >setup.session <<'SESSION'
object Grid grid 5 4 0.5
add-effect Grid
dialog grid.wt
press "Load from ASCII"
press "Load from LWO"
SESSION
die() {
  echo "failure-shown: FAIL: $*" >&2
  exit 1
}
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"
xvfb_pid="" view_pid=""
cleanup() {
  [ -z "$view_pid" ] || kill "$view_pid" 2>/dev/null || true
  stop_display
}
trap cleanup EXIT
start_display "$out" || die "Xvfb gave no display"
"$view" "$plugin" --setup setup.session --layout layout.txt >view.out 2>&1 &
view_pid=$!
for _ in $(seq 100); do
  grep -q '^failure ' layout.txt 2>/dev/null && break
  kill -0 "$view_pid" 2>/dev/null || die "tamrel-view ended: $(tail -n5 view.out)"
  sleep 0.1
done
grep -q '^failure ' layout.txt || die "the window shows no failure"
window=$(xdotool search --name 'Tamrel view' | head -n1)
window_shot "$window" window.png
timeout 10 xdotool windowfocus --sync "$window" || true
xdotool keydown ctrl+q
sleep 0.15
xdotool keyup ctrl+q
for _ in $(seq 100); do
  kill -0 "$view_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$view_pid" || die "tamrel-view exited with $?"
view_pid=""
echo "failure-shown: PASSED: the failure is shown ($out/window.png) and the view went on"
