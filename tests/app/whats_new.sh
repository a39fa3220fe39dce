#!/usr/bin/env bash
# The whole program on its own X server with openbox, updated from 0.5.1:
# the first start shows What's new from the next release on and records the
# running version as seen; "Got it" closes it; the next start shows nothing.
# Skips (77) where Xvfb, openbox, xdotool or xprop is missing.
set -euo pipefail
orvane="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop
start_x_session 1280x900x24

first_config "$orvane"
python3 - "$root/config.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc.setdefault("state", {})["last_changelog_seen_version"] = "0.5.1"
json.dump(doc, open(path, "w"), indent=2)
PY
day_begun

log="$root/logs/app.log"
notes_window() { xdotool search --onlyvisible --name "^What's new in Orvane\$" 2>/dev/null | head -n1 || true; }
# What's new lines written after line $1 of the log.
shown_since() { tail -n +$(($1 + 1)) "$log" 2>/dev/null | grep -c "What's new shown:" || true; }

"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "What's new shown: v0.5.1.1: Three log lines no longer write your words (3 entries)" 30
notes=""
deadline=$((SECONDS + 15))
while ((SECONDS < deadline)); do
  notes="$(notes_window)"
  [ -n "$notes" ] && break
  sleep 0.2
done
[ -n "$notes" ] || { echo "the What's new window is not on screen"; exit 1; }
running="$(sed -n 's/.*Orvane \([0-9.]*\) started.*/\1/p' "$log" | tail -n1)"
# The program logs the window before it stores the seen version, so on a
# busy machine the file can still hold the old one for a moment.
python3 - "$root/config.json" "$running" <<'PY'
import json, sys, time
deadline = time.monotonic() + 10
while True:
    try:
        seen = json.load(open(sys.argv[1])).get("state", {}).get("last_changelog_seen_version")
    except ValueError:
        seen = None
    if seen == sys.argv[2] or time.monotonic() > deadline:
        break
    time.sleep(0.1)
assert seen == sys.argv[2], (seen, sys.argv[2])
PY

# "Got it" is the window's default button.  On a busy machine the main
# window can come up after What's new and take the focus from it, so Return
# goes only to What's new while it is the active window, again until it
# closes.
deadline=$((SECONDS + 20))
while ((SECONDS < deadline)) && [ -n "$(notes_window)" ]; do
  xdotool windowactivate --sync "$notes" >/dev/null 2>&1 || true
  if [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$notes" ]; then
    xdotool key --clearmodifiers Return
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -n "$(notes_window)" ] || break; sleep 0.2; done
  else
    sleep 0.2
  fi
done
[ -z "$(notes_window)" ] || { echo "Got it did not close What's new"; exit 1; }
stop_politely "$app"

# The next start: the main window comes up and What's new stays away.
before="$(wc -l <"$log")"
"$orvane" >/dev/null 2>&1 &
app=$!
pids+=($app)
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 4
if [ -n "$(notes_window)" ] || [ "$(shown_since "$before")" != 0 ]; then
  echo "What's new came again on the next start"
  exit 1
fi
stop_politely "$app"
echo "What's new showed once after the update"
