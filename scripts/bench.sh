#!/usr/bin/env bash
# Measures what the point costs while it shows a rotating code, side by side with a
# minimal Qt Quick program that shows a clock, a bar with its line of seconds left and a
# QR code changing every 30 s (bench/reference), both full screen at 1920 x 1080 under
# Xvfb, and how soon the point shows each new code:
#
#   scripts/bench.sh [--runs 3] [--settle 10] [--seconds 60] [--renewals 10]
#   scripts/bench.sh --only cost  the cost rows alone (CPU, PSS, first frames: some 7 min)
#   scripts/bench.sh --only renewals  the renewal rows alone
#   scripts/bench.sh --table      the table of the last measuring again
#   scripts/bench.sh --soak HOURS the bound point alone for HOURS: its PSS, private and
#                                 anonymous memory each minute and their trends in MiB per
#                                 hour from fits, every hour and at the end
#
# Per run: the reference, then the point bound to br-abaya of a development server of its
# own (fresh data, on the run command's ports: not while scripts/run.sh runs). For each
# it takes
#   - CPU seconds per minute of the program's process tree over --seconds after --settle
#     (and of the X server, which puts the frames on the screen, for reference);
#   - the proportional set size (PSS) of the process tree at the end;
#   - the time from the program's start to its first frame and to its first frame with a
#     code (from the frame log the program writes when TARVO_FRAME_LOG is set).
# Then, once, the point for --renewals renewals each with the clocks agreeing, with its
# computer's clock 5 minutes ahead of the server's and 5 minutes behind (the server's clock
# moved the other way), and with its computer's clock set 5 minutes forward after the
# sixth renewal and 10 minutes back (5 behind) after the eighth while it runs (a wall
# clock preloaded into the point, bench/wallshift). For each: the renewal delay, from
# "refreshAt" on the server's clock (the end of each 30 s of it) to the frame that shows
# the new code, after the first five renewals (the point learns the server's second
# meanwhile); and the answers that repeated the point's previous code (asked before the
# renewal; the server counts them). It prints the medians of the runs with the point's
# ratio to the reference, the renewal delays' median and true worst, and the targets.
# It builds into the run command's build-run/ (release settings, the server's addresses
# built in) and keeps its files in .bench/ ($TARVO_BENCH_DIR).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=devpoint.sh
. "$root/scripts/devpoint.sh"
work="${TARVO_BENCH_DIR:-$root/.bench}"
build="${TARVO_RUN_BUILD:-$root/build-run}"
set_ports "${TARVO_RUN_PORT:-18480}"
runs=3
settle=10
seconds=60
renewals=10
soak=""
only=""
inner=""
table_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --settle) settle="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --renewals) renewals="$2"; shift ;;
    --soak) soak="$2"; shift ;;
    --only) only="$2"; shift ;;
    --inner) inner=1 ;;
    --table) table_only=1 ;;
    -h|--help) sed -n "2,34p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$only" in
  ""|cost|renewals) ;;
  *) echo "bench.sh: --only takes cost or renewals" >&2; exit 2 ;;
esac
if [ "$renewals" -le 5 ]; then
  echo "bench.sh: --renewals must be above 5 (the first five are not counted)" >&2
  exit 2
fi

devserver="$build/devserver/tarvo_devserver"
point="$build/host/tarvo_checkin"
reference="$build/bench/tarvo_bench_reference"
wallshift="$build/bench/libtarvo_bench_wallshift.so"
devbind="$build/apps/checkin/tools/tarvo_devbind"
screenshots="$build/apps/checkin/tools/tarvo_screenshots"
results="$work/results"

# The table, from the results of every launch: a line each, what ran and then its
# figures ("reference"/"point": cpu xcpu pss first code; "renew-<clock>": the renewal
# delays after the first five, then "repeated" and the count).
table() {
  awk -v runs="$(grep -c '^reference ' "$1")" '
  function sorted(key, v,    n, i, j, t) {
    n = count[key]
    for (i = 1; i <= n; ++i) v[i] = values[key, i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n
  }
  function median(key,    n, v) {
    n = sorted(key, v)
    if (n == 0) return "nan"
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function worst(key,    n, v) {
    n = sorted(key, v)
    return n == 0 ? "nan" : v[n]
  }
  $1 == "reference" || $1 == "point" {
    split("cpu xcpu pss first code", names, " ")
    for (i = 1; i <= 5; ++i) { key = $1 SUBSEP names[i]; values[key, ++count[key]] = $(i + 1) }
  }
  $1 ~ /^renew-/ {
    measured[$1] = 1
    for (i = 2; i <= NF && $i != "repeated"; ++i) { key = $1; values[key, ++count[key]] = $i }
    if ($i == "repeated") repeated[$1] += $(i + 1)
  }
  function line(label, p, r, ratio, target, verdict) {
    printf "| %-44s | %10s | %10s | %6s | %-22s | %-6s |\n", label, p, r, ratio, target, verdict
  }
  function row(label, metric, unit, target, limit, ratio_limit,    p, r, ratio, met, verdict) {
    p = median("point" SUBSEP metric); r = median("reference" SUBSEP metric)
    ratio = (r + 0 > 0 && p != "nan") ? sprintf("%.2f", p / r) : "-"
    met = p + 0 <= limit + 0 && (ratio_limit == "" || ratio == "-" || ratio + 0 <= ratio_limit + 0)
    verdict = limit + 0 >= 1e9 ? "" : p == "nan" ? "none" : (met ? "met" : "MISSED")
    line(label " (" unit ")", p, r, ratio, target, verdict)
  }
  END {
    printf "medians of %d runs, 1920 x 1080, software scene graph\n\n", runs
    line("measure", "point", "reference", "ratio", "target", "")
    printf "|%s|%s|%s|%s|%s|%s|\n", "----------------------------------------------", "------------", "------------", "--------", "------------------------", "--------"
    row("CPU while showing a code", "cpu", "s/min", "<= 1.15x ref.", 1e8, 1.15)
    row("X server CPU meanwhile", "xcpu", "s/min", "(for reference)", 1e9, "")
    row("PSS of the process tree", "pss", "MiB", "<= 1.5x ref.", 1e8, 1.5)
    row("start to first frame", "first", "ms", "<= 240", 240, "")
    row("start to first frame with a code", "code", "ms", "<= 1000", 1000, "")
    # After the first five renewals: the new code on screen 300 ms after the renewal,
    # plus a round trip and a frame (on loopback under 5 ms and 16.7 ms at 60 Hz).
    split("agree ahead behind jump", clocks, " ")
    split("clocks agree|clock 5 min ahead|clock 5 min behind|clock set +5, -10 min", labels, "|")
    for (k = 1; k <= 4; ++k) {
      key = "renew-" clocks[k]
      if (!(key in measured)) continue
      m = median(key); w = worst(key)
      line("renewal delay, " labels[k] " (ms)", m, "", "", "median <= 322", m == "nan" ? "none" : m + 0 <= 322 ? "met" : "MISSED")
      line("  worst of " count[key] " renewals (ms)", w, "", "", "<= 400", w == "nan" ? "none" : w + 0 <= 400 ? "met" : "MISSED")
      line("  answers repeating the previous code", repeated[key] + 0, "", "", "none", repeated[key] + 0 == 0 ? "met" : "MISSED")
    }
  }' "$1"
}

if [ -n "$table_only" ]; then
  table "$results"
  exit 0
fi

if [ -z "$inner" ]; then
  "$root/scripts/install-deps.sh"
  echo "building the point, the reference and the development server in $build ..."
  build_point "$root" "$build" tarvo_devserver tarvo_checkin tarvo_checkin_data tarvo_devbind tarvo_screenshots \
    tarvo_bench_reference tarvo_bench_wallshift
  rm -rf "$work"
  mkdir -p "$work"
  # A session bus of its own with a Secret Service of its own: nothing of the desktop's.
  exec dbus-run-session -- "$0" --inner --runs "$runs" --settle "$settle" --seconds "$seconds" \
    --renewals "$renewals" ${soak:+--soak "$soak"} ${only:+--only "$only"}
fi

# --- inside the private session ---------------------------------------------------------
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_own_keyring "$work/keyring"
data="$work/devserver"
start_devserver "$devserver" "$data" "$work/devserver.log" "$cloud_port" "$edge_port" "$services_port" "$control_port"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"
bind_point "$devbind" "$data" "$cloud_port" "+77001000001" "br-abaya" >/dev/null

# The screen: an X server of its own at 1920 x 1080, no window manager (the programs go
# full screen). It writes its display number to the file when it is ready.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display in 10 s" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# The pid and every descendant of it.
tree() {
  local pid="$1" child
  echo "$pid"
  for child in $(pgrep -P "$pid" 2>/dev/null); do tree "$child"; done
}
# CPU time of processes, in nanoseconds: what the scheduler counted for each of their
# threads (finer than the clock ticks of /proc/PID/stat).
cpu_ns() {
  local total=0 pid task
  for pid in "$@"; do
    for task in /proc/"$pid"/task/*/schedstat; do
      total=$((total + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
    done
  done
  echo "$total"
}
# Sum over processes of the fields of their smaps_rollup matching a pattern, in KiB.
smaps_kib() {
  local fields="$1" total=0 pid
  shift
  for pid in "$@"; do
    total=$((total + $(awk -v f="^($fields):" '$1 ~ f { n += $2 } END { print n + 0 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
pss_kib() { smaps_kib Pss "$@"; }
# Private memory (USS): what no other process shares.
uss_kib() { smaps_kib "Private_Clean|Private_Dirty" "$@"; }
# Anonymous memory: heaps, stacks, the QML engine's; no file behind it.
anon_kib() { smaps_kib Anonymous "$@"; }
# Waits (up to 10 s) until the frame log shows a code.
wait_first_code() {
  for _ in $(seq 1 100); do
    awk '$2 != "-" { found = 1; exit } END { exit !found }' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
}
# The answers the server gave that repeated a device's previous code, so far.
repeated_codes() {
  "$devserver" ctl status --data-dir "$data" | grep -o '"repeated": *[0-9]*' | grep -o '[0-9]*$'
}
# The code changes seen in a frame log so far.
changes() {
  [ -f "$1" ] || { echo 0; return; }
  awk '$2 != "-" && last != "" && $2 != last { ++n } $2 != "-" { last = $2 } END { print n + 0 }' "$1"
}

# measure NAME PROGRAM ARGS...: one launch with the clocks agreeing, for its cost.
# Prints "cpu xcpu pss_mib first code".
measure() {
  local name="$1"
  shift
  local log="$work/$name.frames"
  rm -f "$log"
  "$devserver" ctl clock 0 --data-dir "$data" >/dev/null
  local started
  started=$(date +%s%3N)
  TARVO_FRAME_LOG="$log" "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep "$settle"
  local t0 x0 t1 x1
  t0=$(cpu_ns $(tree "$pid"))
  x0=$(cpu_ns "$xvfb")
  sleep "$seconds"
  t1=$(cpu_ns $(tree "$pid"))
  x1=$(cpu_ns "$xvfb")
  local pss
  pss=$(pss_kib $(tree "$pid"))
  # What it showed, to look at: one screenshot after the measuring.
  timeout 1.5 "$screenshots" "$work/$name" 1 >/dev/null 2>&1 || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v started="$started" -v ns="$((t1 - t0))" -v xns="$((x1 - x0))" -v seconds="$seconds" -v pss="$pss" '
    NR == 1 { first = $1 - started }
    $2 != "-" && code == "" { code = $1 - started }
    END {
      printf "%.4f %.4f %.1f %s %s\n", ns / 1e9 * 60 / seconds, xns / 1e9 * 60 / seconds, pss / 1024,
             first == "" ? "nan" : first, code == "" ? "nan" : code
    }' "$log"
}

# renew NAME SHIFT_S JUMP: the point until --renewals renewals were shown, the server's
# clock SHIFT_S ahead of the computer's; with JUMP, the point's own wall clock is set 5
# minutes forward after the sixth renewal and 5 minutes behind after the eighth. Prints
# the delays of the renewals after the first five, then "repeated" and the count of
# answers that repeated the point's previous code meanwhile.
renew() {
  local name="$1" shift_s="$2" jump="$3"
  local log="$work/$name.frames" wall="$work/$name.wall"
  rm -f "$log"
  echo 0 >"$wall"
  "$devserver" ctl clock "$shift_s" --data-dir "$data" >/dev/null
  local preload=()
  if [ -n "$jump" ]; then preload=(env TARVO_WALL_SHIFT_FILE="$wall" LD_PRELOAD="$wallshift"); fi
  TARVO_FRAME_LOG="$log" "${preload[@]}" "$point" --kiosk >"$work/$name.log" 2>&1 &
  local pid=$! waited=0 seen=0
  # Counted from the first code on screen: the launch before may have had the same one.
  wait_first_code "$log"
  local before
  before=$(repeated_codes)
  while [ "$seen" -lt "$renewals" ] && [ "$waited" -lt $((renewals * 30 + 90)) ]; do
    sleep 1
    waited=$((waited + 1))
    seen=$(changes "$log")
    if [ -n "$jump" ] && [ "$seen" -ge 6 ] && [ "$(cat "$wall")" = 0 ]; then echo 300000 >"$wall"; fi
    if [ -n "$jump" ] && [ "$seen" -ge 8 ]; then echo -300000 >"$wall"; fi
  done
  # The answer to the last renewal is in before it is counted.
  sleep 1
  local after
  after=$(repeated_codes)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v shift_ms="$((shift_s * 1000))" -v repeated="$((after - before))" '
    $2 != "-" && last != "" && $2 != last {
      if (++n > 5) printf "%d ", ($1 + shift_ms) % 30000
    }
    $2 != "-" { last = $2 }
    END { printf "repeated %d\n", repeated }' "$log"
}

# soak HOURS: the bound point alone for HOURS; each minute its PSS, its private memory
# (USS: what no other process maps at that moment) and its anonymous memory (the heaps,
# stacks and the QML engine's memory: what a leak grows), and from least-squares fits
# over the samples after the first 5 minutes their trends in MiB per hour, printed every
# hour and at the end. PSS and USS move whenever other programs map or drop the same
# libraries (on a busy machine by ±10 MiB from minute to minute); the anonymous memory
# does not, so its trend is the one that tells a leak.
soak_point() {
  local hours="$1" log="$work/soak.memory"
  local total
  total=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
  "$devserver" ctl clock 0 --data-dir "$data" >/dev/null
  TARVO_FRAME_LOG="$work/soak.frames" "$point" --kiosk >"$work/soak.log" 2>&1 &
  local pid=$! start
  pids+=("$pid")
  start=$(date +%s)
  : >"$log"
  wait_first_code "$work/soak.frames"
  local before
  before=$(repeated_codes)
  fit() {
    awk -v label="$1" '
      # Least squares of MiB on hours, with the standard error of the slope.
      function trend(c,    i, mx, my, sxx, sxy, b, a, r, ss) {
        for (i = 1; i <= n; ++i) { mx += x[i] / n; my += y[c, i] / n }
        for (i = 1; i <= n; ++i) { sxx += (x[i] - mx) ^ 2; sxy += (x[i] - mx) * (y[c, i] - my) }
        b = sxy / sxx; a = my - b * mx
        for (i = 1; i <= n; ++i) { r = y[c, i] - a - b * x[i]; ss += r * r }
        return sprintf("%+.3f MiB per hour (standard error %.3f)", b, sqrt(ss / (n - 2) / sxx))
      }
      $1 >= 300 { ++n; x[n] = $1 / 3600; for (c = 2; c <= 4; ++c) { y[c, n] = $c / 1024; last[c] = $c / 1024 } }
      END {
        if (n < 3) { printf "%s: too few samples for a fit\n", label; exit }
        printf "%s: %d samples; PSS now %.1f MiB, trend %s; private now %.1f MiB, trend %s; anonymous now %.1f MiB, trend %s\n",
               label, n, last[2], trend(2), last[3], trend(3), last[4], trend(4)
      }' "$log"
  }
  local elapsed=0 next_report=3600
  while [ "$elapsed" -lt "$total" ]; do
    sleep 60
    elapsed=$(($(date +%s) - start))
    kill -0 "$pid" 2>/dev/null || { echo "the point ended after $elapsed s (log: $work/soak.log)" >&2; return 1; }
    local running
    running=$(tree "$pid")
    echo "$elapsed $(pss_kib $running) $(uss_kib $running) $(anon_kib $running)" >>"$log"
    if [ "$elapsed" -ge "$next_report" ]; then
      fit "after $((elapsed / 3600)) h"
      next_report=$((next_report + 3600))
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  fit "at the end, $((elapsed / 60)) min"
  echo "answers repeating the previous code: $(($(repeated_codes) - before)); samples (seconds, PSS KiB, private KiB, anonymous KiB) in $log"
}

if [ -n "$soak" ]; then
  soak_point "$soak"
  exit 0
fi

: >"$results"
if [ "$only" != renewals ]; then
  for run in $(seq 1 "$runs"); do
    echo "run $run of $runs: the reference and the point ..." >&2
    echo "reference $(measure "reference-$run" "$reference")" >>"$results"
    echo "point $(measure "point-$run" "$point" --kiosk)" >>"$results"
  done
fi
if [ "$only" != cost ]; then
  echo "the renewals: $renewals each with the clocks agreeing, 5 minutes ahead, 5 minutes behind, set while running ..." >&2
  echo "renew-agree $(renew agree 0 "")" >>"$results"
  # The computer 5 minutes ahead of the server: the server's clock 5 minutes behind.
  echo "renew-ahead $(renew ahead -300 "")" >>"$results"
  echo "renew-behind $(renew behind 300 "")" >>"$results"
  echo "renew-jump $(renew jump 0 jump)" >>"$results"
fi
"$devserver" ctl clock 0 --data-dir "$data" >/dev/null

echo
echo "each launch: $(wc -l <"$results") lines in $results; frame logs and program logs in $work"
table "$results"
