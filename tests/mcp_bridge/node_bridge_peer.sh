#!/bin/sh
# The MCP SDK's stdio client driving the bridge against the server host.
#   node_bridge_peer.sh PEERS_DIR HOST_PROGRAM ORVANE_MCP ORVANE
# Exit 77 (skipped) where node or the pinned SDK is not installed
# (scripts/setup installs it with npm ci where npm exists).
peers="$1"
shift
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed"
  exit 77
fi
if [ ! -f "$peers/node_modules/@modelcontextprotocol/sdk/package.json" ]; then
  echo "skipped: @modelcontextprotocol/sdk is not installed in tests/peers"
  exit 77
fi
cd "$peers" && exec node bridge_check.mjs "$@"
