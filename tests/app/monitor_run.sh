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
xmessage -name orvanetest -title "Orvane test window" -geometry 600x300+100+100 "Orvane test window" >/dev/null 2>&1 &
pids+=($!)
xdotool search --sync --name "Orvane test window" windowactivate --sync >/dev/null 2>&1 || true

# A short interval keeps the run brief.
first_config "$orvane" check_interval_seconds=1

# Run it, stop it politely and look for the window's seconds in stats.json
# (saved at stop); a run that stopped before a tick counted any time is
# followed by a longer one, until the deadline.
recorded() {
  python3 - "$root/stats.json" <<'PY' 2>/dev/null
import json, sys
doc = json.load(open(sys.argv[1]))
days = doc if isinstance(doc, dict) else {}
sys.exit(0 if any("xmessage" in app.lower() and isinstance(secs, (int, float)) and secs > 0
                  for day in days.values() if isinstance(day, dict) for app, secs in day.items()) else 1)
PY
}
run_for=2
deadline=$((SECONDS + 60))
while :; do
  # A start to the tray: the test window stays in front.
  "$orvane" --quiet-start >/dev/null 2>&1 &
  app=$!
  pids+=($app)
  sleep "$run_for"
  stop_politely "$app"
  recorded && break
  if ((SECONDS >= deadline)); then break; fi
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
