#!/usr/bin/env bash
# The whole program on its own X server with openbox over a data folder with
# three finished days before today and today's record with events and two
# nudges, and two small programs open (copies of xmessage under names of
# their own): the driver inside it (tests/app/today_live_entry.cpp) checks
# the streak chip, Open apps, the feed and the status word, and opens
# NUDGES SENT with an xdotool click.
# Skips (77) where Xvfb, openbox, xmessage or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
start_x_session 1400x1000x24
first_config "$program"
mkdir -p "$root/data" "$tmp/bin"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys, time
today = datetime.date.today()
days = {}
for back in (1, 2, 3):
    d = (today - datetime.timedelta(days=back)).isoformat()
    days[d] = {"id": "d%d" % back, "date": d, "main_goal": "Ship the report", "status": "completed",
               "tasks": [{"id": "t%d" % back, "title": "Write", "status": "completed"}]}
t = today.isoformat()
days[t] = {"id": "d0", "date": t, "main_goal": "Ship the report", "status": "active",
           "tasks": [{"id": "a1", "title": "Draft the summary", "status": "pending"}]}
now = time.time()
event = lambda at, notes: {"timestamp": at, "app_name": "code", "window_title": "", "classification": "on_task",
                           "confidence": 0.9, "related_task_id": None, "nudge_sent": False, "notes": notes}
activity = {t: [event(now - 300, "Reading mail"), event(now - 200, "Writing the summary"),
                event(now - 100, "Writing the summary")]}
stats = {t: {"date": t, "focused_minutes": 12.0, "distracted_minutes": 3.0, "nudges_sent": 2,
             "tasks_completed": 0, "focus_sessions_completed": 0}}
breakdown = {t: {"focused": {"code": 12.0}, "distracted": {"news.example.com": 3.0},
                 "nudges": [{"at": now - 250, "said": "Back to the summary?", "for": "news.example.com",
                             "why": "", "kind": "warn"},
                            {"at": now - 150, "said": "", "for": "game", "why": "", "kind": "block warning"}]}}
json.dump({"missions": days, "stats": stats, "activity": activity, "breakdown": breakdown}, open(sys.argv[1], "w"))
PY

apps=""
for name in orvnotes$((RANDOM % 900 + 100)) orvdraft$((RANDOM % 900 + 100)); do
  cp "$(command -v xmessage)" "$tmp/bin/$name"
  "$tmp/bin/$name" -name "$name" -title "$name window" -geometry 400x200+60+60 "$name" >/dev/null 2>&1 &
  pids+=($!)
  xdotool search --sync --name "$name window" >/dev/null 2>&1 || true
  apps="$apps${apps:+,}$name"
done

out="$tmp/run.out"
rc=0
ORVANE_TODAY_LIVE_E2E_APPS="$apps" timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^today live e2e:' "$out" || true
if ! grep -q '^today live e2e: PASSED' "$out"; then
  echo "the Today live run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
echo "Today shows the streak, the open programs, the feed and Active, and NUDGES SENT opens"
