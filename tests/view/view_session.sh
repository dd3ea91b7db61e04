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
rm -rf "$out"
mkdir -p "$out/live" "$out/replay"
cp "$here/setup.session" "$examples/grid.wt" "$out/live/"
cp "$examples/grid.wt" "$out/replay/"
test_name=view-session
# shellcheck source=view_driver.sh
. "$here/view_driver.sh"

cd "$out/live"
start_view --setup setup.session --record record.session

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
quit_view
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
