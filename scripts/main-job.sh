#!/usr/bin/env bash
# Builds both Tamrel.mp files (Linux and 32-bit Windows) and the stand-in host, then runs the
# example painting session on the Linux plug-in and writes its picture to build/paint.png.
# Installs what it needs first (root on a fresh machine). Idempotent.
#   JOBS  parallel build jobs (default: every core; scripts/jobs.sh)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
source scripts/jobs.sh

scripts/install-deps.sh

for preset in native win32; do
  echo "==== build $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(preset_jobs build "$preset")"
done

host=build/native/host/tools/tamrel-host
[ -x "$host" ] || { echo "main-job: the native build has no $host" >&2; exit 1; }

# The session reads and writes its files beside the script: run it on a copy under build/ so that
# the source tree stays as it is.
run=build/paint-session
rm -rf "$run"
mkdir -p "$run"
cp -R examples/. "$run/"
echo "==== session examples/paint.session"
"$host" build/native/Tamrel.mp "$run/paint.session" --picture "$run/end.png"
# The picture: the edit view just after the stroke, if the session draws one; else the view at
# its end.
if [ -f "$run/paint-after.png" ]; then
  cp "$run/paint-after.png" build/paint.png
else
  cp "$run/end.png" build/paint.png
fi

echo
echo "main-job: done."
echo "  picture of the painted weight map: $root/build/paint.png"
echo "  Tamrel.mp for Windows (copy into the host's plug-in folder): $root/build/win32/Tamrel.mp"
echo "  Tamrel.mp for Linux (the test build): $root/build/native/Tamrel.mp"
echo "  stand-in host: $root/$host"
