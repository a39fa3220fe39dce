#!/usr/bin/env bash
# The whole program on its own X server with openbox, over a data folder
# with today's list of two open tasks: the driver inside it
# (tests/app/looking_back_entry.cpp) opens Share my week with xdotool while
# xclip reads the report's title from the clipboard, then wraps up the day
# from the mission menu and finds today completed and tomorrow planned in
# missions.json.  Skips (77) where Xvfb, openbox, xdotool or xclip is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop xclip
start_x_session 1400x1000x24
first_config "$program"
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
days = {
    today: {"id": "d1", "date": today, "main_goal": "Bake bread", "status": "active",
            "tasks": [{"id": "t1", "title": "Make the dough", "status": "pending"},
                      {"id": "t2", "title": "Heat the oven", "status": "pending"}]},
}
json.dump({"missions": days}, open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
rc=0
ORVANE_LOOKING_BACK_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^looking back e2e:' "$out" || true
if ! grep -q '^looking back e2e: PASSED' "$out"; then
  echo "the looking back run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "Share my week reached the clipboard for another program, and a wrap-up planned tomorrow in missions.json"
