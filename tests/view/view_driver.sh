# Sourced by the view tests: tamrel-view started on a virtual display of its own, and driven
# with xdotool through the layout file it keeps (where each widget and handle is drawn).
#
# Before sourcing: mode (native or wine), view, plugin, out, and for Wine wine_run and
# wine_prefix. Sets view_pid and window; the display and the view end when the script does.
# shellcheck source=virtual_display.sh
. "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"

say() { echo "${test_name:-view} ($mode): $*"; }
die() {
  echo "${test_name:-view} ($mode): FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && xwd -root -silent 2>/dev/null | convert xwd:- "png:$out/failed.png" 2>/dev/null || true
  exit 1
}

# Windows paths as Wine's drive Z: shows them.
winpath() { echo "Z:${1//\//\\}"; }

view_pid="" xvfb_pid="" window=""
cleanup() {
  if [ -n "$view_pid" ] && kill -0 "$view_pid" 2>/dev/null; then kill -- "-$view_pid" 2>/dev/null || true; fi
  # Wine's server and desktop stay bound to this display: they end before it does.
  if [ "$mode" = wine ]; then WINEPREFIX=$wine_prefix timeout 30 wineserver -w 2>/dev/null || true; fi
  stop_display
}
trap cleanup EXIT
start_display "$out" || die "Xvfb gave no display"

# start_view ARGS...: the view on the plug-in with these arguments (and --layout layout.txt), in
# the current folder; waits for its first frame.
start_view() {
  rm -f layout.txt
  if [ "$mode" = wine ]; then
    setsid "$wine_run" --prefix "$wine_prefix" "$view" "$(winpath "$plugin")" "$@" --layout layout.txt \
      >"$out/view.out" 2>&1 </dev/null &
  else
    setsid "$view" "$plugin" "$@" --layout layout.txt >"$out/view.out" 2>&1 </dev/null &
  fi
  view_pid=$!
  poll 60 test -s layout.txt || die "the view drew no frame"
  window=$(xdotool search --name 'Tamrel view' | head -n1)
  [ -n "$window" ] || die "no window whose title holds \"Tamrel\""
}

# poll SECONDS COMMAND...: until the command succeeds; fails after that long.
poll() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    [ -z "$view_pid" ] || kill -0 "$view_pid" 2>/dev/null || die "tamrel-view ended early: $(tail -n5 "$out/view.out")"
    sleep 0.1
  done
  return 1
}
# recorded LINE: the recording ($recording, record.session by default) holds this line.
recorded() { grep -qxF "$1" "${recording:-record.session}"; }
shown() { grep -q "^$1" layout.txt 2>/dev/null; }

# at NAME: the centre of a widget (or handle) the layout file names.
at() {
  local line=""
  # The file is replaced whole, which on Windows leaves a moment without it.
  for _ in $(seq 30); do
    line=$(grep -m1 "^$1 " layout.txt 2>/dev/null) && break
    sleep 0.1
  done
  [ -n "$line" ] || die "the layout has no $1"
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
# drag NAME DX [DY]: presses on the handle, moves in steps of 5 pixels, lets go.
drag() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(at "handle/$1") mousedown 1
  sleep 0.2
  for _ in $(seq "$(($2 / 5))"); do
    xdotool mousemove_relative -- 5 "${3:-0}"
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}
# quit_view: Ctrl+Q, then the view's exit status must be 0.
quit_view() {
  timeout 10 xdotool windowfocus --sync "$window" || true
  hold ctrl+q
  for _ in $(seq 100); do
    kill -0 "$view_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$view_pid" 2>/dev/null && die "Ctrl+Q did not end the view"
  local pid=$view_pid
  view_pid=""
  wait "$pid" || die "tamrel-view exited with $?: $(tail -n5 "$out/view.out")"
}
# shot FILE.png [GEOMETRY]: the window, or the part of it given as WxH+X+Y.
shot() {
  window_shot "$window" "$1"
  [ -z "${2:-}" ] || convert "$1" -crop "$2" +repage "png:$1"
}
