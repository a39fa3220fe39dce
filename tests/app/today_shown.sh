#!/usr/bin/env bash
# Runs the whole program on its own X server with openbox on a data folder
# that holds today's record: the main window comes up on Today and its page
# shows that day's tasks (the page logs the rows it drew, by count).
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipping: $tool not installed"; exit 77; }
done
tmp="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
mkdir -p "$HOME"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
start_x_session 1280x900x24

root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root/data"
QT_QPA_PLATFORM=offscreen "$orvane" --selftest >/dev/null 2>&1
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
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Orvane did not stop on SIGTERM"; exit 1; fi
wait "$app" || { echo "Orvane exited with an error"; exit 1; }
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
