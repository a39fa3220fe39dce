#!/usr/bin/env bash
# The road of a first day, end to end, on its own X server with openbox and
# an empty data folder: Start your day over the whole window, a mission from
# the model stand-in, Today with the task in hand, Done, quit; then a second
# process on the same folder that finds the same day; then the road without
# a key on a fresh folder (the rule-built mission, nothing sent).
# Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
program="$1"
shots="${2:-}"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xprop
start_x_session 1280x900x24
export ORVANE_SCREENSHOT_DIR="${shots:-$tmp/shots}"
export FIRST_DAY_NOTES="$tmp/notes.json"

run() {
  local name="$1"
  if ! FIRST_DAY_RUN="$name" timeout 90 "$program" >"$tmp/$name.out" 2>&1; then
    echo "run $name failed:"
    cat "$tmp/$name.out"
    grep -E 'day page|day watch|Day begins|Boot' "$root/logs/app.log" 2>/dev/null | tail -20 || true
    exit 1
  fi
  if ! grep -q 'FIRST DAY OK' "$tmp/$name.out"; then
    echo "run $name did not finish its checks:"
    cat "$tmp/$name.out"
    exit 1
  fi
}

onboarded_profile
run morning
run again
# The record on disk is the day the two runs saw.
python3 - "$root/data/missions.json" "$FIRST_DAY_NOTES" <<'PY'
import datetime, json, sys
doc = json.load(open(sys.argv[1]))
notes = json.load(open(sys.argv[2]))
day = doc["missions"][datetime.date.today().isoformat()]
assert day["main_goal"] == "Ship the quarterly report", day
assert [t["id"] for t in day["tasks"]] == notes["task_ids"], (day, notes)
assert [t["status"] for t in day["tasks"]][0] == "completed", day
PY
# A fresh folder and no key.
export XDG_DATA_HOME="$tmp/share-nokey"
root="$XDG_DATA_HOME/Vardenne"
onboarded_profile
run nokey
echo "a first day, end to end"
