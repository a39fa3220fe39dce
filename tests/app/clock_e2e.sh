#!/usr/bin/env bash
# The whole program on its own X server with openbox: the driver inside it
# (tests/app/clock_entry.cpp) plays the person with xdotool through the
# Clock tab, the header pill and a popped-out stopwatch; here the run is set
# up and its verdict read.  Skips (77) where Xvfb, openbox, xdotool or
# xprop is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24
first_config "$program"
# Today's record, so the window opens on Today rather than Start your day.
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Bake bread", "status": "active",
       "tasks": [{"id": "t1", "title": "Make the dough", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
ORVANE_CLOCK_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
rc=0
wait "$app" || rc=$?
grep '^clock e2e:' "$out" || true
if ! grep -q '^clock e2e: PASSED' "$out"; then
  echo "the clock run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "a timer, the pill and a capsule as a person uses them"
