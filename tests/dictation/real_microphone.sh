#!/bin/sh
# Records through the real stack: a private sound server whose default
# microphone hears what is played into a null sink, PortAudio over ALSA's
# pulse plug-in, the speech worker, and the fake backend.  Everything lives
# in a temporary folder (home, runtime folder, server socket); the server
# started here is the only process stopped.  Skips (77) without
# pulseaudio, paplay, pactl, espeak-ng or ALSA's pulse plug-in.
prog="$1"
for tool in pulseaudio paplay pactl espeak-ng; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 ||
  { echo "skipped: ALSA's pulse plug-in is not installed"; exit 77; }

T="$(mktemp -d)"
pa=""
finish() {
  if [ -n "$pa" ]; then kill "$pa" 2>/dev/null; wait "$pa" 2>/dev/null; fi
  rm -rf "$T"
}
trap finish EXIT
mkdir -m 700 "$T/run" "$T/home"
export HOME="$T/home" XDG_RUNTIME_DIR="$T/run" PULSE_SERVER="unix:$T/native"
unset DISPLAY PULSE_COOKIE
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -L "module-native-protocol-unix socket=$T/native auth-anonymous=1" \
  -L "module-null-sink sink_name=feed" \
  -L "module-remap-source master=feed.monitor source_name=virtmic" >"$T/pulse.log" 2>&1 &
pa=$!
up=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
if [ "$up" != 1 ]; then
  echo "skipped: the private sound server did not start"; cat "$T/pulse.log"; exit 77
fi
pactl set-default-source virtmic || exit 1
espeak-ng -w "$T/speech.wav" "Please remind me to call the dentist tomorrow." || exit 1
"$prog" "$T/speech.wav"
