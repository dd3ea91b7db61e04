#!/usr/bin/env bash
# Answers the Windows open-file dialogs of a program from outside the process, the way a user
# would: for each answer in turn, waits for the dialog titled "Open", types the path and presses
# Return, or presses Escape for "cancel". Needs an X display (xvfb-run) and xdotool.
# Usage: answer-dialogs.sh ANSWER... -- PROGRAM [ARGS...]
#   xvfb-run -a host/tools/answer-dialogs.sh 'Z:\work\main\examples\grid.wt' cancel -- \
#     wine build/win32/host/tools/tamrel-host.exe Z:/work/main/build/win32/Tamrel.mp \
#     examples/panel.session --external-dialog
set -uo pipefail

answers=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  answers+=("$1")
  shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "usage: $0 ANSWER... -- PROGRAM [ARGS...]" >&2; exit 2; }
shift

find_dialog() { xdotool search --name '^Open$' 2>/dev/null | head -1; }

"$@" &
program=$!
for answer in "${answers[@]}"; do
  dialog=
  for _ in $(seq 300); do
    dialog=$(find_dialog)
    [ -n "$dialog" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$dialog" ] || { echo "answer-dialogs: no dialog for the answer $answer" >&2; break; }
  sleep 0.5
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  if [ "$answer" = cancel ]; then
    xdotool key Escape
  else
    xdotool type --delay 20 "$answer"
    xdotool key Return
  fi
  for _ in $(seq 100); do
    [ -z "$(find_dialog)" ] && break
    sleep 0.2
  done
done
wait "$program"
