#!/bin/sh
# engine_test.sh DIST APP WINE_RUN OUT [ARGUMENTS...]
# The laid-out point (DIST) with the stand-in application APP in place of data\app.dll,
# copied to OUT and started under wine (WINE_RUN) with ARGUMENTS; prints the stand-in's
# report, what the supervisor said (a point it started again or ended), and the exit code
# last. The test's pass and fail expressions read that output.
set -eu
dist=$1 app=$2 wine_run=$3 out=$4
shift 4
rm -rf "$out"
cp -r "$dist" "$out"
cp "$app" "$out/data/app.dll"
# The supervisor's log in the prefix; what it writes in this run is printed.
log="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Tarvo/logs/checkin-supervisor.log"
logged=$(stat -c %s "$log" 2>/dev/null || echo 0)
status=0
timeout 60 "$wine_run" "$out/tarvo_checkin.exe" "$@" >"$out/output.txt" 2>&1 || status=$?
if [ "$status" -eq 124 ]; then
  # Ended by the time-out, the run leaves its supervisor and point behind in the prefix;
  # they are ended (found by the program's path, in wine's spelling or the host's), so
  # that the next test has the desktop to itself.
  program="Z:$(printf '%s' "$out" | tr / '\\')\\tarvo_checkin.exe"
  for pid in $(pgrep -f 'tarvo_checkin\.exe' || true); do
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qiF -e "$program" -e "$out/tarvo_checkin.exe"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
fi
cat "$out/report.txt" 2>/dev/null || echo "no report"
if [ -f "$log" ]; then tail -c +"$((logged + 1))" "$log" | sed 's/^/supervisor: /'; fi
echo "exit $status"
