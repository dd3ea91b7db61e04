#!/usr/bin/env bash
# One case of what a user does in tamrel-view's window, played with xdotool on a virtual
# display. Each case starts the view on a setup of its own and checks what the window shows
# (through the layout file) and what the recording holds.
# Usage: view_cases.sh CASE native VIEW PLUGIN HOST OUT
#        view_cases.sh CASE wine VIEW.exe PLUGIN HOST.exe OUT WINE-RUN WINE-PREFIX
# Cases:
#   shading_follows_stroke   a paint stroke changes the faces' shading; W switches it off
#   hidden_handle_not_picked a point behind the mesh's near surface is neither drawn nor picked,
#                            and is picked once the side view shows it
#   zoom_keeps_pick          the wheel zooms towards the cursor: the point under it stays within
#                            the pick's 6 pixels and is picked there
#   drag_past_the_edge       (native: Wine's raw motion stops at the screen's edge) a drag goes on
#                            past the screen's edge; with Shift it is ten times finer
#   message_box_keys         Return and Escape close the message boxes, each showing what it presses
#   panel_refreshed          a new panel shows its controls greyed as the plug-in has them at once,
#                            and again after each action; after a load the popup shows no choice
#   dialog_browses           (native: Windows shows its own) the open-file dialog goes into a
#                            folder and back up, opens a folder typed, and answers a file in it
#   replay_from_elsewhere    a recording made from one folder, of a setup in another, replays with
#                            tamrel-host from a third, to the same weights
#   failed_save_not_recorded a save that fails is shown and leaves nothing in the recording
#   quit_during_dialog       (native) Ctrl+Q while the dialog is up ends the view; the recording
#                            holds the cancelled dialog and replays
#   export_reads_back        "Export weights..." writes the painted map as a table that check-wt
#                            and "Load from ASCII" read back
#   undo_restores_weights    Ctrl+Z takes a stroke back and Ctrl+Shift+Z does it again, bit for
#                            bit, and tamrel-host replays both to the same weights
#   recordings_keep_their_undo two recordings that undo, of two setups in one folder, each
#                            replay to their own weights
#   recording_fails          (native: a limit on the file's size) a recording that cannot be
#                            written on is shown, ends the view with 1 and ends on a whole line
set -euo pipefail
test_name=$1 mode=$2 view=$3 plugin=$4 host=$5 out=$6
wine_run=${7:-} wine_prefix=${8:-}
view=$(realpath "$view") plugin=$(realpath "$plugin") host=$(realpath "$host")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
rm -rf "$out"
mkdir -p "$out/live"
# shellcheck source=view_driver.sh
. "$here/view_driver.sh"
cd "$out/live"

# grid_in_edit_mode [COLUMNS ROWS SPACING HANDLE]: a grid (5 by 4 by default) with a new map,
# chosen, in edit mode, once HANDLE (a point's handle) is shown. (No table is loaded: under Wine
# that would open the system's dialog before the window is there.)
grid_in_edit_mode() {
  cat >setup.session <<SESSION
object Grid grid ${1:-5} ${2:-4} ${3:-0.5}
add-effect Grid
choose "Obj" Grid
press "Create weightmap"
toggle "Edit weightmap" on
SESSION
  start_view --setup setup.session --record record.session
  poll 10 shown "handle/${4:-12}" || die "edit mode shows no handles"
}
# export_map NAME [OBJECT]: "Export weights..." of OBJECT's map (Grid's) into NAME.
export_map() {
  click Export_weights
  poll 10 shown File_name || die "the dialog did not open"
  xdotool key ctrl+a
  xdotool type --delay 15 "$1"
  sleep 0.2
  hold Return
  poll 10 recorded "export-wt ${2:-Grid} $1" || die "the export to $1 was not recorded"
}
# undo_key KEYS: Ctrl+Z or Ctrl+Shift+Z over the window.
undo_key() {
  timeout 10 xdotool windowfocus --sync "$window" || true
  xdotool mousemove --window "$window" 400 580
  hold "$1"
}
# replay RECORDING: tamrel-host replays it, run from the current folder.
replay() {
  if [ "$mode" = wine ]; then
    "$wine_run" --prefix "$wine_prefix" "$host" "$(winpath "$plugin")" "$1" >replay.out 2>&1 ||
      die "the replay of $1 failed: $(tail -n5 replay.out)"
  else
    "$host" "$plugin" "$1" >replay.out 2>&1 || die "the replay of $1 failed: $(tail -n5 replay.out)"
  fi
}
# The sum of the recorded drags of a handle, across and down.
drag_sum() { awk -v h="$1" '$1 == "drag" && $3 == h { x += $4; y += $5 } END { print x + 0, y + 0 }' record.session; }
# place NAME: the handle's place in the layout, as "X Y".
place() { grep -m1 "^handle/$1 " layout.txt | awk '{ print $2, $3 }'; }

case $test_name in
  shading_follows_stroke)
    grid_in_edit_mode
    poll 10 shown "readout/shading=on" || die "the weights are not shown: $(grep readout layout.txt)"
    shot before.png 800x600+0+0
    drag 12 40
    poll 10 grep -q '^drag Grid 12 ' record.session || die "the stroke was not recorded"
    sleep 0.3
    shot after.png 800x600+0+0
    pixels=$(compare -metric AE before.png after.png null: 2>&1 || true)
    [ "$pixels" -gt 1000 ] || die "the stroke changed $pixels pixels of the edit view"
    say "the stroke changed $pixels pixels"
    timeout 10 xdotool windowfocus --sync "$window" || true
    xdotool mousemove --window "$window" 400 580
    hold w
    poll 10 shown "readout/shading=off" || die "W did not switch the shading off"
    sleep 0.3
    shot plain.png 800x600+0+0
    pixels=$(compare -metric AE after.png plain.png null: 2>&1 || true)
    [ "$pixels" -gt 1000 ] || die "W changed $pixels pixels"
    quit_view
    ;;
  hidden_handle_not_picked)
    # A square in front of a smaller one: the smaller one's points are behind the near face.
    cat >box.obj <<'OBJ'
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
v -0.5 -0.5 0
v 0.5 -0.5 0
v 0.5 0.5 0
v -0.5 0.5 0
f 1 2 3 4
f 5 6 7 8
OBJ
    cat >setup.session <<'SESSION'
object Box obj box.obj
add-effect Box
choose "Obj" Box
press "Create weightmap"
toggle "Edit weightmap" on
SESSION
    start_view --setup setup.session --record record.session
    poll 10 shown handle/2 || die "edit mode shows no handles"
    for hidden in 4 5 6 7; do shown "handle/$hidden " && die "the hidden point $hidden is drawn"; done
    # Point 6, (0.5, 0.5, 0), framed as tamrel-host frames the front view.
    xdotool mousemove --window "$window" 505 195 click 1
    sleep 0.5
    grep -q '^pick Box 6$' record.session && die "the hidden point 6 was picked through the face"
    timeout 10 xdotool windowfocus --sync "$window" || true
    xdotool mousemove --window "$window" 400 580
    hold 3
    poll 10 shown "handle/6 " || die "the side view does not show point 6"
    click handle/6
    poll 10 recorded 'pick Box 6' || die "point 6 was not picked in the side view"
    quit_view
    ;;
  zoom_keeps_pick)
    grid_in_edit_mode
    read -r x y < <(place 13)
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.2
    for _ in 1 2 3; do
      xdotool click 4
      sleep 0.15
    done

    sleep 0.3
    read -r zx zy < <(place 13)
    read -r ox oy < <(place 0)
    [ "$ox $oy" != "120 510" ] || die "the wheel did not zoom"
    [ $(((zx - x) * (zx - x) + (zy - y) * (zy - y))) -le 36 ] ||
      die "point 13 moved from $x,$y to $zx,$zy under the cursor"
    click handle/13
    poll 10 recorded 'pick Grid 13' || die "point 13 was not picked after the zoom"
    quit_view
    ;;
  drag_past_the_edge)
    grid_in_edit_mode
    # The radius mark is near the window's left edge: 2000 pixels to the right go far past the
    # screen's right edge.
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at handle/radius) mousedown 1
    sleep 0.5
    for _ in $(seq 40); do
      xdotool mousemove_relative -- 50 0
      sleep 0.02
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
    # The screen alone would stop the drag after about 1200 pixels.
    read -r wide down < <(drag_sum radius)
    [ "$wide $down" = "2000 0" ] || die "the drag handed over $wide $down, not 2000 0"
    xdotool keydown shift
    drag radius 200
    xdotool keyup shift
    sleep 0.3
    read -r all _ < <(drag_sum radius)
    [ $((all - wide)) = 20 ] || die "with Shift, 200 pixels handed over $((all - wide)), not 20"
    quit_view
    ;;
  message_box_keys)
    grid_in_edit_mode
    poll 10 shown "message=Tamrel.mp:_Tamrel_initialized" || die "the first box is not shown: $(grep message layout.txt)"
    shown "message-keys=Return:_OK,_Escape:_OK" || die "the keys are not shown: $(grep message layout.txt)"
    boxes=$(grep -c '^message=' layout.txt)
    timeout 10 xdotool windowfocus --sync "$window" || true
    xdotool mousemove --window "$window" 400 580
    hold Return
    poll 10 bash -c '! grep -q "^message=Tamrel.mp:_Tamrel_initialized" layout.txt' || die "Return did not close the box"
    while shown "message="; do
      hold Escape
      sleep 0.3
      boxes=$((boxes - 1))
      [ "$boxes" -gt -5 ] || die "Escape does not close the boxes"
    done
    quit_view
    ;;
  panel_refreshed)
    cp "$examples/grid.wt" .
    printf 'object Grid grid 5 4 0.5\nadd-effect Grid\n' >setup.session
    start_view --setup setup.session --record record.session
    # No table and no object chosen: only the loading and the choice can be operated.
    for label in Refresh_weight Edit_weightmap Create_weightmap Load_from_LWO; do
      poll 5 shown "greyed/$label " || die "the new panel does not show $label greyed"
    done
    shown "greyed/Load_from_ASCII " && die "the new panel shows Load from ASCII greyed"
    for _ in 1 2 3; do
      click Obj
      poll 3 shown 'Obj/Grid ' && break
    done
    click Obj/Grid
    poll 10 recorded 'choose "Obj" Grid' || die "the choice was not recorded"
    poll 10 bash -c '! grep -q "^greyed/Create_weightmap " layout.txt' ||
      die "Create weightmap stays greyed once an object is chosen"
    shown "Obj=Grid " || die "the popup does not show the choice: $(grep '^Obj=' layout.txt)"
    # A load gives the effect its saved state, with no object chosen: so the panel shows.
    click Save
    poll 10 test -s view.scene || die "the view saved no scene"
    click Load
    poll 10 recorded 'panel Grid' || die "the panel was not opened again after the load"
    poll 10 shown "Obj=(none) " || die "after the load the popup shows $(grep '^Obj=' layout.txt)"
    quit_view
    ;;
  dialog_browses)
    mkdir tables
    cp "$examples/grid.wt" tables/
    printf 'object Grid grid 5 4 0.5\nadd-effect Grid\n' >setup.session
    start_view --setup setup.session --record record.session
    click Load_from_ASCII
    poll 10 shown File_name || die "the open-file dialog did not open"
    double() {
      poll 10 shown "$1 " || die "the dialog shows no $1"
      # shellcheck disable=SC2046
      xdotool mousemove --window "$window" $(at "$1") click --repeat 2 --delay 80 1
      sleep 0.3
    }
    double folder/tables
    poll 10 shown "folder=$out/live/tables " || die "the dialog did not go into tables: $(grep folder= layout.txt)"
    shown "file/grid.wt " || die "the dialog does not list tables/grid.wt"
    double folder/..
    poll 10 shown "folder=$out/live " || die "the dialog did not go back up: $(grep folder= layout.txt)"
    xdotool type --delay 15 tables
    sleep 0.2
    hold Return
    poll 10 shown "folder=$out/live/tables " || die "the folder typed was not opened: $(grep folder= layout.txt)"
    double file/grid.wt
    poll 10 recorded 'dialog tables/grid.wt' || die "the dialog's answer was not recorded: $(tail -n2 record.session)"
    poll 10 recorded 'press "Load from ASCII"' || die "the press was not recorded"
    poll 10 shown 'Weight_name=WEIGHT:_Grid_weights' || die "the table was not loaded"
    quit_view
    ;;
  replay_from_elsewhere)
    mkdir setup run rec elsewhere
    printf 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n' >setup/square.obj
    cat >setup/setup.session <<'SESSION'
object Square obj square.obj
add-effect Square
choose "Obj" Square
press "Create weightmap"
toggle "Edit weightmap" on
SESSION
    cd run
    start_view --setup ../setup/setup.session --record ../rec/record.session
    poll 10 shown handle/2 || die "edit mode shows no handles"
    drag 2 40
    poll 10 grep -q '^drag Square 2 ' ../rec/record.session || die "the stroke was not recorded"
    click Save
    poll 10 test -s view.scene || die "the view saved no scene"
    quit_view
    grep -Eq '^object Square obj "?([A-Z]:)?/' ../rec/record.session || die "the setup's OBJ path is not the recording's: $(grep '^object' ../rec/record.session)"
    cp view.scene live.scene
    cd ../elsewhere
    if [ "$mode" = wine ]; then
      "$wine_run" --prefix "$wine_prefix" "$host" "$(winpath "$plugin")" ../rec/record.session >replay.out 2>&1 ||
        die "the replay failed: $(tail -n5 replay.out)"
    else
      "$host" "$plugin" ../rec/record.session >replay.out 2>&1 || die "the replay failed: $(tail -n5 replay.out)"
    fi
    weights() { awk '$1 == "floats" && $2 == "\"v\"" { n = $4; next } n > 0 { print; n-- }' "$1"; }
    weights ../run/live.scene >live.weights
    weights ../run/view.scene >replay.weights
    [ "$(wc -l <live.weights)" = 4 ] || die "the view's scene holds $(wc -l <live.weights) weights, not 4"
    cmp -s live.weights replay.weights || die "the replay saved other weights than the view"
    ;;
  failed_save_not_recorded)
    grid_in_edit_mode
    click scene-path
    xdotool key ctrl+a
    xdotool type --delay 15 no-such-folder/view.scene
    sleep 0.2
    click Save
    poll 10 grep -q '^cannot_save' layout.txt || true
    sleep 0.5
    grep -q '^save' record.session && die "the failed save was recorded: $(grep '^save' record.session)"
    quit_view
    ;;
  quit_during_dialog)
    cp "$examples/grid.wt" .
    printf 'object Grid grid 5 4 0.5\nadd-effect Grid\n' >setup.session
    start_view --setup setup.session --record record.session
    click Load_from_ASCII
    poll 10 shown File_name || die "the open-file dialog did not open"
    quit_view
    tail -n2 record.session | tr '\n' '|' | grep -qxF 'dialog cancel|press "Load from ASCII"|' ||
      die "the recording does not end with the cancelled dialog: $(tail -n2 record.session)"
    "$host" "$plugin" record.session >replay.out 2>&1 || die "the replay failed: $(tail -n5 replay.out)"
    ;;
  export_reads_back)
    grid_in_edit_mode
    drag 12 40
    poll 10 grep -q '^drag Grid 12 ' record.session || die "the stroke was not recorded"
    click Export_weights
    poll 10 shown File_name || die "the dialog did not open"
    hold Return
    poll 10 shown "export=weights_written" || die "the weights were not written: $(grep '^export=' layout.txt)"
    recorded 'export-wt Grid weights.wt' || die "the export was not recorded: $(tail -n1 record.session)"
    quit_view
    if [ "$mode" = wine ]; then
      "$wine_run" --prefix "$wine_prefix" "$host" check-wt weights.wt >check.out 2>&1 || die "check-wt: $(cat check.out)"
    else
      "$host" check-wt weights.wt >check.out 2>&1 || die "check-wt refused the table: $(cat check.out)"
    fi
    [ "$(sed -n 2p weights.wt)" = 20 ] || die "the table's count line is not 20: $(head -n2 weights.wt)"
    painted=$(sed -n 15p weights.wt)
    [ "$painted" != 0 ] || die "the table does not hold the stroke"
    printf 'object Grid grid 5 4 0.5\nadd-effect Grid\ndialog weights.wt\npress "Load from ASCII"\nexpect-weight Grid 12 %s\n' \
      "$painted" >load.session
    if [ "$mode" = wine ]; then
      "$wine_run" --prefix "$wine_prefix" "$host" "$(winpath "$plugin")" load.session >load.out 2>&1 ||
        die "the table does not load back: $(tail -n3 load.out)"
    else
      "$host" "$plugin" load.session >load.out 2>&1 || die "the table does not load back: $(tail -n3 load.out)"
    fi
    ;;
  undo_restores_weights)
    grid_in_edit_mode
    drag 12 40
    export_map one.wt
    drag 12 30
    export_map two.wt
    cmp -s one.wt two.wt && die "the second stroke changed nothing"
    undo_key ctrl+z
    poll 20 shown "undo=1/1" || die "Ctrl+Z did not undo: $(grep -a '^undo' layout.txt)"
    poll 10 shown "handle/12 " || die "edit mode did not come back"
    poll 10 shown "readout/brush=.*picked_-" || die "a point still shows as picked after the undo: $(grep -a '^readout/brush' layout.txt)"
    export_map undone.wt
    cmp -s one.wt undone.wt || die "the undo did not restore the weights before the stroke"
    undo_key ctrl+shift+z
    poll 20 shown "undo=2/0" || die "Ctrl+Shift+Z did not redo"
    export_map redone.wt
    cmp -s two.wt redone.wt || die "the redo did not restore the stroke's weights"
    quit_view
    mkdir ../replay
    cp record.session ../replay/
    cp -r record.session.undo ../replay/
    cd ../replay
    replay record.session
    for table in one two undone redone; do
      cmp -s "$table.wt" "../live/$table.wt" || die "the replay's $table.wt differs from the view's"
    done
    ;;
  recordings_keep_their_undo)
    # Each: a stroke kept and a stroke undone, exported as NAME.wt; the second recording's setup
    # holds another object, on a grid of another size.
    for run in "a Grid 5" "b Other 6"; do
      read -r name object columns <<<"$run"
      printf 'object %s grid %s 4 0.5\nadd-effect %s\nchoose "Obj" %s\npress "Create weightmap"\ntoggle "Edit weightmap" on\n' \
        "$object" "$columns" "$object" "$object" >"$name-setup.session"
      recording=$name.session
      start_view --setup "$name-setup.session" --record "$recording"
      poll 10 shown "handle/12" || die "edit mode shows no handles"
      drag 12 40
      export_map "$name-kept.wt" "$object"
      drag 12 30
      undo_key ctrl+z
      poll 20 shown "undo=1/1" || die "Ctrl+Z did not undo in $name: $(grep -a '^undo' layout.txt)"
      export_map "$name.wt" "$object"
      cmp -s "$name-kept.wt" "$name.wt" || die "the undo in $name did not restore the kept stroke"
      quit_view
    done
    # Replayed from another folder, each to the weights the view exported.
    cp -r . ../replay
    cd ..
    for name in a b; do
      replay "replay/$name.session"
      cmp -s "replay/$name.wt" "live/$name.wt" || die "the replay of $name.session gave other weights than its view"
    done
    ;;
  lwo_layer_chosen)
    # An object of four layers: refused without a layer, added with the one typed beside the button.
    lwo=/usr/share/assimp/models/LWO/LWO2/hierarchy.lwo
    [ -f "$lwo" ] || die "no $lwo (Debian's assimp-testmodels)"
    : >setup.session
    start_view --setup setup.session --record record.session
    click obj-path
    xdotool key ctrl+a
    xdotool type --delay 15 "$lwo"
    sleep 0.2
    click Add_LWO
    sleep 0.5
    shown effect/hierarchy && die "the object of four layers was added without a layer"
    click lwo-layer
    xdotool type --delay 15 4
    sleep 0.2
    click Add_LWO
    poll 10 shown effect/hierarchy || die "the layer typed beside Add LWO added no object"
    poll 10 recorded "object hierarchy lwo $lwo 4" || die "the recording holds: $(cat record.session)"
    [ "$(grep -c '^object' record.session)" = 1 ] || die "the refused add was recorded: $(cat record.session)"
    quit_view
    ;;
  recording_fails)
    grid_in_edit_mode 2 2 1 1
    # A limit on the size of the view's files: the layout file stays below it, the recording of a
    # long drag does not.
    limit=$(($(wc -c <layout.txt) + $(wc -c <record.session) + 600))
    prlimit --pid "$view_pid" --fsize="$limit"
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at handle/radius) mousedown 1
    sleep 0.2
    for _ in $(seq 300); do
      xdotool mousemove_relative -- 1 0
      sleep 0.005
      shown recording-failed && break
    done
    xdotool mouseup 1
    poll 10 shown recording-failed || die "the window does not show that the recording failed"
    timeout 10 xdotool windowfocus --sync "$window" || true
    hold Return
    for _ in $(seq 100); do
      kill -0 "$view_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$view_pid" 2>/dev/null && die "the view did not end"
    code=0
    wait "$view_pid" || code=$?
    view_pid=""
    [ "$code" = 1 ] || die "the view exited with $code, not 1"
    [ -z "$(tail -c1 record.session)" ] || die "the recording ends in a cut line: $(tail -c 40 record.session)"
    "$host" "$plugin" record.session >replay.out 2>&1 || die "the cut recording does not replay: $(tail -n5 replay.out)"
    ;;
  *)
    die "no such case: $test_name"
    ;;
esac
say "PASSED"
