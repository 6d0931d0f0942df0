# Shell functions shared by scripts/run.sh and scripts/bench.sh (sourced, not run): a
# private Secret Service for the point's device token, the development server on ports
# of its own, and binding the point through its own sign-in. Each function that starts
# a process adds its pid to the array `pids`, for the caller's clean-up.

# The ports of a development server from its first one: cloud, edge (+10), directory and
# downloads (+20), control (+30).
set_ports() {
  cloud_port=$1
  edge_port=$(($1 + 10))
  services_port=$(($1 + 20))
  control_port=$(($1 + 30))
}

# build_point ROOT BUILD TARGET...: the point and the server built into BUILD with release
# settings, no tests, and the addresses of the server on the ports of set_ports built in.
# It uses every core of the machine ($TARVO_RUN_JOBS to choose), shows its progress on
# one line (a line every tenth of the way when the output is not a terminal), and keeps
# the compiler's output in BUILD/build.log, shown when the build fails.
build_point() {
  local root="$1" build="$2" launcher=() jobs="${TARVO_RUN_JOBS:-$(nproc)}" log="$2/build.log"
  shift 2
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  mkdir -p "$build"
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVAT_BUILD_TESTS=OFF \
      "${launcher[@]}" \
      -DCORVAT_DIRECTORY_URL="http://127.0.0.1:$services_port/api/v1" \
      -DCORVAT_PROBE_URL="http://127.0.0.1:$services_port/generate_204" \
      -DCORVAT_MANIFEST_URL="http://127.0.0.1:$services_port/manifest.json" >"$log" 2>&1; then
    echo "configuring $build failed:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
  if ! cmake --build "$build" --target "$@" -- -j "$jobs" 2>&1 | build_progress "$log" "$jobs"; then
    echo "the build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

# build_progress LOG JOBS: Ninja's "[done/total]" lines as one line of progress (or a
# line every tenth, without a terminal); everything goes to LOG.
build_progress() {
  local log="$1" jobs="$2" line shown="" tenth=-1 done total
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # Ninja's own look at the globbed folders is no step of the build.
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*) ]] || continue
    [[ ${BASH_REMATCH[3]} != Re-checking* ]] || continue
    done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    shown="building: $done of $total steps, $jobs at a time"
    if [ -t 1 ]; then
      printf '\r%s' "$shown"
    elif [ $((done * 10 / total)) -gt "$tenth" ]; then
      tenth=$((done * 10 / total))
      echo "$shown"
    fi
  done
  if [ -z "$shown" ]; then
    echo "building: nothing to do"
  elif [ -t 1 ]; then
    printf '\n'
  fi
}

# A Secret Service of our own on the current (private) session bus, whose keyring lives
# in $1. Its password is made once, so the same keyring unlocks on the next run; the
# keyring holds only this development point's token.
start_own_keyring() {
  local keyring="$1"
  mkdir -p "$keyring"
  chmod 700 "$keyring"
  if [ ! -s "$keyring/password" ]; then
    (umask 077; head -c 24 /dev/urandom | base64 | tr -d '\n' >"$keyring/password")
  fi
  XDG_DATA_HOME="$keyring" gnome-keyring-daemon --foreground --unlock --components=secrets \
    <"$keyring/password" >"$keyring/daemon.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      return 0
    fi
    sleep 0.1
  done
}

# start_devserver PROGRAM DATA LOG CLOUD EDGE SERVICES CONTROL: the development server
# with its data folder and ports, quiet (no request log, no secrets in its banner) into
# LOG, waited for until its control interface answers.
start_devserver() {
  local program="$1" data="$2" log="$3"
  # The log is its owner's only, as the data folder is.
  : >"$log"
  chmod 600 "$log"
  "$program" --data-dir "$data" --cloud-port "$4" --edge-port "$5" \
    --services-port "$6" --control-port "$7" --quiet >"$log" 2>&1 &
  pids+=($!)
  local server=$!
  for _ in $(seq 1 100); do
    if "$program" ctl status --data-dir "$data" >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$server" 2>/dev/null; then
      echo "the development server did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "the development server did not answer in 10 s (log: $log)" >&2
  return 1
}

# bind_point DEVBIND DATA CLOUD_PORT PHONE BRANCH: the demo administrator PHONE binds the
# point (preferences in $XDG_CONFIG_HOME) to BRANCH, with the password the server made.
bind_point() {
  local devbind="$1" data="$2" phone="$4" branch="$5" password
  password=$(awk -v phone="\"$phone\"" 'BEGIN { RS = "}" }
    index($0, phone) { if (match($0, /"password": "[^"]*"/)) { print substr($0, RSTART + 13, RLENGTH - 14); exit } }' \
    "$data/demo-accounts.json")
  echo "binding the point to $branch as $phone ..."
  printf '%s\n' "$password" | "$devbind" --server "http://127.0.0.1:$3/api/v1" --login "$phone" --branch "$branch"
}
