#!/usr/bin/env bash
# The selection flows through the whole program on its own X server with
# openbox: a field in another process has the focus and xdotool types and
# presses keys as the person.  ";sig" typed into it becomes the seeded
# snippet's body; its text selected, the rewrite chord, a tone chip and
# "Replace selection" leave the loopback Messages stand-in's rewrite in the
# field; lines broken mid-sentence put on the clipboard with xclip come out
# of smart paste joined.  Skips (77) without Xvfb, openbox, xdotool or xclip.
set -euo pipefail
program="$1"
field="$2"
shots="$3"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xclip xprop
start_x_session 1280x800x24

first_config "$program"
mkdir -p "$root/data"
cat >"$root/data/snippets.json" <<'JSON'
{
  "snippets": [
    {"id": "s1", "shortcut": ";sig", "label": "Signature", "body": "Best regards, Ann",
     "created_at": 1765000000.0, "updated_at": 1765000000.0}
  ],
  "tombstones": []
}
JSON
out="$tmp/run.out"
log="$root/logs/app.log"
ORVANE_SELECTION_E2E=1 ORVANE_SCREENSHOT_DIR="$shots" "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Snippet inline-expansion started: True" 60
wait_for_log "$log" "$app" "Smart-paste hotkey registered: True" 60
wait_for_log "$log" "$app" "Main window first paint" 60
sleep 2  # the window's own entrance is over before the field takes the focus

# until FILE PATTERN SECONDS
until_seen() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
fail() {
  echo "$1"
  echo "--- field"
  tail -n 20 "$tmp/field.out" || true
  echo "--- program"
  cat "$out" || true
  grep -i "selection\|snippet\|hotkey\|floating" "$log" | tail -n 40 || true
  exit 1
}
last_text() { grep '^field: text=' "$tmp/field.out" | tail -n1; }
text_is() { [ "$(last_text)" = "field: text=$1" ]; }
wait_text() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    text_is "$1" && return 0
    sleep 0.1
  done
  return 1
}

"$field" >"$tmp/field.out" 2>&1 &
pids+=($!)
win="$(xdotool search --sync --name "^Dictation target$" | head -n1)"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
until_seen "$tmp/field.out" "field: ready" 15 || fail "the field never got the focus"
sleep 0.5

# 1. A typed shortcut becomes the snippet's body.
xdotool type --delay 120 ";sig"
wait_text "Best regards, Ann" 15 || fail "the snippet was not expanded: $(last_text)"

# 2. Rewrite the selected text with a tone chip and put it back.
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+alt+r
until_seen "$out" "^selection e2e: chip " 20 || fail "the rewrite popup did not open"
read -r cx cy < <(sed -n 's/^selection e2e: chip \([0-9-]*\) \([0-9-]*\)$/\1 \2/p' "$out" | tail -n1)
xdotool mousemove --sync "$cx" "$cy" click 1
until_seen "$out" "^selection e2e: replace " 30 || fail "no rewrite came back"
read -r rx ry < <(sed -n 's/^selection e2e: replace \([0-9-]*\) \([0-9-]*\)$/\1 \2/p' "$out" | tail -n1)
xdotool mousemove --sync "$rx" "$ry" click 1
wait_text "Thank you so much for your help!" 15 || fail "the rewrite did not replace the selection: $(last_text)"
if grep -q "Best regards\|Thank you so much" "$log"; then fail "the person's words reached the log"; fi

# 3. Smart paste joins lines broken mid-sentence.
printf 'This sentence was broken\nin the middle by a PDF.' | xclip -selection clipboard
sleep 0.3
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+alt+shift+v
wait_text "This sentence was broken in the middle by a PDF." 15 || fail "smart paste did not join the lines: $(last_text)"
clip="$(xclip -o -selection clipboard 2>/dev/null || true)"
[ "$clip" = "This sentence was broken in the middle by a PDF." ] || fail "the clipboard does not hold the cleaned text: $clip"

[ -s "$shots/selection-rewrite-result.png" ] || fail "missing screenshot selection-rewrite-result.png"
stop_politely "$app"
echo "snippet expanded, selection rewritten and replaced, clipboard pasted clean"
