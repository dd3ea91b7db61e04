#!/usr/bin/env bash
# A user session in tamrel-view's window, played with xdotool on a virtual display (Xvfb):
# "Load from ASCII" with the open-file dialog answered (the window's own natively, the system's
# under Wine), the object chosen, edit mode on, a pick and drags of the radius handle and of a
# point, a greyed control clicked and Ctrl+clicked, a screenshot, the scene saved and loaded
# again, the view quit. Then the recording is replayed with
# tamrel-host, and
#   - the replay ends without an error or a strictness failure,
#   - the scene the replay saves holds the same weights as the one the view saved.
# Usage: view_session.sh native VIEW PLUGIN HOST OUT
#        view_session.sh wine VIEW.exe PLUGIN HOST.exe OUT WINE-RUN WINE-PREFIX
# Leaves in OUT: window.png (the whole window before the save), view.png (its edit view),
# record.session, and the outputs.
set -euo pipefail
mode=$1 view=$2 plugin=$3 host=$4 out=$5
wine_run=${6:-} wine_prefix=${7:-}
view=$(realpath "$view") plugin=$(realpath "$plugin") host=$(realpath "$host")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
# shellcheck source=virtual_display.sh
. "$here/virtual_display.sh"

say() { echo "view-session ($mode): $*"; }
die() {
  echo "view-session ($mode): FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && xwd -root -silent 2>/dev/null | convert xwd:- "png:$out/failed.png" 2>/dev/null || true
  exit 1
}

rm -rf "$out"
mkdir -p "$out/live" "$out/replay"
cp "$here/setup.session" "$examples/grid.wt" "$out/live/"
cp "$examples/grid.wt" "$out/replay/"

# Windows paths as Wine's drive Z: shows them.
winpath() { echo "Z:${1//\//\\}"; }

view_pid="" xvfb_pid=""
cleanup() {
  if [ -n "$view_pid" ] && kill -0 "$view_pid" 2>/dev/null; then kill -- "-$view_pid" 2>/dev/null || true; fi
  # Wine's server and desktop stay bound to this display: they end before it does.
  if [ "$mode" = wine ]; then WINEPREFIX=$wine_prefix timeout 30 wineserver -w 2>/dev/null || true; fi
  stop_display
}
trap cleanup EXIT
start_display "$out" || die "Xvfb gave no display"

cd "$out/live"
if [ "$mode" = wine ]; then
  setsid "$wine_run" --prefix "$wine_prefix" "$view" "$(winpath "$plugin")" --setup setup.session \
    --record record.session --layout layout.txt >"$out/view.out" 2>&1 </dev/null &
else
  setsid "$view" "$plugin" --setup setup.session --record record.session --layout layout.txt \
    >"$out/view.out" 2>&1 </dev/null &
fi
view_pid=$!

# poll SECONDS COMMAND...: until the command succeeds; fails after that long.
poll() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$view_pid" 2>/dev/null || die "tamrel-view ended early: $(tail -n5 "$out/view.out")"
    sleep 0.1
  done
  return 1
}
recorded() { grep -qxF "$1" record.session; }
poll 60 test -s layout.txt || die "the view drew no frame"
window=$(xdotool search --name 'Tamrel view' | head -n1)
[ -n "$window" ] || die "no window whose title holds \"Tamrel\""

# at NAME: the centre of a widget (or handle) the layout file names.
at() {
  local line
  line=$(grep -m1 "^$1 " layout.txt) || die "the layout has no $1"
  read -r _ x y w h <<<"$line"
  echo "$((x + w / 2)) $((y + h / 2))"
}
click() {
  poll 10 grep -q "^$1 " layout.txt || die "no widget $1"
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(at "$1") click 1
  sleep 0.2
}
# hold KEY: down across several frames (the panel's toolkit sees no shorter press).
hold() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

say "Load from ASCII, the dialog answered"
click Load_from_ASCII
if [ "$mode" = wine ]; then
  poll 60 xdotool search --onlyvisible --name '^Open$' || die "the system's open-file dialog did not open"
  dialog=$(xdotool search --onlyvisible --name '^Open$' | head -n1)
  sleep 1 # the dialog fills its file list
  timeout 10 xdotool windowfocus --sync "$dialog" || true
  xdotool type --delay 15 "$(winpath "$out/live/grid.wt")"
  sleep 0.2
  xwd -root -silent | convert xwd:- "png:$out/dialog.png"
  xdotool key Return
else
  poll 10 grep -q '^File_name ' layout.txt || die "the window's open-file dialog did not open"
  xdotool type --delay 15 grid.wt
  sleep 0.2
  xwd -root -silent | convert xwd:- "png:$out/dialog.png"
  hold Return
fi
poll 30 recorded 'press "Load from ASCII"' || die "the press was not recorded"
recorded 'dialog grid.wt' || die "the dialog's answer was not recorded: $(cat record.session)"
poll 20 grep -q '^Weight_name=WEIGHT:_Grid_weights' layout.txt || die "the summary does not show the table"

say "the object chosen, edit mode on"
# The window takes the focus back from the closed dialog (there is no window manager): a click
# on an empty spot of the side bar.
timeout 10 xdotool windowfocus --sync "$window" || true
xdotool mousemove --window "$window" 1000 620 click 1
sleep 0.3
for _ in 1 2 3; do
  click Obj
  poll 3 grep -q '^Obj/Grid ' layout.txt && break
done
click Obj/Grid
poll 10 recorded 'choose "Obj" Grid' || die "the choice was not recorded"
click Edit_weightmap
poll 10 recorded 'toggle "Edit weightmap" on' || die "the toggle was not recorded"
poll 10 grep -q '^handle/12 ' layout.txt || die "edit mode shows no handles"

# drag NAME DX: presses on the handle, moves DX pixels to the right in steps, lets go.
drag() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(at "handle/$1") mousedown 1
  sleep 0.2
  for _ in $(seq "$(($2 / 5))"); do
    xdotool mousemove_relative -- 5 0
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}
say "the radius widened, point 12 painted"
drag radius 300
poll 10 grep -q '^drag Grid radius ' record.session || die "the radius drag was not recorded"
drag 12 40
poll 10 recorded 'pick Grid 12' || die "the pick was not recorded"
poll 10 grep -q '^drag Grid 12 ' record.session || die "the paint drag was not recorded"
say "a greyed control: a click does nothing, Ctrl+click operates it"
lines=$(wc -l <record.session)
click Load_from_LWO
sleep 0.3
[ "$(wc -l <record.session)" -eq "$lines" ] || die "a click on a greyed control was taken: $(tail -n1 record.session)"
xdotool keydown ctrl
click Load_from_LWO
xdotool keyup ctrl
poll 10 recorded 'press "Load from LWO" force' || die "Ctrl+click did not operate the greyed control"
sleep 0.5
window_shot "$window" "$out/window.png"
convert "$out/window.png" -crop 800x600+0+0 +repage "png:$out/view.png"

say "the scene saved and loaded, the view quit"
click Save
poll 10 recorded 'save view.scene' || die "the save was not recorded"
poll 10 test -s view.scene || die "the view saved no scene"
click Load
poll 10 recorded 'load view.scene' || die "the load was not recorded"
poll 10 grep -q '^Weight_name=WEIGHT:_Grid_weights' layout.txt || die "the loaded scene's panel shows no map"
timeout 10 xdotool windowfocus --sync "$window" || true
hold ctrl+q
for _ in $(seq 100); do
  kill -0 "$view_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$view_pid" 2>/dev/null && die "Ctrl+Q did not end the view"
wait "$view_pid" || die "tamrel-view exited with $?: $(tail -n5 "$out/view.out")"
view_pid=""
cp record.session "$out/record.session"

say "the recording replayed by tamrel-host"
cp record.session "$out/replay/replay.session"
cd "$out/replay"
if [ "$mode" = wine ]; then
  "$wine_run" --prefix "$wine_prefix" "$host" "$(winpath "$plugin")" replay.session >"$out/replay.out" 2>&1 ||
    die "the replay failed: $(tail -n5 "$out/replay.out")"
else
  "$host" "$plugin" replay.session >"$out/replay.out" 2>&1 || die "the replay failed: $(tail -n5 "$out/replay.out")"
fi

# The weights of both scenes, one a line (the file's path in them differs).
# A run of weights is a line `floats "v" 1 COUNT FLAGS` and then one value a line.
weights() { awk '$1 == "floats" && $2 == "\"v\"" { n = $4; next } n > 0 { print; n-- }' "$1"; }
weights "$out/live/view.scene" >"$out/live.weights"
weights "$out/replay/view.scene" >"$out/replay.weights"
[ "$(wc -l <"$out/live.weights")" -eq 20 ] || die "the view's scene holds $(wc -l <"$out/live.weights") weights, not 20"
cmp -s "$out/live.weights" "$out/replay.weights" || die "the replay saved other weights than the view"
say "PASSED: the replay saved the view's 20 weights"
