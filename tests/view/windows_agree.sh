#!/usr/bin/env bash
# The same session in tamrel-view natively and under Wine (view_session.sh, each on a display of
# its own): with SDL's software renderer the two windows must be the same, pixel for pixel (but
# for the readouts' strip under the edit view, which tells the frame's time), and the two
# recordings the same, line for line. Exits 77 (skipped) when the Linux build is missing.
# Usage: windows_agree.sh OUT VIEW PLUGIN HOST VIEW.exe PLUGIN.dll HOST.exe WINE-RUN WINE-PREFIX
set -euo pipefail
out=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for f in "$2" "$3" "$4"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "windows-agree: skipped: no Linux build ($f is missing)"; exit 77; }
done
"$here/view_session.sh" native "$2" "$3" "$4" "$out/native"
"$here/view_session.sh" wine "$5" "$6" "$7" "$out/wine" "$8" "$9"
for side in native wine; do
  convert "$out/$side/window.png" -fill black -draw "rectangle 0,600 799,639" "png:$out/$side-unmarked.png"
done
pixels=$(compare -metric AE "$out/native-unmarked.png" "$out/wine-unmarked.png" "$out/difference.png" 2>&1 || true)
[ "$pixels" = 0 ] || { echo "windows-agree: FAIL: the windows differ in $pixels pixels ($out/difference.png)" >&2; exit 1; }
diff -u "$out/native/record.session" "$out/wine/record.session" ||
  { echo "windows-agree: FAIL: the recordings differ" >&2; exit 1; }
echo "windows-agree: PASSED: the native and the Wine windows are the same, pixel for pixel; so are the recordings"
