#!/usr/bin/env bash
# The assembled program makes the real goal store and hands it to the AI
# engine: the self-test answers "SELFTEST OK" only when the engine reads a
# GoalStore, and a goals.json that cannot be read is set aside as .bad at
# the start (and a readable one is left as it is).
set -euo pipefail
orvane="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/share" XDG_CONFIG_HOME="$tmp/config" ZUVEVE_SENTRY_DSN=""
export ORVANE_NO_SYSTEM_CHANGES=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
root="$XDG_DATA_HOME/Vardenne"
mkdir -p "$root/data"
chmod 700 "$root" "$root/data"
printf '{"goals": [' >"$root/data/goals.json"
chmod 600 "$root/data/goals.json"

out="$("$orvane" --selftest 2>/dev/null)"
[ "$out" = "SELFTEST OK" ] || { echo "unexpected output: $out"; exit 1; }
[ -f "$root/data/goals.json.bad" ] || { echo "the unreadable goals.json was not set aside"; exit 1; }
[ "$(cat "$root/data/goals.json.bad")" = '{"goals": [' ] || { echo "the set-aside copy changed"; exit 1; }

good='{"goals": [{"id": "g1", "title": "Écrire"}], "tombstones": []}'
printf '%s' "$good" >"$root/data/goals.json"
rm -f "$root/data/goals.json.bad"
out="$("$orvane" --selftest 2>/dev/null)"
[ "$out" = "SELFTEST OK" ] || { echo "unexpected output: $out"; exit 1; }
[ ! -e "$root/data/goals.json.bad" ] || { echo "a readable goals.json was set aside"; exit 1; }
[ "$(cat "$root/data/goals.json")" = "$good" ] || { echo "goals.json changed without an edit"; exit 1; }
echo "goal store ok"
