#!/usr/bin/env bash
# Runs the whole suite of built trees many times under load, to find the tests that
# fail by chance: each tree's ctest with every test repeated until it fails (at most N
# times), twice as many jobs as cores, and a CPU hog of its own on every core beside it.
# --pinned does the same on two cores only (the tests, ctest and the hog under taskset;
# cores 0 and 1, or those --cpus names). Every failure is kept with its full output in
# the log folder; exits 1 if any test failed.
#
#   scripts/stress.sh [--repeat N] [--pinned [--cpus 2,3]] [--hog N] [--log DIR] [-R REGEX] [TREE...]
#
# The trees default to build and build-asan, as scripts/test.sh builds them (build
# them first); any other tree with tests (build-fuzz, build-win) can be named.
set -euo pipefail
cd "$(dirname "$0")/.."

repeat=20 pinned=0 cpus=0,1 hog="" log="" filter=()
trees=()
while [ $# -gt 0 ]; do
  case $1 in
    --repeat) repeat=$2; shift 2 ;;
    --pinned) pinned=1; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --hog) hog=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    -R) filter=(-R "$2"); shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) trees+=("$1"); shift ;;
  esac
done
[ ${#trees[@]} -gt 0 ] || trees=(build build-asan)

pin=()
if [ "$pinned" = 1 ]; then
  pin=(taskset -c "$cpus")
fi
cores=$("${pin[@]}" nproc)
jobs=$((2 * cores))
hog=${hog:-$cores}
mode=$([ "$pinned" = 1 ] && echo pinned || echo loaded)
log=${log:-stress-logs/$(date +%Y%m%d-%H%M%S)-$mode}
mkdir -p "$log"

. scripts/sanitizers.env

hogs=()
stop_hogs() { [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null || true; }
trap stop_hogs EXIT
for _ in $(seq 1 "$hog"); do
  "${pin[@]}" sh -c 'while :; do :; done' &
  hogs+=($!)
done

echo "stress: ${trees[*]}; each test up to $repeat times, -j $jobs on $cores cores, $hog hog(s); logs in $log"
failed=0
for tree in "${trees[@]}"; do
  name=${tree//\//_}
  start=$(date +%s)
  rc=0
  "${pin[@]}" ctest --test-dir "$tree" --output-on-failure --no-tests=error -j "$jobs" \
    --repeat until-fail:"$repeat" "${filter[@]}" --output-log "$log/$name.log" >/dev/null 2>&1 || rc=$?
  runs=$(grep -c ' Test *#[0-9]*: ' "$log/$name.log" || true)
  echo "$tree: $runs test runs in $(( $(date +%s) - start )) s, ctest exit $rc"
  if [ "$rc" -ne 0 ]; then
    failed=1
    grep -E '^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Child aborted|Not Run)' \
      "$log/$name.log" | sed "s|^|  $tree: |" || true
  fi
done
[ "$failed" = 0 ] && echo "stress: no failure" || echo "stress: failures above, full output in $log"
exit "$failed"
