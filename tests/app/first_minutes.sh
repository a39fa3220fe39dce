#!/usr/bin/env bash
# The first minutes of the whole program on its own X server with openbox,
# walked as a new person would (first_minutes_entry.cpp says how): WALK is
# "confirm" or "tour" (a first run ended with "Just take me in" and Start
# your day confirmed, or with "Show me around") or "returning" (a set-up
# profile coming from an older version, with the day still to start).  The
# start's asks come one at a time, none over the wizard or Start your day,
# the companion after them.  Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
walk="$1"
orvane="$2"
shots="$3"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xprop
start_x_session 1600x1000x24

if [ "$walk" = returning ]; then
  first_config "$orvane"
  python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("state", {})["last_changelog_seen_version"] = "0.5.1"
json.dump(doc, open(path, "w"), indent=2)
PY
else
  # A first run: no splash, and a name on file, so the setup's end asks
  # nothing more.
  mkdir -p "$root/data"
  printf '{"settings": {"show_launch_splash": false}}\n' >"$root/config.json"
  printf '%s\n' '{"profile": {"onboarding_completed": false, "display_name": "Sam"}, "memory": []}' \
    >"$root/data/profile.json"
fi

out="$tmp/driver.out"
ORVANE_FIRST_MINUTES="$walk" ORVANE_SCREENSHOT_DIR="$shots" "$orvane" >"$out" 2>&1 &
app=$!
pids+=($app)
wait_for_verdict "$out" "first minutes e2e" "$app" 150 || {
  echo "the $walk walk's asks did not come one at a time"
  grep "start ask\|Setup\|tour" "$root/logs/app.log" | tail -n 30
  exit 1
}
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
