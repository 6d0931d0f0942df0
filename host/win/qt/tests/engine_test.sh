#!/bin/sh
# engine_test.sh DIST APP WINE_RUN OUT [ARGUMENTS...]
# The laid-out point (DIST) with the stand-in application APP in place of data\app.dll,
# copied to OUT and started under wine (WINE_RUN) with ARGUMENTS; prints the stand-in's
# report. The test's pass and fail expressions read that output.
set -eu
dist=$1 app=$2 wine_run=$3 out=$4
shift 4
rm -rf "$out"
cp -r "$dist" "$out"
cp "$app" "$out/data/app.dll"
status=0
timeout 60 "$wine_run" "$out/tarvo_checkin.exe" "$@" >"$out/output.txt" 2>&1 || status=$?
cat "$out/report.txt" 2>/dev/null || echo "no report"
echo "exit $status"
