#!/usr/bin/env bash
# Builds the benchmarks (the "bench" preset, build/bench) and runs them as a user gets them: no
# allocator settings, every measurement in a fresh process. Prints one table of gates, keeps it
# in build/bench/table.txt (and as Markdown in table.md), draws the cost a point of each action
# with its floor into build/bench/scaling.png, and exits 1 naming every gate missed.
#
# A gate is a ratio of two timings of this run: a program against its floor or reference. The
# two run in turns, TAMREL_BENCH_PAIRS rounds (11; 7 at least), each process pinned to one core
# (TAMREL_BENCH_CPU, by default the idlest one when the runs begin); the figure is the median of
# the rounds' ratios, with their spread (lowest and highest). TAMREL_BENCH_ONLY=REGEX runs only
# the sections it matches; TAMREL_BENCH_WINE=0 leaves the Windows DLL out.
#
# How to add a gate (see the sections below):
#
#   rounds GROUP [--before COMMAND] [--rounds N] "TAG program args..." "TAG program args..." ...
#       runs each program (or shell function) once a round, in a fresh process, every other round
#       in the reverse order (give the two sides of a gate next to each other); every "NAME VALUE"
#       line a program prints is kept as that round's sample GROUP.TAG.NAME. --before runs
#       COMMAND (not timed) before each program. --rounds N: N rounds instead of
#       TAMREL_BENCH_PAIRS, fewer than 7 only for rows reported, not gated.
#   gate NAME POINTS MEASURED REFERENCE LIMIT
#       the median over the rounds of MEASURED / REFERENCE, at most LIMIT ("-": a row reported,
#       not gated). MEASURED and REFERENCE are samples of one group, GROUP.TAG.NAME, each term
#       optionally scaled (KEY/N, KEY*N) and terms added with "+", the sum taken a round.
#       POINTS ("-" for none) gives the column of time a point of MEASURED (none with a sixth
#       word "latency": MEASURED is then a latency, not the time of the points).
#   bound NAME POINTS MEASURED LIMIT UNIT
#       the median of MEASURED (a figure that is not a time: bytes a point, milliseconds of a
#       frame) at most LIMIT.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=build/bench
bin=$out/bench
scratch=$out/scratch
pairs=${TAMREL_BENCH_PAIRS:-11}
# The core that was idlest over the last second: another engineer's run of this script keeps its
# own core busy.
idlest_core() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste -d' ' <(echo "$before") <(echo "$after") | awk '{
    n = NF / 2; total = 0
    for (i = 2; i <= n; i++) total += $(i + n) - $i
    idle = total > 0 ? ($(n + 5) - $5) / total : 0
    if (NR == 1 || idle > best) { best = idle; core = substr($1, 4) } }
    END { print core }'
}
only=${TAMREL_BENCH_ONLY:-}
if ! [[ $pairs =~ ^[0-9]+$ ]] || [ "$pairs" -lt 7 ]; then
  echo "bench: TAMREL_BENCH_PAIRS is \"$pairs\": a median needs 7 rounds at least" >&2
  exit 2
fi

source "$root/scripts/jobs.sh"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(preset_jobs build bench)" >/dev/null
use_wine=0
if command -v wine >/dev/null && [ "${TAMREL_BENCH_WINE:-1}" != 0 ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$(preset_jobs build win32)" \
    --target tamrel_action_bench tamrel_dll tamrel_wine_prefix >/dev/null
  use_wine=1
fi
cpu=${TAMREL_BENCH_CPU:-$(idlest_core)}
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), pinned to core $cpu"
# Built: from here on this script and every program it starts run on the one core (nproc says
# 1; $cores is the machine's).
cores=$(nproc)
taskset -cp "$cpu" $$ >/dev/null
mkdir -p "$scratch"
table=$out/table.txt
markdown=$out/table.md
missed=()

# ---- the framework ---------------------------------------------------------------------------
declare -A samples # GROUP.TAG.NAME: one value a round, in order
declare -A broken  # GROUP: why its samples are not whole
declare -A group_rounds

rounds() {
  local group=$1 before= count=$pairs r i side
  shift
  while [[ $1 == --* ]]; do
    case $1 in
      --before) before=$2 ;;
      --rounds) count=$2 ;;
    esac
    shift 2
  done
  group_rounds[$group]=$count
  local sides=("$@") words tag name value output
  for ((r = 0; r < count; r++)); do
    for ((i = 0; i < ${#sides[@]}; i++)); do
      # Every other round in the reverse order: neighbours stay neighbours, first one, then the other.
      if ((r % 2 == 0)); then side=${sides[i]}; else side=${sides[${#sides[@]} - 1 - i]}; fi
      read -ra words <<<"$side"
      tag=${words[0]}
      if [ -n "$before" ] && ! $before; then
        broken[$group]="$tag: \"$before\" failed"
        continue
      fi
      if ! output=$("${words[@]:1}"); then
        broken[$group]="$tag: \"${words[*]:1}\" failed"
        continue
      fi
      while read -r name value; do
        [ -n "$name" ] && samples[$group.$tag.$name]+="$value "
      done <<<"$output"
    done
  done
}

# The values a round of a sample expression (KEY[*N][/N] terms joined by "+"), one a line.
values() {
  local term key scale lists=() factors=()
  local IFS=+
  for term in $1; do
    key=${term%%[*/]*}
    scale=${term#"$key"}
    [ -n "${samples[$key]:-}" ] || return 1
    lists+=("${samples[$key]}")
    factors+=("${scale:-*1}")
  done
  printf '%s\n' "${lists[@]}" | awk -v factors="${factors[*]}" -v rounds="${group_rounds[${1%%.*}]:-$pairs}" '
    { n = split($0, v, " "); if (n != rounds) bad = 1; for (i = 1; i <= n; i++) list[NR, i] = v[i] }
    END {
      if (bad) exit 1
      split(factors, f, "+")
      for (i = 1; i <= rounds; i++) {
        sum = 0
        for (t = 1; t <= NR; t++) {
          x = list[t, i]; s = f[t]
          while (match(s, /^[*\/][0-9.e+-]+/)) {
            k = substr(s, 2, RLENGTH - 1) + 0
            x = substr(s, 1, 1) == "*" ? x * k : x / k
            s = substr(s, RLENGTH + 1)
          }
          sum += x
        }
        print sum
      }
    }'
}

# The median, lowest and highest of the numbers on standard input.
median_spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6g %.6g %.6g\n", m, v[1], v[NR] }'
}

median_of() { values "$1" | median_spread | cut -d' ' -f1; }

row() { # gate points per-point median spread limit verdict
  printf '%-54s %9s %10s %8s %13s %14s  %s\n' "$@" | tee -a "$table"
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$@" >>"$markdown"
}

at() { if [ "$1" != - ]; then echo " at $1"; fi; }
limit_text() { if [ "$1" = - ]; then echo -; else echo "<= $1${2:+ $2}"; fi; }

# Sets $verdict (not in a subshell: a missed gate is kept in $missed).
verdict() { # name figure limit
  if [ "$3" = - ]; then
    verdict=reported
  elif awk -v f="$2" -v l="$3" 'BEGIN { exit !(f <= l) }'; then
    verdict=within
  else
    missed+=("$1")
    verdict=MISSED
  fi
}

# A gate that cannot be computed is missed: its programs failed or gave too few samples.
not_measured() { # name points group
  local why=${broken[$3]:-"no samples"}
  missed+=("$1$(at "$2") (not measured)")
  row "$1" "$2" - - - - "FAILED ($why)"
}

# A gate or bound with a limit takes the median of 7 rounds at least.
too_few_rounds() { # name points group limit
  [ "$4" != - ] && [ "${group_rounds[$3]:-$pairs}" -lt 7 ] || return 1
  missed+=("$1$(at "$2") (${group_rounds[$3]} rounds)")
  row "$1" "$2" - - - - "FAILED (${group_rounds[$3]} rounds: a gate needs 7)"
}

gate() { # name points measured reference limit [latency: no time a point]
  local name=$1 points=$2 group=${3%%.*} measured reference per_point=- ratio
  too_few_rounds "$name" "$points" "$group" "$5" && return
  if [ -n "${broken[$group]:-}" ] || ! measured=$(values "$3") || ! reference=$(values "$4"); then
    not_measured "$name" "$points" "$group"
    return
  fi
  ratio=$(paste -d' ' <(echo "$measured") <(echo "$reference") | awk '{ print $1 / $2 }' | median_spread)
  read -r median low high <<<"$ratio"
  if [ "$points" != - ] && [ "${6:-}" != latency ]; then
    per_point=$(echo "$measured" | median_spread | awk -v n="$points" '{ printf "%.2f ns", $1 * 1e9 / n }')
  fi
  verdict "$name$(at "$points")" "$median" "$5"
  row "$name" "$points" "$per_point" "$(printf %.3f "$median")" "$(printf '%.3f-%.3f' "$low" "$high")" \
    "$(limit_text "$5")" "$verdict"
}

bound() { # name points measured limit unit
  local name=$1 points=$2 group=${3%%.*} figure
  too_few_rounds "$name" "$points" "$group" "$4" && return
  if [ -n "${broken[$group]:-}" ] || ! figure=$(values "$3" | median_spread); then
    not_measured "$name" "$points" "$group"
    return
  fi
  read -r median low high <<<"$figure"
  verdict "$name$(at "$points")" "$median" "$4"
  row "$name" "$points" - "$(printf %.1f "$median")" "$(printf '%.1f-%.1f' "$low" "$high")" \
    "$(limit_text "$4" "$5")" "$verdict"
}

# ---- the edit session: the stand-in host with its default options against the null host ------
# Edit mode on, a pick, a radius drag, three paint drags, edit mode off, each session a process.
bench_session() {
  local sides=() points
  for points in 100000 1000000 10000000; do
    sides+=("stand-in-$points $bin/tamrel_session_bench session stand-in $points")
    sides+=("null-$points $bin/tamrel_session_bench session null $points")
  done
  rounds session "${sides[@]}"
  for points in 100000 1000000 10000000; do
    local limit=-
    [ "$points" = 1000000 ] && limit=3.0
    gate "edit session: stand-in / null host" "$points" "session.stand-in-$points.session" \
      "session.null-$points.session" "$limit"
  done
  bound "edit session: stand-in's peak bytes a point" 1000000 "session.stand-in-1000000.peak_kb*1024/1000000" \
    400 bytes
  gate "edit session: stand-in's time a point, 10^7 / 10^5" - "session.stand-in-10000000.session/10000000" \
    "session.stand-in-100000.session/100000" 1.15
}

# ---- the plug-in's own cost: each user action on the plug-in file in the null host ------------
# Against its floor: the same host calls made by the cheapest code around them.
actions="import edit_on pick radius_drag paint_drag display weight_tool scene_save scene_load"
action_sizes="100000 1000000 10000000"
bench_actions() {
  local sides=() points
  for points in $action_sizes; do
    sides+=("plug-in-$points $bin/tamrel_action_bench $out/Tamrel.mp $points $scratch")
    sides+=("floor-$points $bin/tamrel_action_bench floor $points $scratch")
  done
  rounds actions "${sides[@]}"
  local action limit
  for action in $actions; do
    case $action in
      edit_on | scene_save | scene_load) limit=1.10 ;;
      *) limit=- ;;
    esac
    gate "$action, null host: plug-in / floor" 1000000 "actions.plug-in-1000000.$action" \
      "actions.floor-1000000.$(floor_of "$action")" "$limit"
  done
}
# The floor of an action: a pick and a drag end in a display update, and make no host call of
# their own a point.
floor_of() {
  case $1 in
    pick | radius_drag | paint_drag) echo display_floor ;;
    *) echo "$1_floor" ;;
  esac
}

# ---- the Windows DLL under Wine against the Linux build, both in the same null host -----------
bench_wine() {
  if [ "$use_wine" = 0 ]; then
    row "Windows DLL under Wine / Linux build" - - - - - "not run (no Wine)"
    return
  fi
  local points=1000000
  rounds wine "linux $bin/tamrel_action_bench $out/Tamrel.mp $points $scratch" \
    "windows $root/cmake/wine-run.sh --prefix $root/build/win32/wine $root/build/win32/bench/tamrel_action_bench.exe Z:$root/build/win32/Tamrel.mp $points Z:$root/$scratch"
  local pair
  for pair in "import 1.20" "edit_on 1.10" "scene_save 1.15"; do
    set -- $pair
    gate "$1: Windows DLL under Wine / Linux build" "$points" "wine.windows.$1" "wine.linux.$1" "$2"
  done
}

# ---- the reader: the plug-in's table reader against a bare line pass and a plain reader -------
# From a cold file: before each process the table is dropped from the page cache, and fincore
# must find none of its pages there.
cold_table() {
  "$bin/tamrel_reader_bench" drop "$1" || return 1
  local cached
  cached=$(fincore --noheadings --bytes --output RES "$1" | tr -d " ")
  if [ "$cached" != 0 ]; then
    echo "bench: $cached bytes of $1 still in the page cache" >&2
    return 1
  fi
}
# A cold file's reading waits on the disk, whose time on a shared machine moves by more than the
# margin of the gate: the rows take more rounds than the others (a round costs a second at most).
reader_rounds=$((pairs * 2 + 1))
bench_reader() {
  local values file g
  for values in 100000 1000000 10000000; do
    file=$scratch/table-$values.wt
    g=reader-$values
    "$bin/tamrel_reader_bench" table "$values" "$file"
    # The reader between its two references, next to each; the pass with a table next to the bare one.
    rounds "$g" --rounds "$reader_rounds" --before "cold_table $file" \
      "memchr_table $bin/tamrel_reader_bench memchr_table $file" "memchr $bin/tamrel_reader_bench memchr $file" \
      "reader $bin/tamrel_reader_bench reader $file" \
      "fread_from_chars $bin/tamrel_reader_bench fread_from_chars $file"
    gate "reader / memchr line pass (cold file)" "$values" "$g.reader.reader" "$g.memchr.memchr" 1.35
    gate "reader / fread+from_chars (cold file)" "$values" "$g.reader.reader" \
      "$g.fread_from_chars.fread_from_chars" 0.50
    # What keeping the values costs a reader: the bare pass writing a value a line into a table
    # allocated as the plug-in allocates its own. The reader's gate against the bare pass cannot
    # be met below this row's figure.
    gate "memchr pass into a table / memchr pass (cold file)" "$values" "$g.memchr_table.memchr_table" \
      "$g.memchr.memchr" -
    gate "reader / memchr pass into a table (cold file)" "$values" "$g.reader.reader" \
      "$g.memchr_table.memchr_table" -
    rm -f "$file"
  done
}

# ---- scenes in the stand-in host: each save and load a process -------------------------------
# Against the plainest writer and reader of the same file (scene_floor.h); the floor's save
# checks its file against the stand-in's, which round 0 saves first.
bench_scene() {
  local points g
  for points in 1000000 10000000; do
    g=scene-$points
    rounds "$g" "save $bin/tamrel_session_bench scene save $points $scratch" \
      "floor-save $bin/tamrel_session_bench floor save $points $scratch" \
      "load $bin/tamrel_session_bench scene load $points $scratch" \
      "floor-load $bin/tamrel_session_bench floor load $points $scratch"
    gate "scene save+load: stand-in / plain writer+reader" "$points" "$g.save.scene_save+$g.load.scene_load" \
      "$g.floor-save.floor_save+$g.floor-load.floor_load" 1.0
    gate "scene save: stand-in / plain writer" "$points" "$g.save.scene_save" "$g.floor-save.floor_save" -
    gate "scene load: stand-in / plain reader" "$points" "$g.load.scene_load" "$g.floor-load.floor_load" -
    bound "scene save: peak bytes a point" "$points" "$g.save.peak_kb*1024/$points" 100 bytes
    bound "scene load: peak bytes a point" "$points" "$g.load.peak_kb*1024/$points" 100 bytes
  done
  rm -f "$scratch"/scene-*.scene
}

# ---- the weight tools: an LWO layer of 10^6 points with its weight map, and --onto -----------
# Reading the layer with its map, and into-lwo writing a table of it back, against a bare read of
# the file and a loop that decodes its big-endian floats; to-wt --onto of 10^6 points onto 10^6
# against the plain nearest-point search with a k-d tree over the same points.
bench_weights() {
  local points=1000000 lwo=$scratch/weights.lwo table=$scratch/weights.wt
  "$bin/tamrel_weights_bench" make "$points" "$lwo" "$table"
  rounds weights "bare $bin/tamrel_weights_bench bare $lwo" "read $bin/tamrel_weights_bench read $lwo" \
    "into $bin/tamrel_weights_bench into $lwo $table $scratch/weights-out.lwo" \
    "floor $bin/tamrel_weights_bench floor $lwo $scratch/weights-floor.lwo" \
    "kdtree $bin/tamrel_weights_bench kdtree $points" "onto $bin/tamrel_weights_bench onto $points"
  gate "LWO layer and map read / bare read and decode" "$points" weights.read.read weights.bare.bare 2.0
  # into-lwo reads the table as well, parses the object and writes it whole, flushed to the disk;
  # the floor below, all it cannot do without, is 0.9 of the reference, so 2.0 can be met.
  gate "into-lwo / bare read and decode" "$points" weights.into.into weights.bare.bare 2.0
  # What into-lwo cannot do without: the object read and a file of its size written whole, flushed
  # to the disk and renamed over the last one.
  gate "into-lwo floor (read, write whole) / bare read and decode" "$points" weights.floor.floor weights.bare.bare -
  gate "to-wt --onto / k-d tree nearest points" "$points" weights.onto.onto weights.kdtree.kdtree 3.0
  rm -f "$lwo" "$table" "$scratch/weights-out.lwo" "$scratch/weights-floor.lwo"
}

# ---- tamrel-view: a drag's mouse event to the frame that shows it, on a virtual display -------
view_frames() { xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/tamrel_view_bench" "$out/Tamrel.mp" "$1" 60; }
# From outside the program: a real XTest event to the changed pixels XGetImage reads. The view
# runs alone on the bench's core; the display server and the program that polls it on the others.
view_latency() {
  local others
  others=$(seq 0 $((cores - 1)) | grep -vx "$cpu" | paste -sd, -)
  TAMREL_VIEW_CPU=$cpu taskset -c "${others:-$cpu}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin/tamrel_view_latency" "$out/host/view/tamrel-view" "$out/Tamrel.mp" "$1" "${2:-60}" 2>/dev/null
}
bench_view() {
  if ! command -v xvfb-run >/dev/null; then
    row "view: drag to frame shown" - - - - - "not run (no xvfb-run)"
    return
  fi
  local points
  for points in 100000 1000000; do
    # The floor beside the latency it is the floor of: the same drags' host calls, no drawing.
    rounds "view-$points" "view view_frames $points" "floor $bin/tamrel_view_floor $out/Tamrel.mp $points" \
      "seen view_latency $points"
  done
  bound "view: drag to frame shown, 95th percentile" 100000 view-100000.view.p95_ms 16.7 ms
  bound "view: drag to frame shown, 95th percentile" 1000000 view-1000000.view.p95_ms - ms
  local metric
  for metric in radius paint; do
    for points in 100000 1000000; do
      bound "view: XTest $metric drag to pixels, 95th percentile" "$points" "view-$points.seen.${metric}_p95_ms" \
        16.7 ms
      bound "view: $metric drag's host calls, null host, 95th pct" "$points" \
        "view-$points.floor.${metric}_p95_ms" - ms
      gate "view: XTest $metric drag to pixels / its floor" "$points" "view-$points.seen.${metric}_p95_ms" \
        "view-$points.floor.${metric}_p95_ms" - latency
    done
  done
  # Ten million points: once, a few samples, reported (a round takes minutes).
  rounds view-10000000 --rounds 1 "seen view_latency 10000000 10"
  for metric in radius paint; do
    bound "view: XTest $metric drag to pixels, 95th percentile" 10000000 "view-10000000.seen.${metric}_p95_ms" - ms
  done
}

# ---- the plot: the cost a point of each action with its floor, a panel an action -------------
plot() {
  local data=$out/scaling.dat action points panels=() column=2
  : >"$data"
  for points in $action_sizes; do
    local line=$points
    for action in $actions; do
      line+=" $(median_of "actions.plug-in-$points.$action/$points" 2>/dev/null || echo NaN)"
      line+=" $(median_of "actions.floor-$points.$(floor_of "$action")/$points" 2>/dev/null || echo NaN)"
    done
    echo "$line" >>"$data"
  done
  for action in $actions; do
    local title=$action
    [ "$(floor_of "$action")" = display_floor ] && title+=" (its floor: the display update's)"
    panels+=("set title \"$title\"
plot \"$data\" using 1:(\$$column*1e9) with linespoints lt 1 lw 2 pt 7 title \"plug-in\", \\
     \"$data\" using 1:(\$$((column + 1))*1e9) with linespoints lt 2 dt 2 pt 6 title \"floor\"")
    column=$((column + 2))
  done
  gnuplot <<EOF
set terminal pngcairo size 1200,900 noenhanced font ",9"
set output "$out/scaling.png"
set logscale x
set format x "10^%L"
set xrange [5e4:2e7]
set yrange [0:*]
set xlabel "points"
set ylabel "ns a point"
set key bottom right
set grid
set multiplot layout 3,3 title "Each action on the plug-in file in the null host and its floor (the median of $pairs rounds)"
$(printf '%s\n' "${panels[@]}")
unset multiplot
EOF
  echo "plot: $out/scaling.png"
}

# ---- the validator: a whole run in N child processes at once against one at a time --------
# Both sides on the same N cores (TAMREL_BENCH_VALIDATE_CPUS, by default the N cores up to the
# pinned one), the same seed; -j N must be at least N/2 times as fast.
validate_jobs=${TAMREL_BENCH_VALIDATE_JOBS:-4}
validate_cpus=${TAMREL_BENCH_VALIDATE_CPUS:-$((cpu >= validate_jobs - 1 ? cpu - validate_jobs + 1 : 0))-$cpu}
validate_run() { # jobs
  local start end
  start=$(date +%s%N)
  taskset -c "$validate_cpus" "$out/host/tools/tamrel-host" validate "$out/Tamrel.mp" --seed 1 -j "$1" >/dev/null ||
    return 1
  end=$(date +%s%N)
  echo "run $(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')"
}
bench_validate() {
  rounds validate "j1 validate_run 1" "jN validate_run $validate_jobs"
  gate "validate, a whole run on $validate_jobs cores: -j $validate_jobs / -j 1" - validate.jN.run validate.j1.run \
    "$(awk -v n="$validate_jobs" 'BEGIN { printf "%.3g", 2 / n }')"
}

sections="session actions wine reader scene weights view validate"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $pairs rounds"
: >"$table"
printf '| Gate | Points | Time a point | Median | Spread | Limit | Verdict |\n|---|---:|---:|---:|---:|---|---|\n' >"$markdown"
printf '%-54s %9s %10s %8s %13s %14s  %s\n' gate points "per point" median spread limit verdict | tee -a "$table"
for section in $sections; do
  if [ -z "$only" ] || [[ $section =~ $only ]]; then "bench_$section"; fi
done
if [ -z "$only" ] || [[ actions =~ $only ]]; then plot; fi

if [ ${#missed[@]} -ne 0 ]; then
  printf 'bench: missed: %s\n' "${missed[@]}"
  exit 1
fi
echo "bench: every gate within"
