#!/bin/sh
# The Claude extension's manifest passes the mcpb packer's own validation,
# and the packed bundle unpacks to that manifest and a bridge that runs.
#   extension_check.sh PEERS_DIR MANIFEST BUNDLE VERSION
# Exit 77 (skipped) where node or the pinned packer is not installed
# (scripts/setup installs it with npm ci where npm exists).
peers="$1"
manifest="$2"
bundle="$3"
version="$4"
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed"
  exit 77
fi
cli="$peers/node_modules/@anthropic-ai/mcpb/dist/cli/cli.js"
if [ ! -f "$cli" ]; then
  echo "skipped: @anthropic-ai/mcpb is not installed in tests/peers"
  exit 77
fi
node "$cli" validate "$manifest" || { echo "FAIL: the staged manifest does not validate"; exit 1; }
if [ ! -f "$bundle" ]; then
  echo "FAIL: no bundle at $bundle (build the orvane_claude_extension target)"
  exit 1
fi
tmp="$(mktemp -d)" || exit 1
trap 'rm -rf "$tmp"' EXIT
node "$cli" unpack "$bundle" "$tmp/unpacked" </dev/null >/dev/null || { echo "FAIL: the bundle does not unpack"; exit 1; }
node "$cli" validate "$tmp/unpacked/manifest.json" || { echo "FAIL: the packed manifest does not validate"; exit 1; }
node -e '
const m = require(process.argv[1]);
const c = m.server.mcp_config;
const want = "${__dirname}/" + m.server.entry_point;
if (m.server.type !== "binary" || c.command !== want || JSON.stringify(c.args) !== JSON.stringify(["--pair"]) || c.env) {
  console.error("FAIL: the manifest must start the bundled bridge in its pairing mode, with no key:", JSON.stringify(m.server));
  process.exit(1);
}' "$tmp/unpacked/manifest.json" || exit 1
entry="$(node -e 'console.log(require(process.argv[1]).server.entry_point)' "$tmp/unpacked/manifest.json")"
got="$("$tmp/unpacked/$entry" --version)" || { echo "FAIL: the bundled bridge does not run"; exit 1; }
if [ "$got" != "$version" ]; then
  echo "FAIL: the bundled bridge says $got, the build is $version"
  exit 1
fi
echo "ok: manifest valid, bundle holds a working bridge $got"
