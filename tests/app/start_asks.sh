#!/usr/bin/env bash
# A second start of the whole program on its own X server with openbox, on
# a screen 1000 px tall: Start your day, What's new, the floating companion
# and the usage question come one at a time, none over another and none
# modal, and the main window lies wholly on the screen.  The driver inside
# the program says what it saw.  Skips (77) where Xvfb or openbox is
# missing.
set -euo pipefail
orvane="$1"
shots="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xprop xdotool
start_x_session 1600x1000x24

first_config "$orvane"
python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("state", {})["last_changelog_seen_version"] = "0.5.1"
json.dump(doc, open(path, "w"), indent=2)
PY

out="$tmp/driver.out"
ORVANE_START_ASKS_E2E=1 ORVANE_SCREENSHOT_DIR="$shots" "$orvane" >"$out" 2>&1 &
app=$!
pids+=($app)
wait_for_verdict "$out" "start asks e2e" "$app" 120 || { echo "the start's asks did not come one at a time"; tail -n 40 "$root/logs/app.log"; exit 1; }
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
