#!/usr/bin/env bash
# The whole program on its own X server with openbox, over the OS layer's
# fake and the loopback Messages stand-in: the driver inside it
# (tests/app/companion_tab_entry.cpp) clicks Companion in the rail, types a
# block request and checks the tab, the floating window and config.json;
# here the run is set up and its verdict read.  Skips (77) where Xvfb,
# openbox, xdotool or xprop is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24
first_config "$program" reminder_auto_detect_enabled=false
# Today's record, so the window opens on Today rather than Start your day.
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Write the report", "status": "active",
       "tasks": [{"id": "t1", "title": "Outline", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

printf '127.0.0.1 localhost\n' >"$tmp/hosts"
out="$tmp/run.out"
ORVANE_COMPANION_TAB_E2E_ROOT="$root" ORVANE_COMPANION_TAB_E2E_HOSTS="$tmp/hosts" \
  timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
rc=0
wait "$app" || rc=$?
grep '^companion tab e2e:' "$out" || true
if ! grep -q '^companion tab e2e: PASSED' "$out"; then
  echo "the Companion tab run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
grep -q '127.0.0.1 youtube.com' "$tmp/hosts" || { echo "the fake hosts file has no block line"; exit 1; }
echo "asked on the Companion tab, applied at once and shown in both places"
