#!/usr/bin/env bash
# Dictation anywhere through the whole program on its own X server with
# openbox and its own sound server: a field in another process has the
# focus, xdotool holds the dictation chord (Ctrl+Shift+Super) while a spoken
# WAV plays into the private microphone, the real PortAudio path records it,
# the loopback backend writes it up, and the words are typed into the field
# while the focus never leaves it.  A second dictation closes the field
# while the keys are down: the no-field card shows and the clipboard keeps
# what it held.  Skips (77) without Xvfb, openbox, xdotool, XTest, xclip or
# the sound tools.
set -euo pipefail
program="$1"
field="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox xdotool xprop xclip xdpyinfo pulseaudio paplay pactl espeak-ng
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
  { echo "skipping: ALSA's pulse plug-in is not installed"; exit 77; }
start_x_session 1280x800x24
extensions="$(xdpyinfo -queryExtensions 2>/dev/null || true)"
grep -q XTEST <<<"$extensions" || { echo "skipping: the X server has no XTest"; exit 77; }

# The private sound server: its default microphone hears what is played
# into the null sink "feed".
mkdir -p -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run" PULSE_SERVER="unix:$tmp/pulse.sock"
unset PULSE_COOKIE
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -L "module-native-protocol-unix socket=$tmp/pulse.sock auth-anonymous=1" \
  -L "module-null-sink sink_name=feed" \
  -L "module-remap-source master=feed.monitor source_name=virtmic" >"$tmp/pulse.log" 2>&1 &
pids+=($!)
up=0
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
[ "$up" = 1 ] || { echo "skipping: the private sound server did not start"; cat "$tmp/pulse.log"; exit 77; }
pactl set-default-source virtmic
espeak-ng -w "$tmp/speech.wav" "hello from orvane"

first_config "$program" 'dictation_style="off"'
out="$tmp/run.out"
log="$root/logs/app.log"
ORVANE_DICTATION_E2E_ROOT="$root" "$program" >"$out" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Dictation-anywhere hotkey registered" 60
wait_for_log "$out" "$app" "dictation e2e: token set" 30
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

# start_field N: the field program, in front with the focus.
start_field() {
  "$field" "$tmp/watching" >"$tmp/field$1.out" 2>&1 &
  field_pid=$!
  pids+=($field_pid)
  local win
  win="$(xdotool search --sync --name "^Dictation target$" | head -n1)"
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  until_seen "$tmp/field$1.out" "field: ready" 15 || { echo "the field never got the focus"; cat "$tmp/field$1.out"; exit 1; }
  field_win="$win"
}

# The focus is watched from just before the keys go down until the words
# are in.
watch_focus() {
  xdotool windowactivate --sync "$field_win" >/dev/null 2>&1 || true
  sleep 0.3
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$field_win" ] || echo "note: the field was not in front before the keys"
  touch "$tmp/watching"
}

fail() {
  echo "$1"
  echo "--- program log"
  grep -i "dictation\|voice\|cloud\|hotkey" "$log" | tail -n 40 || true
  exit 1
}

# 1. Hold the chord while the words play: they are typed into the field.
start_field 1
watch_focus
xdotool keydown ctrl+shift+super
sleep 0.8
paplay -d feed "$tmp/speech.wav"
sleep 0.8
xdotool keyup super+shift+ctrl
until_seen "$tmp/field1.out" "field: text=hello from orvane$" 40 || { cat "$tmp/field1.out"; fail "the words never reached the field"; }
sleep 0.5
rm -f "$tmp/watching"
last="$(grep '^field: text=' "$tmp/field1.out" | tail -n1)"
[ "$last" = "field: text=hello from orvane" ] || fail "the field holds something else: $last"
if grep -q "field: focus left" "$tmp/field1.out"; then
  grep "field: focus left" "$tmp/field1.out"
  to="$(sed -n 's/.*(to \(0x[0-9a-f]*\)).*/\1/p' "$tmp/field1.out" | head -n1)"
  xprop -id "$to" WM_NAME WM_CLASS 2>/dev/null || true
  fail "the focus left the field while the pill was up"
fi
grep -q "dictation: inserted by typed" "$log" || fail "no typing was logged"
kill "$field_pid" 2>/dev/null || true
wait "$field_pid" 2>/dev/null || true

# 2. The field closes while the keys are down: the words go on the card and
#    the clipboard keeps what the person had there.
printf 'kept on the clipboard' | xclip -selection clipboard
start_field 2
xdotool keydown ctrl+shift+super
sleep 0.8
paplay -d feed "$tmp/speech.wav"
kill "$field_pid" 2>/dev/null || true
wait "$field_pid" 2>/dev/null || true
sleep 0.8
xdotool keyup super+shift+ctrl
until_seen "$log" "dictation: no field to type into" 40 || fail "the no-field card never came"
sleep 0.5
xdotool search --onlyvisible --name "^Dictation result$" >/dev/null || fail "the no-field card is not on screen"
clip="$(xclip -o -selection clipboard 2>/dev/null || true)"
[ "$clip" = "kept on the clipboard" ] || fail "the clipboard changed: $clip"

stop_politely "$app"
echo "dictation anywhere ok"
