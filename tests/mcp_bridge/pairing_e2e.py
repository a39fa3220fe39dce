#!/usr/bin/env python3
"""OrvaneMCP's pairing mode end to end against the agent-access host program.

    pairing_e2e.py HOST_PROGRAM ORVANE_MCP

The host's application door is opened (as Connect Claude opens it), the
bridge starts the way the Claude extension starts it (the pairing switch, no
key, a private settings folder), it knocks, the desk's Allow is pressed in
the host, and the same bridge process then lists exactly the tools of Claude
Desktop's client.  The key it was handed is kept in an owner-only file, and
Claude Desktop's earlier key no longer works.
"""
import json
import os
import select
import stat
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def read_line(proc, limit, what):
    deadline = time.monotonic() + limit
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit(f"FAIL: no {what} within {limit} s")
        ready, _, _ = select.select([proc.stdout], [], [], left)
        if not ready:
            continue
        chunk = os.read(proc.stdout.fileno(), 1)
        if not chunk:
            raise SystemExit(f"FAIL: {what}: the program closed its output")
        line += chunk
    return json.loads(line)


def send(proc, text):
    proc.stdin.write(text.encode())
    proc.stdin.flush()


def post_mcp(port, key, message):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    req = urllib.request.Request(
        f"http://127.0.0.1:{port}/mcp",
        data=json.dumps(message).encode(),
        headers={"Content-Type": "application/json", "Authorization": f"Bearer {key}"},
        method="POST",
    )
    try:
        with opener.open(req, timeout=20) as r:
            return r.status, json.loads(r.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, None


def check(ok, what):
    if not ok:
        raise SystemExit("FAIL: " + what)


def main():
    host_program, bridge_program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="orvane-pairing-e2e-") as home:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "QT_QPA_PLATFORM": "offscreen",
        }
        host = subprocess.Popen([host_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        bridge = None
        try:
            ready = read_line(host, 60, "host start line")
            port = ready["port"]
            status, listed = post_mcp(port, ready["claude"], {"jsonrpc": "2.0", "id": 1, "method": "tools/list"})
            check(status == 200, f"Claude Desktop's own key lists its tools (HTTP {status})")
            expected = [t["name"] for t in listed["result"]["tools"]]
            check(len(expected) == 18, f"Claude Desktop's client sees 18 tools, not {len(expected)}")

            send(host, "open-app-door\n")
            check(read_line(host, 30, "door answer") == {"door": "open"}, "the door opens")

            bridge_env = dict(env, ORVANE_MCP_PORT=str(port))
            bridge = subprocess.Popen(
                [bridge_program, "--pair"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, env=bridge_env)
            send(host, "allow\n")
            answer = read_line(host, 90, "allow answer")
            check(answer == {"allowed": True, "app": "claude"}, f"the desk allowed the Claude app's knock: {answer}")

            send(bridge, json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                                     "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                                                "clientInfo": {"name": "pairing-e2e", "version": "1"}}}) + "\n")
            send(bridge, json.dumps({"jsonrpc": "2.0", "method": "notifications/initialized"}) + "\n")
            send(bridge, json.dumps({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}) + "\n")
            init = read_line(bridge, 90, "initialize answer")
            check(init.get("result", {}).get("serverInfo", {}).get("name") == "orvane", f"initialize: {init}")
            tools = read_line(bridge, 60, "tools/list answer")
            names = [t["name"] for t in tools.get("result", {}).get("tools", [])]
            check(names == expected, f"the paired bridge lists Claude Desktop's tools: {names}")

            key_file = os.path.join(home, "config", "Orvane", "claude-extension-key.json")
            check(os.path.isfile(key_file), "the key is kept in the settings folder")
            check(stat.S_IMODE(os.stat(key_file).st_mode) == 0o600, "the key file is the owner's alone")
            with open(key_file) as f:
                kept = json.load(f)
            check(kept.get("token") and kept.get("install_id"), "the file holds the key and the install id")
            status, _ = post_mcp(port, ready["claude"], {"jsonrpc": "2.0", "id": 3, "method": "ping"})
            check(status == 401, f"Allow gave Claude a new key, so the old one stops working (HTTP {status})")
            status, _ = post_mcp(port, kept["token"], {"jsonrpc": "2.0", "id": 4, "method": "ping"})
            check(status == 200, f"the kept key works (HTTP {status})")

            bridge.stdin.close()
            check(bridge.wait(timeout=30) == 0, "the bridge ends with 0 when its input closes")
            notes = bridge.stderr.read().decode(errors="replace")
            check(kept["token"] not in notes and kept["install_id"] not in notes, "notes hold no key or install id")
        finally:
            for proc in (bridge, host):
                if proc and proc.poll() is None:
                    try:
                        proc.stdin.close()
                    except OSError:
                        pass
                    try:
                        proc.wait(timeout=20)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
    print("ok: paired through the door and listed", len(expected), "tools")


if __name__ == "__main__":
    main()
