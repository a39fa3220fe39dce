#!/usr/bin/env bash
# The whole program on its own X server with openbox, in a fresh private
# home: the driver inside it (tests/app/settings_real_entry.cpp) opens
# Settings from the sidebar and each of its seven categories in turn and
# writes settings-real-<key>.png; then once more with ZUVEVE_DEV=1 for
# About & advanced with the developer section.  Skips (77) where Xvfb,
# openbox, xdotool or xprop is missing.
set -euo pipefail
program="$1"
shots="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1440x900x24
first_config "$program"
# Today's record, so the window opens on Today rather than Start your day.
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Tidy the settings", "status": "active",
       "tasks": [{"id": "t1", "title": "Look at every category", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

run_once() {
  local label="$1"
  shift
  local out="$tmp/run-$label.out" rc=0
  env "$@" ORVANE_SETTINGS_REAL_E2E_ROOT="$root" ORVANE_SCREENSHOT_DIR="$shots" \
    timeout 200 "$program" >"$out" 2>&1 &
  local app=$!
  pids+=($app)
  wait "$app" || rc=$?
  grep '^settings real e2e:' "$out" || true
  if ! grep -q '^settings real e2e: PASSED' "$out"; then
    echo "the Settings run ($label) did not pass (exit $rc)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    exit 1
  fi
  [ "$rc" = 0 ] || { echo "the program ($label) ended with $rc"; exit 1; }
}

run_once plain ZUVEVE_DEV=
for key in companion focus appearance history data account advanced; do
  [ -s "$shots/settings-real-$key.png" ] || { echo "missing screenshot settings-real-$key.png"; exit 1; }
done
run_once developer ZUVEVE_DEV=1
for shot in settings-real-advanced-dev dev-section-full dev-reminder-tester; do
  [ -s "$shots/$shot.png" ] || { echo "missing screenshot $shot.png"; exit 1; }
done
echo "every Settings category shown in the real program, and About & advanced in developer mode"
