#!/usr/bin/env bash
# A browser paired by the person's consent, through the whole program on its
# own X server with openbox and over the OS layer's fake: the driver inside
# it (tests/app/pairing_entry.cpp) knocks on /pair as the extension would,
# presses Allow on the consent card with xdotool, collects the token once
# and finds the browser listed in Settings; here the run is set up and its
# verdict read.  Skips (77) where Xvfb, openbox or xdotool is missing.
set -euo pipefail
program="$1"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool python3
start_x_session 1280x900x24
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
first_config "$program" mcp_server_enabled=true mcp_port="$port"
mkdir -p "$root/data"
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Bake bread", "status": "active", "tasks": []}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY

out="$tmp/run.out"
ORVANE_PAIRING_E2E_ROOT="$root" timeout 200 "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
rc=0
wait "$app" || rc=$?
grep '^pairing e2e:' "$out" || true
if ! grep -q '^pairing e2e: PASSED' "$out"; then
  echo "the pairing run did not pass (exit $rc)"
  tail -n 40 "$root/logs/app.log" 2>/dev/null || true
  exit 1
fi
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }
if grep -q "$(printf '%s' 'install-pairing-e2e-0001')" "$root/logs/app.log"; then
  echo "the install id reached the log"; exit 1
fi
echo "a browser allowed on the card, its token collected once and listed"
