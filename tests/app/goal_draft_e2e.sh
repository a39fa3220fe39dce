#!/usr/bin/env bash
# Goal drafts and goal-linked tasks through the whole program on its own X
# server with openbox: the driver inside it (tests/app/goal_draft_entry.cpp)
# drafts goals on the Calendar from the setup answers in the profile, puts a
# step of the drafted goal on today and marks it done on the Calendar; the
# files then hold the drafted goals and today's task completed.  Skips (77)
# where Xvfb, openbox or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1400x1000x24
first_config "$program"
# The setup's answers, and today's record so the window opens on Today.
python3 - "$root/data/profile.json" "$root/data/missions.json" <<'PY'
import datetime, json, sys
json.dump({"profile": {"onboarding_completed": True, "display_name": "Sam",
                       "computer_goals": "Ship the runner app before spring",
                       "long_term_goals": "Leave my day job"}, "memory": []}, open(sys.argv[1], "w"))
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Get the beta out", "status": "active",
       "tasks": [{"id": "t1", "title": "Answer the testers", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[2], "w"))
PY
export ORVANE_SCREENSHOT_DIR="${ORVANE_SCREENSHOT_DIR:-$tmp/shots}"
out="$tmp/run.out"
rc=0
timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^goal draft e2e:' "$out" || true
if ! grep -q '^goal draft e2e: PASSED' "$out"; then
  echo "the goal draft run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
python3 - "$root/data/goals.json" "$root/data/missions.json" <<'PY'
import datetime, json, sys, time
for _ in range(50):
    try:
        goals = json.load(open(sys.argv[1]))
        days = json.load(open(sys.argv[2]))
        break
    except Exception:
        time.sleep(0.1)
titles = {g["title"]: g for g in goals["goals"]}
assert "Ship the runner app" in titles, titles.keys()
step = titles["Write the landing page copy"]
assert step["status"] == "completed", step
day = days["missions"][datetime.date.today().isoformat()]
linked = [t for t in day["tasks"] if t.get("goal_id") == step["id"]]
assert linked and linked[0]["status"] == "completed", day
PY
echo "goals drafted on the Calendar, a step put on today and finished there, as a person does it"
