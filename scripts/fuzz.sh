#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 14, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each of them, from its committed seed corpus, for a time or a number of runs.
#
#   scripts/fuzz.sh                      every target for 60 s
#   scripts/fuzz.sh -runs=10000000       every target for ten million runs
#   scripts/fuzz.sh -max_total_time=600 fuzz_json fuzz_phone
#
# New inputs go to build-fuzz/found/<target>; crashes to build-fuzz/crashes/. Copy an
# input worth keeping into fuzz/corpus/<target>/ and commit it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

limit=(-max_total_time=60)
targets=()
for arg in "$@"; do
  case "$arg" in
    -*) limit=("$arg") ;;
    *) targets+=("$arg") ;;
  esac
done

./scripts/build-fuzz.sh
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

mkdir -p build-fuzz/crashes
status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/found/$t"
  echo "== $t ${limit[*]}"
  if ! "build-fuzz/fuzz/$t" "${limit[@]}" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/crashes/$t-" "build-fuzz/found/$t" "fuzz/corpus/$t" 2> "build-fuzz/$t.log"; then
    echo "   FAILED: see build-fuzz/$t.log and build-fuzz/crashes/"
    status=1
  fi
  grep -E '^Done [0-9]+ runs|stat::number_of_executed_units' "build-fuzz/$t.log" | head -1 | sed 's/^/   /'
done
exit $status
