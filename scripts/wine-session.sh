#!/usr/bin/env bash
# A whole user session with the real Windows DLL, end to end, and the same with the Linux build:
#
#  1. On a virtual display (Xvfb), tamrel-host.exe --external-dialog loads build/win32/Tamrel.mp
#     under Wine and runs examples/wine/save.session. Each time the plug-in opens the system's
#     open-file dialog, this script finds the window ("Open") and types the Windows path of the
#     weight table (CRLF line ends) and Return, or presses Escape, as a person would.
#  2. A second tamrel-host.exe loads the saved scene (examples/wine/load.session) and reads the
#     table again with "Refresh weight", which must not open the dialog.
#  3. The Linux tamrel-host runs both sessions on build/native/Tamrel.mp, the stand-in host
#     answering the dialog.
#  4. The message boxes, summary lines, weights and weight-tool values of the two runs must be
#     identical, line by line.
#
# Needs the native and win32 builds (scripts/test-all.sh makes them first). Leaves its files in
# build/e2e/: the outputs, the screenshot of the dialog (dialog.png) and the pictures of the edit
# view (wine/edit-view.png, native/edit-view.png).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
out=$root/build/e2e
mesh=/usr/share/assimp/models/OBJ/spider.obj
table=$root/examples/spider.wt
win_host=$root/build/win32/host/tools/tamrel-host.exe
win_plugin=$root/build/win32/Tamrel.mp
native_host=$root/build/native/host/tools/tamrel-host
native_plugin=$root/build/native/Tamrel.mp
wine_run=$root/cmake/wine-run.sh
wine_prefix=$root/build/win32/wine

say() { echo "wine-session: $*"; }
die() {
  echo "wine-session: FAIL: $*" >&2
  exit 1
}

for f in "$mesh" "$table" "$win_host" "$win_plugin" "$native_host" "$native_plugin"; do
  [ -f "$f" ] || die "missing $f (build the native and win32 presets first)"
done
grep -q $'\r$' "$table" || die "$table has no CRLF line ends"

rm -rf "$out"
mkdir -p "$out/wine" "$out/native"
for dir in "$out/wine" "$out/native"; do
  cp "$root"/examples/wine/*.session "$table" "$mesh" "$dir/"
done

# A Unix path as Wine's drive Z: shows it.
windows_path() { echo "Z:${1//\//\\}"; }

# ---- the virtual display -------------------------------------------------------------------
xvfb_pid=""
host_pid=""
cleanup() {
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
    kill -- "-$host_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(cat "$out/xvfb.log")"
  sleep 0.1
done
[ -s "$out/display" ] || die "Xvfb gave no display number"
export DISPLAY=:$(head -n1 "$out/display")
say "virtual display $DISPLAY"

# ---- the Windows runs ----------------------------------------------------------------------
# start_wine NAME SESSION: starts tamrel-host.exe on the session in its own process group.
start_wine() {
  setsid "$wine_run" --prefix "$wine_prefix" "$win_host" "Z:$win_plugin" "Z:$out/wine/$2" --external-dialog \
    >"$out/wine/$1.out" 2>"$out/wine/$1.err" </dev/null &
  host_pid=$!
}

dialog_window() { xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n1; }

# wait_for_dialog: the window id of the open-file dialog once it shows; fails if the host ends
# first or after two minutes.
wait_for_dialog() {
  local w
  for _ in $(seq 1200); do
    w=$(dialog_window || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    kill -0 "$host_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# dialog_closed WINDOW [TENTHS]: whether that dialog window goes within TENTHS tenths of a second
# (another dialog may open at once in its place).
dialog_closed() {
  local now
  for _ in $(seq "${2:-30}"); do
    now=$(dialog_window || true)
    [ "$now" = "$1" ] || return 0
    sleep 0.1
  done
  return 1
}

# answer_dialog PATH|cancel [SCREENSHOT]: types the path and Return, or presses Escape. The dialog
# may still be reading its folder and miss the key: then, as a person would, the path is typed
# again over the old text and the key pressed again.
answer_dialog() {
  local w try
  w=$(wait_for_dialog) || die "the open-file dialog did not open (see $out/wine/save.out)"
  sleep 1 # let the dialog fill its file list
  for try in 1 2 3 4 5; do
    timeout 10 xdotool windowfocus --sync "$w" || true
    if [ "$1" = cancel ]; then
      say "dialog: Escape"
      xdotool key Escape
    else
      say "dialog: typing $1"
      [ "$try" -eq 1 ] || xdotool key Home shift+End BackSpace
      xdotool type --delay 15 "$1"
      sleep 0.2
      if [ "$try" -eq 1 ] && [ -n "${2:-}" ]; then
        xwd -root -silent | convert xwd:- "png:$2"
        say "screenshot of the dialog: $2"
        timeout 10 xdotool windowfocus --sync "$w" || true
      fi
      xdotool key Return
    fi
    dialog_closed "$w" 30 && return 0
    say "dialog: still open, once more"
  done
  xwd -root -silent | convert xwd:- "png:$out/stuck-dialog.png" || true
  die "the open-file dialog did not close (see $out/stuck-dialog.png)"
}

# finish_wine NAME: waits for the host, at most two minutes; fails unless it exits with 0.
finish_wine() {
  local status=0
  for _ in $(seq 1200); do
    kill -0 "$host_pid" 2>/dev/null || break
    [ -z "$(dialog_window || true)" ] || die "$1: an unexpected open-file dialog opened"
    sleep 0.1
  done
  kill -0 "$host_pid" 2>/dev/null && die "$1: tamrel-host.exe did not finish"
  wait "$host_pid" || status=$?
  host_pid=""
  [ "$status" -eq 0 ] || die "$1 under Wine exited with $status: $(tail -n5 "$out/wine/$1.out")"
}

table_path=$(windows_path "$out/wine/spider.wt")
say "Windows: save.session"
start_wine save save.session
answer_dialog "$table_path" "$out/dialog.png"
answer_dialog cancel
answer_dialog "$table_path"
finish_wine save

say "Windows: load.session (a new process)"
start_wine load load.session
finish_wine load

# ---- the Linux runs ------------------------------------------------------------------------
for session in save load; do
  say "Linux: $session.session"
  "$native_host" "$native_plugin" "$out/native/$session.session" >"$out/native/$session.out" 2>&1 ||
    die "$session.session on Linux failed: $(tail -n5 "$out/native/$session.out")"
done

# ---- what the runs saw ---------------------------------------------------------------------
# The saved scenes keep the table's path as each system names it.
grep -qF "$(sed 's/\\/\\\\/g' <<<"$table_path")" "$out/wine/session.scene" ||
  die "the Windows scene does not hold the path $table_path"
grep -qF "$out/native/spider.wt" "$out/native/session.scene" ||
  die "the Linux scene does not hold the path $out/native/spider.wt"

seen() { grep -E '^(message|summary|weights|weight-tool): ' "$1"; }
failed=0
for session in save load; do
  seen "$out/wine/$session.out" >"$out/wine/$session.seen" || true
  seen "$out/native/$session.out" >"$out/native/$session.seen" || true
  [ -s "$out/wine/$session.seen" ] || die "$session: the Windows run showed nothing"
  if diff -u "$out/native/$session.seen" "$out/wine/$session.seen" >"$out/$session.diff"; then
    say "$session: $(wc -l <"$out/wine/$session.seen") lines of messages, summaries and weights identical"
  else
    echo "wine-session: FAIL: $session: the Windows and Linux runs differ (-Linux +Windows):" >&2
    head -n 40 "$out/$session.diff" >&2
    failed=1
  fi
done

# The weights saved are the weights loaded back.
saved=$(grep '^weight-tool: ' "$out/wine/save.out")
loaded=$(grep '^weight-tool: ' "$out/wine/load.out" | head -n "$(wc -l <<<"$saved")")
[ "$saved" = "$loaded" ] || {
  echo "wine-session: FAIL: the weight tool got other weights after the scene was loaded" >&2
  failed=1
}

if cmp -s "$out/wine/edit-view.png" "$out/native/edit-view.png"; then
  say "the pictures of the edit view are identical"
else
  say "note: the pictures of the edit view differ"
fi
[ "$failed" -eq 0 ] || exit 1
say "PASSED: dialog screenshot $out/dialog.png, edit view $out/wine/edit-view.png"
