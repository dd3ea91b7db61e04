#!/usr/bin/env bash
# Runs a Windows program under Wine in a 32-bit prefix of the build tree, made on first use.
# Usage: wine-run.sh [--prefix DIR] PROGRAM [ARGS...]
#        wine-run.sh [--prefix DIR] --init      (only makes the prefix)
# Without --prefix: $WINEPREFIX, or build/wine beside this script's directory. Standard output
# loses the carriage returns of the program's text-mode output; the exit status is the program's.
set -euo pipefail

prefix=${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/wine}
if [ "${1:-}" = --prefix ]; then
  prefix=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--prefix DIR] PROGRAM [ARGS...] | $0 [--prefix DIR] --init" >&2; exit 2; }

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
# Mono and Gecko are not needed and cannot be downloaded here: never offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

if [ ! -f "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.ready" ]; then
    echo "wine-run: creating the Wine prefix $prefix" >&2
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1 </dev/null
    wineserver -w
    touch "$prefix/.ready"
  fi
  flock -u 9
  exec 9>&-
fi

[ "$1" != --init ] || exit 0

set +e
wine "$@" | tr -d '\r'
status=${PIPESTATUS[0]}
exit "$status"
