#!/usr/bin/env bash
# The whole program on its own X server with openbox: the driver inside it
# (tests/app/cowork_flow_entry.cpp) starts a co-working session from the
# header's Co-work pill with xdotool, ends it from the companion window's
# banner and takes a calm-down break from the Today page, checking the
# files and the pause on the way.
# Skips (77) where Xvfb, openbox or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool
start_x_session 1600x1000x24
first_config "$program"
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
t = datetime.date.today().isoformat()
json.dump({"missions": {t: {"id": "d0", "date": t, "main_goal": "Ship the report", "status": "active",
                            "tasks": [{"id": "a1", "title": "Draft the summary", "status": "pending"}]}}},
          open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
rc=0
ORVANE_COWORK_FLOW_E2E=1 timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait "$app" || rc=$?
grep '^cowork flow e2e:' "$out" || true
if ! grep -q '^cowork flow e2e: PASSED' "$out"; then
  echo "the co-working run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
# The intent is the person's own sentence: it never reaches the log.
if grep -q "Write the report" "$root/logs/app.log"; then
  echo "the log holds the session's intent"
  exit 1
fi
echo "Co-work starts, shows and ends from the window, and Break quiets the program"
