#!/usr/bin/env bash
# Runs the whole program on its own X server with a window in front, then
# stops it politely: today's seconds for that window's program must be in
# stats.json.  Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xmessage xdotool xprop
start_x_session 1280x800x24
# The window must be in front before any run: time is only counted for the
# window in front, and a loaded machine can be slow to map and focus it.  A
# window mapped while the window manager was still starting is never
# managed and so can never come to the front: after a while it is mapped
# afresh.
in_front() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "Orvane test window" ]; }
test_window_in_front() {
  local shown until
  xmessage -name orvanetest -title "Orvane test window" -geometry 600x300+100+100 "Orvane test window" \
    >/dev/null 2>&1 &
  shown=$!
  pids+=($shown)
  until=$((SECONDS + 20))
  while ((SECONDS < until)); do
    in_front && return 0
    xdotool search --name "Orvane test window" windowactivate >/dev/null 2>&1 || true
    sleep 0.2
  done
  echo "note: the test window was not in front after 20 s (active: $(xdotool getactivewindow getwindowname 2>&1 || true)); mapping it afresh"
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  return 1
}
test_window_in_front || test_window_in_front || test_window_in_front || {
  echo "the test window never came to the front"
  xprop -root _NET_ACTIVE_WINDOW _NET_CLIENT_LIST 2>&1 || true
  exit 1
}

# A short interval keeps the run brief.
first_config "$orvane" check_interval_seconds=1

# Run it, stop it politely and look for the window's seconds in stats.json
# (saved at stop); a run that stopped before a tick counted any time is
# followed by a longer one, up to 48 seconds.
recorded() {
  python3 - "$root/stats.json" <<'PY' 2>/dev/null
import json, sys
doc = json.load(open(sys.argv[1]))
days = doc if isinstance(doc, dict) else {}
sys.exit(0 if any("xmessage" in app.lower() and isinstance(secs, (int, float)) and secs > 0
                  for day in days.values() if isinstance(day, dict) for app, secs in day.items()) else 1)
PY
}
# Each run is timed from the moment the program is up (its monitor is
# running by then), not from its launch, which a loaded machine stretches.
run_for=3
while :; do
  # A start to the tray: the test window stays in front.
  "$orvane" --quiet-start >/dev/null 2>"$tmp/log" &
  app=$!
  pids+=($app)
  wait_for_log "$tmp/log" "$app" "Boot: UI ready" 120
  sleep "$run_for"
  stop_politely "$app"
  recorded && break
  if ((run_for >= 48)); then
    in_front || echo "the test window is no longer in front: $(xdotool getactivewindow getwindowname 2>&1)"
    tail -n 40 "$root/logs/app.log" 2>/dev/null || true
    break
  fi
  run_for=$((run_for * 2))
done

python3 - "$root/stats.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
days = doc if isinstance(doc, dict) else {}
found = {app: secs for day in days.values() if isinstance(day, dict) for app, secs in day.items()}
assert any("xmessage" in app.lower() and secs > 0 for app, secs in found.items()), found
print("seconds recorded:", found)
PY
