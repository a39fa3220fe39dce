#!/bin/sh
# Plays a flashcard clip through the real stack: a private sound server
# whose default output is a null sink, the platform's media playback, and
# CardAudio.  Everything lives in a temporary folder (home, runtime folder,
# server socket); the server started here is the only process stopped.
# Skips (77) without pulseaudio, pactl or espeak-ng.
prog="$1"
for tool in pulseaudio pactl espeak-ng; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

T="$(mktemp -d)"
pa=""
finish() {
  if [ -n "$pa" ]; then kill "$pa" 2>/dev/null; wait "$pa" 2>/dev/null; fi
  rm -rf "$T"
}
trap finish EXIT
mkdir -m 700 "$T/run" "$T/home"
export HOME="$T/home" XDG_RUNTIME_DIR="$T/run" PULSE_SERVER="unix:$T/native" QT_QPA_PLATFORM=offscreen
unset DISPLAY PULSE_COOKIE
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -L "module-native-protocol-unix socket=$T/native auth-anonymous=1" \
  -L "module-null-sink sink_name=cards" >"$T/pulse.log" 2>&1 &
pa=$!
up=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
if [ "$up" != 1 ]; then
  echo "skipped: the private sound server did not start"; cat "$T/pulse.log"; exit 77
fi
pactl set-default-sink cards || exit 1
espeak-ng -w "$T/card.wav" "Bonjour, comment allez-vous?" || exit 1
"$prog" "$T/card.wav"
