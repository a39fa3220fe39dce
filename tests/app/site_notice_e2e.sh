#!/usr/bin/env bash
# The road of one browser report through the whole program, offscreen, over
# the OS layer's fake with a browser in front: the test entry
# (site_notice_entry.cpp) registers a personal browser's extension and
# serves agent access on a free port; the extension's side, played here,
# reports 21 minutes on a site it has in front, then polls next_nudge until
# the site notice comes.  The log must never name the site.
set -euo pipefail
program="$1"
source "$(dirname "$0")/x_session.sh"
begin_private_run python3
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
first_config "$program" mcp_server_enabled=true mcp_port="$port" check_interval_seconds=1 busy_wait_suppression=false
# A day without a goal or tasks: the notice ends on its question.  The
# browser gets on-screen nudges only while full screen, so the drift card
# (and its 90 s hold on site notices) stays out of this road.
python3 - "$root/data/missions.json" "$root/config.json" <<'PY'
import datetime, json, sys
today = datetime.date.today().isoformat()
day = {"id": "d1", "date": today, "main_goal": "", "status": "active", "tasks": []}
json.dump({"missions": {today: day}}, open(sys.argv[1], "w"))
doc = json.load(open(sys.argv[2]))
doc.setdefault("apps", {})["fullscreen_only"] = ["chrome"]
json.dump(doc, open(sys.argv[2], "w"), indent=2)
PY
export QT_QPA_PLATFORM=offscreen ORVANE_SITE_E2E_ROOT="$root"
"$program" --quiet-start >"$tmp/out.log" 2>&1 &
app=$!
pids+=("$app")
python3 - "$tmp/out.log" <<'PY' || { echo "the site notice did not arrive"; tail -n 60 "$root/logs/app.log" 2>/dev/null || true; exit 1; }
import json, sys, time, urllib.request, urllib.error

out = sys.argv[1]
deadline = time.time() + 60
info = None
while time.time() < deadline and info is None:
    try:
        for line in open(out):
            if line.startswith("{") and line.endswith("\n"):
                info = json.loads(line)
                break
    except (OSError, ValueError):
        info = None
    time.sleep(0.2)
assert info, "the entry printed no client line"
headers = {"Content-Type": "application/json", "Authorization": "Bearer " + info["token"],
           "X-Orvane-Browser": "Google Chrome", "X-Orvane-Browser-Id": info["install"]}
ids = iter(range(1, 1000))

def rpc(method, params):
    body = json.dumps({"jsonrpc": "2.0", "id": next(ids), "method": method, "params": params}).encode()
    req = urllib.request.Request("http://127.0.0.1:%d/mcp" % info["port"], data=body, headers=headers)
    with urllib.request.urlopen(req, timeout=30) as r:
        return json.loads(r.read())

def tool(name, args):
    answer = rpc("tools/call", {"name": name, "arguments": args})
    result = answer["result"]
    assert not result.get("isError"), (name, result)
    return json.loads(result["content"][0]["text"])

while True:
    try:
        rpc("initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                           "clientInfo": {"name": "site-e2e", "version": "1"}})
        break
    except (urllib.error.URLError, ConnectionError):
        if time.time() > deadline:
            raise
        time.sleep(0.3)

summary = tool("declare_activity", {"kind": "site", "entries": [{"label": "example.org", "seconds": 1260}],
                                    "current": {"kind": "site", "label": "example.org"}})
assert summary.get("accepted") == 1, summary
want = "You have spent 21 min on example.org today. Is that where you want to be right now?"
until = time.time() + 30
while time.time() < until:
    got = tool("next_nudge", {})
    nudge = got.get("nudge")
    if nudge:
        assert nudge["text"] == want, nudge
        print("site notice:", nudge["text"])
        sys.exit(0)
    time.sleep(0.5)
sys.exit("no nudge within 30 s: %s" % got)
PY
stop_politely "$app"
grep -q "queued a browser site notice: bn_" "$root/logs/app.log" ||
  { echo "the notice was not logged by id"; exit 1; }
if grep -rq "example\.org" "$root/logs" "$tmp/out.log"; then
  echo "the site's name reached the log"
  grep -rn "example\.org" "$root/logs" "$tmp/out.log" | head
  exit 1
fi
echo "reported, judged, composed and collected; the log never named the site"
