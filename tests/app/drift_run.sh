#!/usr/bin/env bash
# The whole program on its own X server, with a day's mission and a window
# in front that the scripted engine reads as off the mission: the warn card
# comes up with the engine's sentence, and Enter on it resets the drift.
# Skips (77) where Xvfb, openbox or the X tools are missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
start_x_session 1280x800x24

sentence="Cat videos can wait; the quarterly report can't."
export ORVANE_ENGINE_SCRIPT="$tmp/engine.json"
python3 - "$ORVANE_ENGINE_SCRIPT" "$sentence" <<'PY'
import json, sys
json.dump({"verdicts": [{"title_contains": "Cat videos", "state": "distracted", "confidence": 0.95,
                         "reason": "cat videos are not the report"}],
           "messages": {"warn": sys.argv[2]}}, open(sys.argv[1], "w"))
PY
# Builds running beside the tests (the compiler checks among them) would
# read as busy waiting and hold the nudge.
first_config "$program" check_interval_seconds=1 busy_wait_suppression=false
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Ship the quarterly report", "status": "active",
       "tasks": [{"id": "t1", "title": "Draft the summary", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

# The window must be in front before the program looks.  On a loaded
# machine an activation has been seen to come to nothing and the window
# never came to the front; the program then found nothing off the mission
# for as long as the run waited.  A window that will not come forward is
# mapped again afresh.
cat_in_front() {
  local shown cat_window until
  xmessage -name orvdrift -title "Cat videos for the afternoon" -geometry 600x300+100+100 "Cat videos" \
    >/dev/null 2>&1 &
  shown=$!
  pids+=($shown)
  cat_window="$(xdotool search --sync --name "Cat videos for the afternoon" 2>/dev/null | head -n 1)"
  until=$((SECONDS + 8))
  while ((SECONDS < until)); do
    [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$cat_window" ] && return 0
    xdotool windowactivate --sync "$cat_window" >/dev/null 2>&1 || true
    sleep 0.2
  done
  echo "the Cat videos window did not come to the front: active $(xdotool getactivewindow 2>&1 || true)," \
    "$(xprop -root _NET_ACTIVE_WINDOW _NET_CLIENT_LIST 2>&1 | tr '\n' ' ')"
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  return 1
}
cat_in_front || cat_in_front || cat_in_front || exit 1

log="$tmp/orvane.log"
# A start to the tray: the window stays in front.
"$program" --quiet-start >"$log" 2>&1 &
app=$!
pids+=($app)

wait_for_log "$log" "$app" "scripted engine: classify_activity -> distracted" 30
wait_for_log "$log" "$app" "scripted engine: get_message warn" 10
# The card shows the engine's sentence as it is (its length in code points).
chars=$(python3 -c 'import sys; print(len(sys.argv[1]))' "$sentence")
wait_for_log "$log" "$app" "show_overlay: severity=warn chars=$chars kind=mission_drift" 10

card=""
until=$((SECONDS + 10))
while ((SECONDS < until)) && [ -z "$card" ]; do
  card="$(xdotool getactivewindow 2>/dev/null || true)"
  [ -n "$card" ] && ! xprop -id "$card" WM_CLASS 2>/dev/null | grep -q '"Orvane"' && card=""
  sleep 0.1
done
[ -n "$card" ] || { echo "the card did not take the focus"; cat "$log"; exit 1; }
xdotool key --clearmodifiers Return
wait_for_log "$log" "$app" "nudge card answered: stop" 10

stop_politely "$app"
echo "drift warned with the engine's sentence; Enter reset it"
