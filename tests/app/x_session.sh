# Sourced by the program's whole-run tests.  Every run happens in a private
# home: the real person's files and the machine are never touched.

# begin_private_run TOOL...
# Skips (77) when a tool is missing.  Makes the scratch folder $tmp and the
# array pids (processes stopped at exit, with $tmp removed after them),
# points HOME and the XDG folders into $tmp, keeps the program from changing
# the machine, and sets $root, the program's data root.  The runtime folder
# is private too: the one-copy lock and socket live there, and runs side by
# side (or beside the person's own Orvane) must not meet in it.
begin_private_run() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipping: $tool not installed"; exit 77; }
  done
  wait_out_midnight
  tmp="$(mktemp -d)"
  pids=()
  trap end_private_run EXIT
  export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
  export XDG_CACHE_HOME="$tmp/cache" XDG_STATE_HOME="$tmp/state"
  export XDG_RUNTIME_DIR="$tmp/run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export ORVANE_NO_SYSTEM_CHANGES=1
  unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
  mkdir -p "$HOME"
  root="$XDG_DATA_HOME/Vardenne"
}

# wait_out_midnight [SECONDS]
# The runs plant today's mission (or plan tomorrow) before the program starts
# and check the day's record after; a run that began just before local
# midnight would find the program already on the next day.  A start within
# SECONDS (90 by default) of midnight waits until the new day has begun.
wait_out_midnight() {
  local margin="${1:-90}" left
  left=$(python3 -c 'import datetime as d
n = d.datetime.now()
print(int((d.datetime.combine(n.date() + d.timedelta(days=1), d.time()) - n).total_seconds()) + 1)')
  if ((left <= margin)); then
    echo "local midnight is ${left} s away: waiting for the new day before the run"
    sleep "$((left + 1))"
  fi
}

end_private_run() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}

# onboarded_profile: a profile that has finished the first-run setup, so a
# start goes straight to the day (a run that is about the setup wizard
# leaves it out).
onboarded_profile() {
  mkdir -p "$root/data"
  [ -e "$root/data/profile.json" ] && return 0
  printf '%s\n' '{"profile": {"onboarding_completed": true, "display_name": "Sam"}, "memory": []}' \
    >"$root/data/profile.json"
}

# day_begun: today already has its mission, so a start opens on Today
# rather than on Start your day (whose page holds the start's other asks
# back until it is done).
day_begun() {
  mkdir -p "$root/data"
  python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Ship the quarterly report", "status": "active",
       "tasks": [{"id": "t1", "title": "Outline the report", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY
}

# first_config PROGRAM [NAME=JSON...]
# A self-test writes the first config.json; the settings given then replace
# their defaults (values in JSON: 1, false, "warn_first").  The running
# version's release notes count as seen, as for someone who has used this
# version before, so no What's new window comes up over the run.
first_config() {
  local program="$1"
  shift
  mkdir -p "$root"
  # Its verdict does not matter here: a test entry's main leaves the shell's
  # slots main.cpp fills empty, and its self-test says so.
  QT_QPA_PLATFORM=offscreen "$program" --selftest >/dev/null 2>&1 || true
  onboarded_profile
  local version
  version="$(sed -n 's/.*Orvane \([0-9][0-9.]*\) started.*/\1/p' "$root/logs/app.log" 2>/dev/null | tail -n1)"
  python3 - "$root/config.json" "$version" "$@" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
if sys.argv[2]:
    doc.setdefault("state", {})["last_changelog_seen_version"] = sys.argv[2]
for pair in sys.argv[3:]:
    name, value = pair.split("=", 1)
    doc["settings"][name] = json.loads(value)
json.dump(doc, open(path, "w"), indent=2)
PY
}

# start_private_bus [SERVICE_FOLDER]: a session bus of the run's own at
# $XDG_RUNTIME_DIR/bus, stopped with the run, that can start only the
# services whose files are in SERVICE_FOLDER (none without one), so nothing
# of the machine's is ever started behind the test; sets
# DBUS_SESSION_BUS_ADDRESS.
start_private_bus() {
  local bus="$XDG_RUNTIME_DIR/bus" services=""
  [ -n "${1:-}" ] && services="  <servicedir>$1</servicedir>"
  cat >"$tmp/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$bus</listen>
  <auth>EXTERNAL</auth>
$services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --config-file="$tmp/bus.conf" --nofork --nopidfile >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$bus" ] && break; sleep 0.05; done
  [ -S "$bus" ] || { echo "the private bus did not start"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
}

# stop_politely PID: SIGTERM, then the program must end within ten seconds
# with exit code 0.
stop_politely() {
  kill -TERM "$1"
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then echo "Orvane did not stop on SIGTERM"; exit 1; fi
  wait "$1" || { echo "Orvane exited with an error"; exit 1; }
}

# start_x_session WIDTHxHEIGHTxDEPTH
# A private Xvfb (its display number from -displayfd) with openbox managing
# windows; sets DISPLAY.
start_x_session() {
  exec 3<> "$tmp/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$tmp/displayfd")"
  openbox >/dev/null 2>&1 &
  local wm=$!
  pids+=("$wm")
  # openbox names itself before it has set up the desktop, and a window mapped
  # in between is never managed: wait for the root properties it writes last,
  # then until it answers a request for one more desktop (its event loop runs).
  local wm_props=(_NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _NET_WORKAREA _OB_THEME _NET_NUMBER_OF_DESKTOPS)
  desktops() {
    local out
    out="$(xprop -root "${wm_props[@]}" 2>/dev/null)" || return 1
    for name in "${wm_props[@]}"; do grep -q "^$name(" <<<"$out" || return 1; done
    sed -n 's/^_NET_NUMBER_OF_DESKTOPS(CARDINAL) = //p' <<<"$out"
  }
  # A loaded machine with two cores can take well over ten seconds to start
  # it; the wait ends as soon as it is ready.
  local wanted="" n deadline=$((SECONDS + 30)) ready=no
  while ((SECONDS < deadline)); do
    # An openbox that ended during its start is started again rather than
    # waited for until the deadline.
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox >/dev/null 2>&1 &
      wm=$!
      pids+=("$wm")
      wanted=""
    fi
    if n="$(desktops)" && [ -n "$n" ]; then
      [ -z "$wanted" ] && wanted=$((n + 1))
      [ "$n" = "$wanted" ] && { ready=yes; break; }
      xdotool set_num_desktops "$wanted" >/dev/null 2>&1 || true
    fi
    sleep 0.05
  done
  [ "$ready" = yes ] || echo "note: openbox was not ready after 30 s (running: $(kill -0 "$wm" 2>/dev/null && echo yes || echo no)); going on"
}

# wait_for_log LOG PID PATTERN SECONDS: until the pattern is in the log; the
# log is shown and the run fails when the program ends or time runs out.
wait_for_log() {
  local until=$((SECONDS + $4))
  while ((SECONDS < until)); do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || { echo "Orvane ended early"; cat "$1"; exit 1; }
    sleep 0.1
  done
  echo "not seen within $4 s: $3"
  cat "$1"
  exit 1
}

# wait_for_verdict FILE PREFIX PID SECONDS
# A driver inside the program prints "PREFIX: ..." lines and ends with
# "PREFIX: PASSED" or "PREFIX: FAILED (n)".  Waits for that line (or for the
# program to end, or SECONDS), prints the driver's lines and answers whether
# it passed.
wait_for_verdict() {
  local file="$1" prefix="$2" pid="$3" limit="$4"
  local deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    grep -q "$prefix: PASSED\|$prefix: FAILED (" "$file" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  grep "$prefix:" "$file" || true
  grep -q "$prefix: PASSED" "$file"
}
