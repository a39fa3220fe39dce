#!/usr/bin/env bash
# Runs the whole program on its own X server with a window in front, then
# stops it politely: today's seconds for that window's program must be in
# stats.json.  Skips (77) where Xvfb or openbox is missing.
set -euo pipefail
orvane="$1"
for tool in Xvfb openbox xmessage xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipping: $tool not installed"; exit 77; }
done
tmp="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
mkdir -p "$HOME"

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
start_x_session 1280x800x24
xmessage -name orvanetest -title "Orvane test window" -geometry 600x300+100+100 "Orvane test window" >/dev/null 2>&1 &
pids+=($!)
xdotool search --sync --name "Orvane test window" windowactivate --sync >/dev/null 2>&1 || true

# A short interval keeps the run brief.
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root"
QT_QPA_PLATFORM=offscreen "$orvane" --selftest >/dev/null 2>&1
python3 - "$root/config.json" <<'PY'
import json, sys
p = sys.argv[1]
doc = json.load(open(p))
doc["settings"]["check_interval_seconds"] = 1
json.dump(doc, open(p, "w"), indent=2)
PY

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
  kill -TERM "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app" 2>/dev/null; then echo "Orvane did not stop on SIGTERM"; exit 1; fi
  wait "$app" || { echo "Orvane exited with an error"; exit 1; }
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
