#!/usr/bin/env bash
# A plan reviewed in the real window: the planning test entry
# (planning_entry.cpp) on a private Xvfb with openbox; the official MCP SDK's
# client (tests/peers/planning_review_e2e.mjs) reads the brief and sends a
# plan, xdotool presses Review on its capsule and Confirm on its card.
# Skips (77) without node, the pinned SDK, Xvfb, openbox or xdotool.
set -euo pipefail
program="$1"
peers="$2"
source "$(dirname "$0")/x_session.sh"
begin_private_run node python3 Xvfb openbox xdotool
[ -f "$peers/node_modules/@modelcontextprotocol/sdk/package.json" ] || {
  echo "skipping: @modelcontextprotocol/sdk is not installed in tests/peers"
  exit 77
}
start_x_session 1280x900x24
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
first_config "$program" mcp_server_enabled=true mcp_port="$port"
# Today's record, so the window opens on its pages rather than on Start
# your day (which covers them until the day is started).
python3 - "$root/data/missions.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "Bake bread", "status": "active",
       "tasks": [{"id": "t1", "title": "Make the dough", "status": "pending"}]}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
PY
export ORVANE_PLANNING_E2E_ROOT="$root"
(cd "$peers" && timeout 200 node planning_review_e2e.mjs "$program") || {
  echo "the review run did not pass"
  tail -n 60 "$root/logs/app.log" 2>/dev/null || true
  exit 1
}
if grep -rq "Zebra" "$root/logs" 2>/dev/null; then
  echo "a planner's words reached the log"
  exit 1
fi
echo "reviewed on the capsule, confirmed on the card"
