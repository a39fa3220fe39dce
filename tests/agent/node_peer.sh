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
cd "$peers" && exec node "$script" "$host"
