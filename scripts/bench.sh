#!/usr/bin/env bash
# Measures what the point costs while it shows a rotating code, side by side with a
# minimal Qt Quick program that shows a clock, a bar with its line of seconds left and a
# QR code changing every 30 s (bench/reference), both full screen at 1920 x 1080 under
# Xvfb:
#
#   scripts/bench.sh [--runs 3] [--settle 10] [--seconds 60]
#   scripts/bench.sh --table      the table of the last measuring again
#
# Per run: the reference, then the point bound to br-abaya of a development server of its
# own (fresh data, on the run command's ports: not while scripts/run.sh runs), then the point
# twice more with its computer's clock 5 minutes ahead of the server's and 5 minutes
# behind (the server's clock moved the other way). For each it takes
#   - CPU seconds per minute of the program's process tree over --seconds after --settle
#     (and of the X server, which puts the frames on the screen, for reference);
#   - the proportional set size (PSS) of the process tree at the end;
#   - the time from the program's start to its first frame and to its first frame with a
#     code (from the frame log the program writes when TARVO_FRAME_LOG is set);
#   - the renewal delay: from "refreshAt" on the server's clock (the end of each 30 s of
#     it) to the frame that shows the new code.
# and prints the medians of the runs, with the point's ratio to the reference and the
# targets. It builds into the run command's build-run/ (release settings, the server's
# addresses built in) and keeps its files in .bench/ ($TARVO_BENCH_DIR).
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
inner=""
table_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --settle) settle="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --inner) inner=1 ;;
    --table) table_only=1 ;;
    -h|--help) sed -n "2,23p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

devserver="$build/devserver/tarvo_devserver"
point="$build/host/tarvo_checkin"
reference="$build/bench/tarvo_bench_reference"
devbind="$build/apps/checkin/tools/tarvo_devbind"
screenshots="$build/apps/checkin/tools/tarvo_screenshots"

# The table of the medians, from the results of every launch (a line each: what ran, then
# the figures measure prints).
table() {
  awk -v runs="$(grep -c '^reference ' "$1")" '
  function median(key,    n, i, j, t, v) {
    n = count[key]
    for (i = 1; i <= n; ++i) v[i] = values[key, i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    if (n == 0) return "nan"
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  {
    split("cpu xcpu pss first code delay delaymax renewals", names, " ")
    for (i = 1; i <= 8; ++i) { key = $1 SUBSEP names[i]; values[key, ++count[key]] = $(i + 1) }
  }
  function row(label, metric, unit, target, limit, ratio_limit,    p, r, ratio, met, verdict) {
    p = median("point" SUBSEP metric); r = median("reference" SUBSEP metric)
    ratio = (r + 0 > 0 && p != "nan") ? sprintf("%.2f", p / r) : "-"
    met = p + 0 <= limit + 0 && (ratio_limit == "" || ratio == "-" || ratio + 0 <= ratio_limit + 0)
    verdict = limit + 0 >= 1e9 ? "" : p == "nan" ? "none" : (met ? "met" : "MISSED")
    printf "| %-40s | %10s | %10s | %6s | %-22s | %-6s |\n", label " (" unit ")", p, r, ratio, target, verdict
  }
  END {
    printf "medians of %d runs, 1920 x 1080, software scene graph\n\n", runs
    printf "| %-40s | %10s | %10s | %6s | %-22s | %-6s |\n", "measure", "point", "reference", "ratio", "target", ""
    printf "|%s|%s|%s|%s|%s|%s|\n", "------------------------------------------", "------------", "------------", "--------", "------------------------", "--------"
    row("CPU while showing a code", "cpu", "s/min", "<= 0.09, <= 1.5x ref.", 0.09, 1.5)
    row("X server CPU meanwhile", "xcpu", "s/min", "(for reference)", 1e9, "")
    row("PSS of the process tree", "pss", "MiB", "<= 60", 60, "")
    row("start to first frame", "first", "ms", "<= 240", 240, "")
    row("start to first frame with a code", "code", "ms", "<= 1000", 1000, "")
    # The new code on screen 300 ms after the renewal, plus a round trip and a frame
    # (on loopback: a few ms and at most 50 ms together), in every renewal.
    row("renewal delay, clocks agree", "delay", "ms", "(median)", 1e9, "")
    row("renewal delay, worst, clocks agree", "delaymax", "ms", "<= 300 + RTT + frame", 350, "")
    for (k = 1; k <= 2; ++k) {
      who = k == 1 ? "ahead" : "behind"
      worst = median(who SUBSEP "delaymax")
      printf "| %-40s | %10s | %10s | %6s | %-22s | %-6s |\n", "renewal delay, clock 5 min " who " (ms)", median(who SUBSEP "delay"), "", "", "(median)", ""
      printf "| %-40s | %10s | %10s | %6s | %-22s | %-6s |\n", "renewal delay, worst, 5 min " who " (ms)", worst, "", "", "<= 300 + RTT + frame", worst == "nan" ? "none" : worst + 0 <= 350 ? "met" : "MISSED"
    }
  }' "$1"
}

if [ -n "$table_only" ]; then
  table "$work/results"
  exit 0
fi

if [ -z "$inner" ]; then
  "$root/scripts/install-deps.sh"
  echo "building the point, the reference and the development server in $build ..."
  build_point "$root" "$build" tarvo_devserver tarvo_checkin tarvo_checkin_data tarvo_devbind tarvo_screenshots \
    tarvo_bench_reference
  rm -rf "$work"
  mkdir -p "$work"
  # A session bus of its own with a Secret Service of its own: nothing of the desktop's.
  exec dbus-run-session -- "$0" --inner --runs "$runs" --settle "$settle" --seconds "$seconds"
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

# The screen: Xvfb at 1920 x 1080, no window manager (the programs go full screen).
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>"$work/xvfb.log")
read -r display <&3
export DISPLAY=":$display"
xvfb=$(pgrep -n -x Xvfb)
pids+=("$xvfb")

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
pss_kib() {
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# measure NAME SHIFT_S PROGRAM ARGS...: one launch. The server's clock is SHIFT_S ahead of
# the computer's. Prints "cpu xcpu pss_mib first code delay_median delay_max renewals".
measure() {
  local name="$1" shift_s="$2"
  shift 2
  local log="$work/$name.frames"
  rm -f "$log"
  "$devserver" ctl clock "$shift_s" --data-dir "$data" >/dev/null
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
  awk -v started="$started" -v shift_ms="$((shift_s * 1000))" -v ns="$((t1 - t0))" -v xns="$((x1 - x0))" \
      -v seconds="$seconds" -v pss="$pss" '
    NR == 1 { first = $1 - started }
    $2 != "-" && code == "" { code = $1 - started }
    $2 != "-" && last != "" && $2 != last {
      served = $1 + shift_ms
      delays[++n] = served % 30000
    }
    $2 != "-" { last = $2 }
    END {
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (delays[j] < delays[i]) { t = delays[i]; delays[i] = delays[j]; delays[j] = t }
      median = n == 0 ? "nan" : (n % 2 ? delays[(n + 1) / 2] : (delays[n / 2] + delays[n / 2 + 1]) / 2)
      printf "%.4f %.4f %.1f %s %s %s %s %d\n", ns / 1e9 * 60 / seconds, xns / 1e9 * 60 / seconds, pss / 1024,
             first == "" ? "nan" : first, code == "" ? "nan" : code, median, n == 0 ? "nan" : delays[n], n
    }' "$log"
}

results="$work/results"
: >"$results"
for run in $(seq 1 "$runs"); do
  echo "run $run of $runs: the reference, the point, the point 5 minutes ahead and behind ..." >&2
  echo "reference $(measure "reference-$run" 0 "$reference")" >>"$results"
  echo "point $(measure "point-$run" 0 "$point" --kiosk)" >>"$results"
  # The computer 5 minutes ahead of the server: the server's clock 5 minutes behind.
  echo "ahead $(measure "ahead-$run" -300 "$point" --kiosk)" >>"$results"
  echo "behind $(measure "behind-$run" 300 "$point" --kiosk)" >>"$results"
done
"$devserver" ctl clock 0 --data-dir "$data" >/dev/null

echo
echo "each launch: $(cat "$results" | wc -l) lines in $results; frame logs and program logs in $work"
table "$results"
