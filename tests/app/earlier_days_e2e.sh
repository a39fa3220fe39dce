#!/usr/bin/env bash
# The whole program on its own X server with openbox, over a data folder
# with today's list and two tasks left open yesterday: the driver inside it
# (tests/app/earlier_days_entry.cpp) brings one onto today from the earlier
# days' panel with xdotool, then finds it brought forward in the task log.
# Skips (77) where Xvfb, openbox or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1400x1000x24
first_config "$program"
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today()
yesterday = (today - datetime.timedelta(days=1)).isoformat()
today = today.isoformat()
days = {
    yesterday: {"id": "d0", "date": yesterday, "main_goal": "Clear the inbox", "status": "active",
                "tasks": [{"id": "y1", "title": "Reply to Dana", "status": "pending"},
                          {"id": "y2", "title": "Book the dentist", "status": "pending"}]},
    today: {"id": "d1", "date": today, "main_goal": "Bake bread", "status": "active",
            "tasks": [{"id": "t1", "title": "Make the dough", "status": "pending"}]},
}
json.dump({"missions": days}, open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
rc=0
ORVANE_EARLIER_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^earlier days e2e:' "$out" || true
if ! grep -q '^earlier days e2e: PASSED' "$out"; then
  echo "the earlier days run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "a task left open yesterday reached today from the panel, and the task log says so"
