# Sourced by the view tests: a virtual display of their own, and the window's picture from it.
#
# start_display DIR: starts Xvfb (1280 x 1024, 24 bits) and exports DISPLAY; its display number
# and log go into DIR. Sets xvfb_pid; stop_display ends it.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  [ -s "$1/display" ] || return 1
  export DISPLAY=:$(head -n1 "$1/display")
}

stop_display() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# window_shot WINDOW FILE.png: the window as the screen shows it, cut out of the whole screen at
# its place (a window's own image, read with xwd -id, can come out black).
window_shot() {
  local x y
  read -r x y < <(xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/ {x = $2} /^Y=/ {y = $2} END {print x, y}')
  xwd -root -silent | convert xwd:- -crop "1200x640+$x+$y" +repage "png:$2"
}
