#!/bin/sh
# reaches.sh TARGET CORPUS FUNCTION...: the target, run once over its seed corpus, runs
# every function named (a part of the demangled name in libFuzzer's coverage listing).
# Fails naming those it does not reach.
target=$1
corpus=$2
shift 2
listing=$("$target" -runs=0 -print_coverage=1 "$corpus" 2>&1) || {
  printf '%s\n' "$listing" | tail -n 20
  exit 1
}
covered=$(printf '%s\n' "$listing" | sed -n 's/^COVERED_FUNC: hits: [0-9]* edges: [0-9]*\/[0-9]* //p')
missing=0
for function in "$@"; do
  if ! printf '%s\n' "$covered" | grep -qF -- "$function"; then
    echo "not reached: $function"
    missing=1
  fi
done
exit $missing
