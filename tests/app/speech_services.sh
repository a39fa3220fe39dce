#!/usr/bin/env bash
# The assembled program installs the local speech engine of the plug-in
# built beside it (and its self-test checks that dictation reads the
# signed-in account's token through the session store).
set -euo pipefail
orvane="$1"
plugin="$(dirname "$orvane")/liborvane_speech.so"
[ -f "$plugin" ] || { echo "no speech plug-in in this build"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

out="$("$orvane" --selftest 2>"$tmp/err")" || { echo "self-test failed: $out"; cat "$tmp/err"; exit 1; }
[ "$out" = "SELFTEST OK" ] || { echo "unexpected output: $out"; exit 1; }
grep -q "Local speech engine: plug-in loaded" "$tmp/err" || { echo "the plug-in was not installed"; cat "$tmp/err"; exit 1; }
echo "speech services ok"
