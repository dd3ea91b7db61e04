#!/usr/bin/env bash
# Builds the benchmarks (the "bench" preset, build/bench) and runs them as a user gets them: no
# allocator settings, every edit session in a fresh process. Prints one table (action, points,
# time per point, ratio, target, within or not), keeps it in build/bench/table.txt, and draws
# the scaling as a log-log plot into build/bench/scaling.png. Exits 1 when a target is missed.
#
# Every gated figure is a ratio of two timings of this run, each the minimum of
# TAMREL_BENCH_RUNS runs (5), except the view's frame times, which are milliseconds against one
# frame at 60 Hz. With Wine and a win32 build, the product DLL's actions in
# tamrel-host.exe are shown as a ratio to the native build (not gated).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=build/bench
bin=$out/bench
runs=${TAMREL_BENCH_RUNS:-5}

cmake --preset bench >/dev/null
cmake --build --preset bench -j4 >/dev/null
mkdir -p "$out/scratch"
table=$out/table.txt
data=$out/scaling.dat
failed=0

lscpu_model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
machine="$(nproc) cores, $lscpu_model, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"

row() {  # action points per-point ratio target within
  printf '%-46s %9s %12s %8s %8s  %s\n' "$@" | tee -a "$table"
}
# Gated row: ratio against "<= limit".
check() {  # action points per-point ratio limit
  local within=within
  if ! awk -v r="$4" -v l="$5" 'BEGIN { exit !(r <= l) }'; then
    within=MISSED
    failed=1
  fi
  row "$1" "$2" "$3" "$4" "<= $5" "$within"
}
ns_per_point() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f ns", s * 1e9 / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

# One run of a command: each "name value" line of its output keeps its minimum in best[key.name].
declare -A best
measure() {  # key command...
  local key=$1 name value
  shift
  while read -r name value; do
    best[$key.$name]=$(min "${best[$key.$name]:-}" "$value")
  done < <("$@")
}

echo "machine: $machine"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
: >"$table"
row action points per-point ratio target within
: >"$data"

# ---- the edit session: stand-in host with its default options against the null host ----------
# The two hosts take turns, so that both see the same load of the machine.
for points in 10000 100000 1000000; do
  for ((r = 0; r < runs; r++)); do
    for host in stand-in null; do measure "$host.$points" "$bin/tamrel_session_bench" session "$host" "$points"; done
  done
  s=${best[stand-in.$points.session]}
  n=${best[null.$points.session]}
  echo "$points $s $n" >>"$data"
  if [ "$points" = 1000000 ]; then
    check "edit session: stand-in / null host" "$points" "$(ns_per_point "$s" "$points")" "$(ratio "$s" "$n")" 4.0
  else
    row "edit session: stand-in / null host" "$points" "$(ns_per_point "$s" "$points")" "$(ratio "$s" "$n")" - reported
  fi
done
peak=${best[stand-in.1000000.peak_kb]}
check "edit session: peak bytes per point" 1000000 - "$(awk -v k="$peak" 'BEGIN { printf "%.0f", k * 1024 / 1e6 }')" 400
check "edit session: per point, 10^6 / 10^4" 1000000 - \
  "$(awk -v a="${best[stand-in.1000000.session]}" -v b="${best[stand-in.10000.session]}" 'BEGIN { printf "%.3f", a / 1e6 / (b / 1e4) }')" 1.5

# ---- the plug-in's own cost: each user action in the null host --------------------------------
for ((r = 0; r < runs; r++)); do
  for points in 100000 1000000; do measure "actions.$points" "$bin/tamrel_session_bench" actions "$points" "$out/scratch"; done
done
for action in import edit_on pick radius_drag paint_drag display scene_save scene_load; do
  small=${best[actions.100000.$action]}
  large=${best[actions.1000000.$action]}
  row "$action, null host" 100000 "$(ns_per_point "$small" 100000)" - - -
  check "$action, null host: per point 10^6 / 10^5" 1000000 "$(ns_per_point "$large" 1000000)" \
    "$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.3f", a / 1e6 / (b / 1e5) }')" 1.5
done

# ---- the reader, and the display update against its bare calls (in-process benchmarks) --------
bench_log=$out/tamrel_bench.log
set +e
"$bin/tamrel_bench" --benchmark_color=false --benchmark_enable_random_interleaving=true >"$bench_log" 2>&1
bench_status=$?
set -e
grep '^row: ' "$bench_log" | sed 's/^row: //' | tee -a "$table"
[ "$bench_status" = 0 ] || failed=1
for method in reader fread_from_chars memchr; do
  awk -v m="$method" '$1 ~ "^import/" m "/[0-9]+/.*_min$" { split($1, p, "/"); print m, p[3], $2 }' "$bench_log"
done >"$out/reader.dat"

# ---- the product DLL under Wine against the native build (reported, not gated) ----------------
wine_points=100000
wine_session=$out/scratch/actions.session
cat >"$wine_session" <<EOF
object Grid grid 400 250 0.01
add-effect Grid
choose "Obj" Grid
press "Create weightmap"
toggle "Edit weightmap" on
pick Grid 50050
drag Grid radius 300 0
drag Grid 50050 20 0
toggle "Edit weightmap" off
save actions.scene
load actions.scene
EOF
if command -v wine >/dev/null && [ "${TAMREL_BENCH_WINE:-1}" != 0 ]; then
  cmake --preset win32 >/dev/null && cmake --build --preset win32 -j4 --target tamrel-host tamrel_dll tamrel_wine_prefix >/dev/null
  declare -A native wine
  for ((r = 0; r < runs; r++)); do
    while read -r _ _ line command seconds; do native[$line$command]=$(min "${native[$line$command]:-}" "$seconds"); done \
      < <(cd "$out/scratch" && "$root/$out/host/tools/tamrel-host" "$root/$out/Tamrel.mp" actions.session --times | grep '^time:')
    while read -r _ _ line command seconds; do wine[$line$command]=$(min "${wine[$line$command]:-}" "$seconds"); done \
      < <(cd "$out/scratch" && WINEPREFIX="$root/build/win32/wine" "$root/cmake/wine-run.sh" \
        "$root/build/win32/host/tools/tamrel-host.exe" "Z:$root/build/win32/Tamrel.mp" actions.session --times | grep '^time:')
  done
  for key in "4:press" "5:toggle" "6:pick" "7:drag" "8:drag" "9:toggle" "10:save" "11:load"; do
    case $key in
      4:*) what="create weightmap" ;; 5:*) what="edit mode on" ;; 6:*) what=pick ;; 7:*) what="radius drag" ;;
      8:*) what="paint drag" ;; 9:*) what="edit mode off" ;; 10:*) what="scene save" ;; 11:*) what="scene load" ;;
    esac
    w=${wine[$key]:-}
    n=${native[$key]:-}
    if [ -n "$w" ] && [ -n "$n" ]; then
      row "Wine / native: $what" "$wine_points" "$(ns_per_point "$w" "$wine_points")" "$(ratio "$w" "$n")" - reported
    else
      row "Wine / native: $what" "$wine_points" - - - "not run"
    fi
  done
else
  row "Wine / native" "$wine_points" - - - "not run (no wine)"
fi

# ---- tamrel-view: a drag's mouse event to the frame that shows it, on a virtual display -----------
if command -v xvfb-run >/dev/null; then
  for ((r = 0; r < runs; r++)); do
    for points in 100000 1000000; do
      measure "view.$points" xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/tamrel_view_bench" "$out/Tamrel.mp" "$points" 60
    done
  done
  check "view: drag to frame shown, median (ms)" 100000 - "${best[view.100000.median_ms]}" 16.7
  check "view: drag to frame shown, 95th pct (ms)" 100000 - "${best[view.100000.p95_ms]}" 16.7
  row "view: drag to frame shown, median (ms)" 1000000 - "${best[view.1000000.median_ms]}" - reported
  row "view: drag to frame shown, 95th pct (ms)" 1000000 - "${best[view.1000000.p95_ms]}" - reported
else
  row "view: drag to frame shown" 100000 - - - "not run (no xvfb-run)"
fi

# ---- the plot -----------------------------------------------------------------------------------
gnuplot <<EOF
set terminal pngcairo size 900,600 noenhanced
set output "$out/scaling.png"
set logscale xy
set xlabel "points or values"
set ylabel "seconds"
set key left top
set grid
set title "Scaling (minimum of $runs runs)"
plot "$data" using 1:2 with linespoints title "edit session, stand-in host", \
     "$data" using 1:3 with linespoints title "edit session, null host", \
     "< grep '^reader ' $out/reader.dat" using 2:(\$3/1000) with linespoints title "reader", \
     "< grep '^fread_from_chars ' $out/reader.dat" using 2:(\$3/1000) with linespoints title "fread + from_chars", \
     "< grep '^memchr ' $out/reader.dat" using 2:(\$3/1000) with linespoints title "memchr pass"
EOF
echo "plot: $out/scaling.png"

if [ "$failed" != 0 ]; then
  echo "bench: a target was missed"
  exit 1
fi
echo "bench: every target within"
