#!/usr/bin/env bash
# The assembled program serves agent access when it is switched on: on the
# configured port a GET is answered 405 and a POST without a token 401.  A
# port another program holds is logged ("MCP server failed to start: ...")
# and the program runs on.  No session bus, so no real keyring is touched.
set -euo pipefail
orvane="$1"
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
export QT_QPA_PLATFORM=offscreen

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# 1. Switched on, on a free port.
port="$(free_port)"
first_config "$orvane" mcp_server_enabled=true mcp_port="$port"
"$orvane" >"$tmp/run1.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_log "$tmp/run1.log" "$pid" "MCP server listening on 127.0.0.1:$port" 60
python3 - "$port" <<'PY'
import http.client, json, sys
port = int(sys.argv[1])
def ask(method, body=None, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request(method, "/mcp", body=body, headers=headers or {})
    r = c.getresponse()
    return r.status, r.read()
status, body = ask("GET")
assert status == 405, status
assert json.loads(body) == {"error": "POST JSON-RPC to /mcp"}, body
status, body = ask("POST", body='{"jsonrpc":"2.0","id":1,"method":"ping"}', headers={"Content-Type": "application/json"})
assert status == 401, status
assert json.loads(body) == {"error": "missing/invalid token"}, body
PY
stop_politely "$pid"
grep -q "MCP server stopped" "$tmp/run1.log" || { echo "the server was not stopped at quit"; cat "$tmp/run1.log"; exit 1; }

# 2. The port is taken: logged, and the program runs on.
python3 -u -c '
import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1])
time.sleep(120)' >"$tmp/holder" &
pids+=($!)
for _ in $(seq 50); do [ -s "$tmp/holder" ] && break; sleep 0.1; done
port="$(cat "$tmp/holder")"
python3 - "$root/config.json" "$port" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
doc["settings"]["mcp_port"] = int(sys.argv[2])
json.dump(doc, open(sys.argv[1], "w"), indent=2)
PY
"$orvane" >"$tmp/run2.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for_log "$tmp/run2.log" "$pid" "MCP server failed to start: 127.0.0.1:$port could not be bound" 60
wait_for_log "$tmp/run2.log" "$pid" "Boot: UI ready" 60
stop_politely "$pid"
echo "agent access ok"
