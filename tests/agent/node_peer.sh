#!/bin/sh
# Runs one node peer script from tests/peers against the server host.
#   node_peer.sh PEERS_DIR SCRIPT HOST_PROGRAM
# Exit 77 (skipped) where node or the pinned packages are not installed
# (scripts/setup installs them with npm ci where npm exists).
peers="$1"
script="$2"
host="$3"
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed"
  exit 77
fi
for pkg in @modelcontextprotocol/sdk @modelcontextprotocol/conformance; do
  if [ ! -f "$peers/node_modules/$pkg/package.json" ]; then
    echo "skipped: $pkg is not installed in tests/peers"
    exit 77
  fi
done
# The conformance suite runs on undici 7, whose "engines" ask for node
# 20.18.1 or later: on an older node (Debian 12 has 18) it fails at load for
# want of the global File, which node 18 has in node:buffer only, so there
# it gets that global first.  It reaches the proxy (on 127.0.0.1) by the
# name localhost: IPv4 first, since node 18 does not fall back from a ::1
# that /etc/hosts lists first.  The SDK's client needs only node 18.
if [ "$script" = mcp_conformance.mjs ]; then
  NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--dns-result-order=ipv4first"
  if ! node -e '
const want = [20, 18, 1];
const have = process.versions.node.split(".").map(Number);
for (let i = 0; i < 3; i++) if (have[i] !== want[i]) process.exit(have[i] > want[i] ? 0 : 1);'; then
    NODE_OPTIONS="$NODE_OPTIONS --require \"$(cd "$peers" && pwd)/file_global.cjs\""
  fi
  export NODE_OPTIONS
fi
cd "$peers" && exec node "$script" "$host"
