#!/usr/bin/env bash
# Runs the whole program on its own X server with openbox on a data folder
# that holds today's record: the main window comes up on Today and its page
# shows that day's tasks (the page logs the rows it drew, by count).
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24

first_config "$orvane"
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

"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
log="$root/logs/app.log"
shown=""
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  if xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && grep -q 'Today: 3 task rows, 2 open$' "$log" 2>/dev/null; then
    shown=1
    break
  fi
  sleep 0.2
done
stop_politely "$app"
if [ -z "$shown" ]; then
  echo "the Today page did not show today's three tasks"
  grep -E 'Today:|Boot' "$log" || true
  exit 1
fi
# The record the page read is still today's, untouched but for the settled task in hand.
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
doc = json.load(open(sys.argv[1]))
day = doc["missions"][datetime.date.today().isoformat()]
assert [t["title"] for t in day["tasks"]] == ["Outline the report", "Pull the sales numbers", "Draft the summary"], day
assert day["main_goal"] == "Ship the quarterly report", day
PY
echo "Today shows today's record"
