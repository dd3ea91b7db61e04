#!/usr/bin/env bash
# Builds the benchmarks (the "bench" preset, build/bench) and runs them as a user gets them: no
# allocator settings, every edit session in a fresh process. Prints one table (action, points,
# time per point, ratio, target, within or not), keeps it in build/bench/table.txt, and draws
# the scaling as a log-log plot into build/bench/scaling.png. Exits 1 when a target is missed.
#
# Every gated figure is a ratio of two timings of this run, each the minimum of
# TAMREL_BENCH_RUNS runs (5), except the view's frame times, which are milliseconds against one
# frame at 60 Hz. With Wine, the product DLL's actions in the null host built for Windows are
# gated as a ratio to the Linux build's (TAMREL_BENCH_WINE=0 leaves them out). Each row says
# whether it is measured cold (a fresh process, as a user's first time) or warm.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=build/bench
bin=$out/bench
runs=${TAMREL_BENCH_RUNS:-5}

source "$root/scripts/jobs.sh"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(preset_jobs build bench)" >/dev/null
mkdir -p "$out/scratch"
table=$out/table.txt
data=$out/scaling.dat
failed=0

lscpu_model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
machine="$(nproc) cores, $lscpu_model, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"

row() {  # action points per-point ratio target within
  printf '%-56s %9s %12s %8s %8s  %s\n' "$@" | tee -a "$table"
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
# Cold: every session is a fresh process. The two hosts take turns, so that both see the same
# load of the machine.
session_sizes="10000 100000 1000000 10000000"
for points in $session_sizes; do
  for ((r = 0; r < runs; r++)); do
    for host in stand-in null; do measure "$host.$points" "$bin/tamrel_session_bench" session "$host" "$points"; done
  done
  s=${best[stand-in.$points.session]}
  n=${best[null.$points.session]}
  echo "$points $s $n" >>"$data"
  if [ "$points" = 1000000 ]; then
    check "edit session (cold): stand-in / null host" "$points" "$(ns_per_point "$s" "$points")" "$(ratio "$s" "$n")" 4.0
  else
    row "edit session (cold): stand-in / null host" "$points" "$(ns_per_point "$s" "$points")" "$(ratio "$s" "$n")" - reported
  fi
done
peak=${best[stand-in.1000000.peak_kb]}
check "edit session (cold): peak bytes per point" 1000000 - "$(awk -v k="$peak" 'BEGIN { printf "%.0f", k * 1024 / 1e6 }')" 400
check "edit session (cold): per point, 10^7 / 10^5" 10000000 - \
  "$(awk -v a="${best[stand-in.10000000.session]}" -v b="${best[stand-in.100000.session]}" 'BEGIN { printf "%.3f", a / 1e7 / (b / 1e5) }')" 1.5

# ---- the plug-in's own cost: each user action once on the plug-in file in the null host --------
# Cold: a fresh process a run. With Wine and the win32 build, the product DLL runs in the same
# null host built for Windows, in turns with the Linux build.
wine_points=1000000
wine_bench=build/win32/bench/tamrel_action_bench.exe
use_wine=0
if command -v wine >/dev/null && [ "${TAMREL_BENCH_WINE:-1}" != 0 ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$(preset_jobs build win32)" --target tamrel_action_bench tamrel_dll tamrel_wine_prefix >/dev/null
  use_wine=1
fi
for ((r = 0; r < runs; r++)); do
  for points in 100000 1000000; do measure "actions.$points" "$bin/tamrel_action_bench" "$out/Tamrel.mp" "$points" "$out/scratch"; done
  measure "floor.1000000" "$bin/tamrel_action_bench" floor 1000000
  if [ "$use_wine" = 1 ]; then
    measure "wine.$wine_points" "$root/cmake/wine-run.sh" --prefix "$root/build/win32/wine" "$root/$wine_bench" \
      "Z:$root/build/win32/Tamrel.mp" "$wine_points" "Z:$root/$out/scratch"
  fi
done
actions="import edit_on pick radius_drag paint_drag display weight_tool scene_save scene_load"
for action in $actions; do
  small=${best[actions.100000.$action]}
  large=${best[actions.1000000.$action]}
  row "$action, null host (cold)" 100000 "$(ns_per_point "$small" 100000)" - - -
  check "$action, null host (cold): per point 10^6 / 10^5" 1000000 "$(ns_per_point "$large" 1000000)" \
    "$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.3f", a / 1e6 / (b / 1e5) }')" 1.5
done
# Against the display update, which makes three host calls a point.
display=${best[actions.1000000.display]}
for pair in "edit_on 3.0" "scene_save 2.5" "scene_load 2.5"; do
  set -- $pair
  check "$1 / display update, null host (cold)" 1000000 "$(ns_per_point "${best[actions.1000000.$1]}" 1000000)" \
    "$(ratio "${best[actions.1000000.$1]}" "$display")" "$2"
  if [ "$1" = edit_on ]; then
    # What edit mode on cannot go below: its host calls and its two arrays alone, and the
    # display update after them.
    floor=${best[floor.1000000.edit_on_floor]}
    row "edit_on floor / display update, null host (cold)" 1000000 "$(ns_per_point "$floor" 1000000)" \
      "$(ratio "$floor" "$display")" - reported
  fi
done
# The product DLL under Wine against the Linux build.
for action in $actions; do
  case $action in
    import) limit=1.15 ;; edit_on | scene_save | scene_load) limit=1.25 ;; *) limit= ;;
  esac
  w=${best[wine.$wine_points.$action]:-}
  n=${best[actions.$wine_points.$action]}
  if [ -z "$w" ]; then
    row "Wine / native: $action, null host (cold)" "$wine_points" - - - "not run"
  elif [ -n "$limit" ]; then
    check "Wine / native: $action, null host (cold)" "$wine_points" "$(ns_per_point "$w" "$wine_points")" "$(ratio "$w" "$n")" "$limit"
  else
    row "Wine / native: $action, null host (cold)" "$wine_points" "$(ns_per_point "$w" "$wine_points")" "$(ratio "$w" "$n")" - reported
  fi
done

# ---- the reader: one reading a fresh process, as a user's first import ------------------------
# The methods take turns in each run. The table files are written first and stay in the page
# cache; the heap of each reading is new.
methods="reader fread_from_chars memchr fgets_strtod"
reader_sizes="100000 1000000 10000000"
for values in $reader_sizes; do "$bin/tamrel_reader_bench" table "$values" "$out/scratch/table-$values.wt"; done
for ((r = 0; r < runs; r++)); do
  for values in $reader_sizes; do
    for method in $methods; do measure "read.$values" "$bin/tamrel_reader_bench" "$method" "$out/scratch/table-$values.wt"; done
  done
done
: >"$out/reader.dat"
for values in $reader_sizes; do
  for method in $methods; do echo "$method $values ${best[read.$values.$method]}" >>"$out/reader.dat"; done
  reader=${best[read.$values.reader]}
  check "reader / fread+from_chars (cold)" "$values" "$(ns_per_point "$reader" "$values")" "$(ratio "$reader" "${best[read.$values.fread_from_chars]}")" 0.45
  check "reader / memchr (cold)" "$values" "$(ns_per_point "$reader" "$values")" "$(ratio "$reader" "${best[read.$values.memchr]}")" 1.8
  if [ "$values" = 1000000 ]; then
    check "reader / fgets+strtod (cold)" "$values" "$(ns_per_point "$reader" "$values")" "$(ratio "$reader" "${best[read.$values.fgets_strtod]}")" 1.0
  fi
done
rm -f "$out"/scratch/table-*.wt

# ---- scenes: save and load in the stand-in host against the plug-in's own in the null host ----
# Each step in a fresh process, as a user meets it: the save on a grid with an imported table,
# the load of that scene into a new host. The null host's side is the actions run's.
scene_rows() {
  local points=1000000 step
  for ((r = 0; r < runs; r++)); do
    for step in save load; do measure "scene.$step" "$bin/tamrel_session_bench" scene "$step" "$points" "$out/scratch"; done
    measure "scene.null" "$bin/tamrel_action_bench" "$out/Tamrel.mp" "$points" "$out/scratch"
    # The floor: the block's host calls alone (a plug-in that does nothing else) in either host,
    # the rest of the stand-in's save or load (its file), and the file's bytes alone.
    for step in save load; do
      for host in stand-in null bytes; do
        measure "floor.$step.$host" "$bin/tamrel_session_bench" floor "$step" "$host" "$points" "$out/scratch"
      done
    done
  done
  for step in save load; do
    local s=${best[scene.$step.scene_$step]} n=${best[scene.null.scene_$step]}
    check "scene $step: stand-in / null host" "$points" "$(ns_per_point "$s" "$points")" "$(ratio "$s" "$n")" 4.0
    check "scene $step: peak bytes per point" "$points" - \
      "$(awk -v k="${best[scene.$step.peak_kb]}" -v n="$points" 'BEGIN { printf "%.0f", k * 1024 / n }')" 300
    # Each part of the floor against the same plug-in's own, as the gated row.
    local part
    for part in "calls alone, stand-in:stand-in.calls" "calls alone, null host:null.calls" \
      "file alone, stand-in:stand-in.file" "file's bytes alone:bytes.file"; do
      local key=floor.$step.${part#*:}
      row "scene $step floor: ${part%%:*}" "$points" "$(ns_per_point "${best[$key]}" "$points")" \
        "$(ratio "${best[$key]}" "$n")" - reported
    done
  done
  # Ten million points: once, for what it takes.
  points=10000000
  for step in save load; do
    measure "scene.big.$step" "$bin/tamrel_session_bench" scene "$step" "$points" "$out/scratch"
    if [ -n "${best[scene.big.$step.scene_$step]:-}" ]; then
      check "scene $step at 10^7: peak bytes per point" "$points" \
        "$(ns_per_point "${best[scene.big.$step.scene_$step]}" "$points")" \
        "$(awk -v k="${best[scene.big.$step.peak_kb]}" -v n="$points" 'BEGIN { printf "%.0f", k * 1024 / n }')" 300
    else
      row "scene $step at 10^7" "$points" - - - FAILED
      failed=1
    fi
  done
  rm -f "$out/scratch"/scene-*.scene "$out/scratch"/scene-floor-*
}
scene_rows

# ---- the display update against its bare calls (in-process, warm) -----------------------------
bench_log=$out/tamrel_bench.log
set +e
"$bin/tamrel_bench" --benchmark_color=false --benchmark_enable_random_interleaving=true >"$bench_log" 2>&1
bench_status=$?
set -e
grep '^row: ' "$bench_log" | sed 's/^row: //' | tee -a "$table"
[ "$bench_status" = 0 ] || failed=1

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
plot "< sort -n -k1 $data" using 1:2 with linespoints title "edit session, stand-in host", \
     "< sort -n -k1 $data" using 1:3 with linespoints title "edit session, null host", \
     "< grep '^reader ' $out/reader.dat | sort -n -k2" using 2:3 with linespoints title "reader", \
     "< grep '^fread_from_chars ' $out/reader.dat | sort -n -k2" using 2:3 with linespoints title "fread + from_chars", \
     "< grep '^memchr ' $out/reader.dat | sort -n -k2" using 2:3 with linespoints title "memchr pass"
EOF
echo "plot: $out/scaling.png"

if [ "$failed" != 0 ]; then
  echo "bench: a target was missed"
  exit 1
fi
echo "bench: every target within"
