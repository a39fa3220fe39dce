#!/usr/bin/env bash
# The road of one plan through the whole program, offscreen, over the OS
# layer's fake: the test entry (planning_entry.cpp) registers two planning
# clients and serves agent access on a free port; the official MCP SDK's
# client (tests/peers/planning_e2e.mjs) proposes, the entry confirms and
# undoes on the GUI thread as the person would.  After the run the log must
# not hold a planner's words.  Skips (77) without node or the pinned SDK.
set -euo pipefail
program="$1"
peers="$2"
source "$(dirname "$0")/x_session.sh"
begin_private_run node python3
[ -f "$peers/node_modules/@modelcontextprotocol/sdk/package.json" ] || {
  echo "skipping: @modelcontextprotocol/sdk is not installed in tests/peers"
  exit 77
}
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
first_config "$program" mcp_server_enabled=true mcp_port="$port"
export QT_QPA_PLATFORM=offscreen ORVANE_PLANNING_E2E_ROOT="$root"
(cd "$peers" && timeout 200 node planning_e2e.mjs "$program") || {
  echo "the planning run did not pass"
  tail -n 60 "$root/logs/app.log" 2>/dev/null || true
  exit 1
}
if grep -rq "Zebra" "$root/logs" 2>/dev/null; then
  echo "a planner's words reached the log"
  exit 1
fi
grep -q "plan proposal plan_[0-9a-f]* waits for the person" "$root/logs/app.log" ||
  { echo "the waiting plan was not logged by id"; exit 1; }
[ -s "$root/data/plan_proposals.json" ] || { echo "no plan_proposals.json"; exit 1; }
echo "proposed, confirmed, shown, undone; applied without asking; refused"
