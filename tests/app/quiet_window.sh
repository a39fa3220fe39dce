#!/usr/bin/env bash
# The whole program on its own X server with openbox, on a data folder that
# holds today's record: the driver inside it (tests/app/quiet_window_entry.cpp)
# leaves the window alone and counts the paints and layout requests of five
# seconds on Today, Calendar, Settings, Notes and Brain Dump at the
# first-start size, on Today at the narrowest size and minimised, and checks
# that each blink of the caret in Start your day's mission box repaints the
# caret alone.
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24
# Someone who has used the program: the one-time tips are seen (a toast
# fading in draws everything under it, once).
first_config "$program" seen_powers_tip=true seen_features_directory=true
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
task = lambda i, title, status: {"id": "t%d" % i, "title": title, "status": status}
day = {"id": "d1", "date": today, "main_goal": "Ship the quarterly report", "status": "active",
       "tasks": [task(1, "Outline the report", "completed"), task(2, "Pull the sales numbers", "pending"),
                 task(3, "Draft the summary", "pending")]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
rc=0
ORVANE_QUIET_WINDOW_E2E_ROOT="$tmp" timeout "${ORVANE_QUIET_WINDOW_TIMEOUT:-200}" "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^quiet window e2e:' "$out" || true
if ! grep -q '^quiet window e2e: PASSED' "$out"; then
  echo "the quiet window run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "the untouched window draws and lays out next to nothing"
