#!/usr/bin/env bash
# The whole program on its own X server with openbox: the driver inside it
# (tests/app/calendar_entry.cpp) plans tomorrow on the Calendar with xdotool
# (mission, task, a reminder, a time block, a goal and its step on the day),
# then, after a restart, finds the plan still on tomorrow's card.  Skips (77)
# where Xvfb, openbox or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1400x1000x24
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

for phase in plan again; do
  out="$tmp/run-$phase.out"
  rc=0
  ORVANE_CALENDAR_E2E_ROOT="$root" ORVANE_CALENDAR_E2E_PHASE="$phase" timeout 200 "$program" >"$out" 2>&1 &
  app=$!
  pids+=($app)
  wait "$app" || rc=$?
  grep '^calendar e2e:' "$out" || true
  if ! grep -q '^calendar e2e: PASSED' "$out"; then
    echo "the calendar run ($phase) did not pass (exit $rc)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    exit 1
  fi
  [ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
done
echo "tomorrow planned on the Calendar as a person does it, and still there after a restart"
