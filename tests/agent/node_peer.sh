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
# The conformance suite runs on undici 7, which needs node 20.18.1 or later
# (its "engines"; on node 18 it fails at load for want of File).  The SDK's
# client needs only node 18 (Debian 12's).
need=""
case "$script" in
  mcp_conformance.mjs) need="20.18.1" ;;
esac
if [ -n "$need" ] && ! node -e '
const want = process.argv[1].split(".").map(Number);
const have = process.versions.node.split(".").map(Number);
for (let i = 0; i < 3; i++) if (have[i] !== want[i]) process.exit(have[i] > want[i] ? 0 : 1);' "$need"; then
  echo "skipped: $script needs node $need or later (the conformance suite's undici); this node is $(node --version)"
  exit 77
fi
cd "$peers" && exec node "$script" "$host"
