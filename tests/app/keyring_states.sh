#!/usr/bin/env bash
# The whole program started as a new person would, on a desktop whose
# keyring must ask: a private X display (openbox, trayer for the tray), a
# private session bus and a gnome-keyring-daemon of the run's own, its
# prompts shown by gcr's own prompter (gcr-prompter, started by the bus when
# the keyring asks for it).  Nothing answers a prompt: it stays on screen
# while the program runs.  Three states of the keyring, and no bus:
#   new     no login keyring yet (the daemon unlocked with an empty
#           password): a key typed into Settings brings up "Choose password
#           for new keyring";
#   locked  a login keyring holding the program's key, locked: reading it at
#           the start brings up "Unlock Login Keyring";
#   none    no keyring on the bus at all (nothing can start one);
#   nobus   no session bus at all, on a first start.
# In each, the driver inside the program (keyring_entry.cpp) checks that the
# window painted and the tray icon is drawn while the prompt is up, what the
# API key section says, that no "Saved" pill came up for a key the keyring
# does not hold, and that a click on another page answers; then Ctrl+C,
# SIGTERM or the tray's Quit must end the program within 2 s with exit
# code 0 and an exit line that names it, with config.json whole and no key
# in it; each run prints how long its quit took.  Twice a key is typed
# while the keyring's prompt is up and a request is still in flight at the
# quit, which the way out must not wait for beyond its bound.  A second start
# beside a running copy stands down without calling the credential store.  A
# key that could not be kept is named at the next start, in words, once.
# Screenshots: keyring-<state>-<moment>.png under the folder given.
# Skips (77) only where a tool it needs is missing.
set -euo pipefail
program="$1"
shots="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
begin_private_run Xvfb openbox trayer xdotool xwininfo dbus-daemon dbus-send gnome-keyring-daemon secret-tool
prompter=/usr/libexec/gcr-prompter
[ -x "$prompter" ] || { echo "skipping: $prompter not installed"; exit 77; }
export ORVANE_SCREENSHOT_DIR="$shots/real"
start_x_session 1280x800x24
trayer --edge top --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
first_config "$program"
day_begun
cp "$root/config.json" "$tmp/config.first.json"

# A bus of the run's own that can start the prompter and nothing else: no
# keyring daemon is ever started behind the test's back.
mkdir -p "$tmp/services"
for name in org.gnome.keyring.SystemPrompter org.gnome.keyring.PrivatePrompter; do
  printf '[D-BUS Service]\nName=%s\nExec=%s\n' "$name" "$prompter" >"$tmp/services/$name.service"
done
start_private_bus "$tmp/services"

keyring=""
# start_keyring PASSWORD: a fresh keyring folder and a daemon unlocked with
# PASSWORD (empty: there is no login keyring until something asks for one).
start_keyring() {
  stop_keyring
  rm -rf "$XDG_DATA_HOME/keyrings"
  printf '%s' "$1" | gnome-keyring-daemon --foreground --unlock --components=secrets >>"$tmp/keyring.log" 2>&1 &
  keyring=$!
  pids+=("$keyring")
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && return 0
    sleep 0.1
  done
  echo "gnome-keyring-daemon did not start"
  cat "$tmp/keyring.log"
  exit 1
}
stop_keyring() {
  [ -n "$keyring" ] || return 0
  kill "$keyring" 2>/dev/null || true
  wait "$keyring" 2>/dev/null || true
  keyring=""
  # A prompt left over from the run before goes with its keyring.
  stop_prompter
}
# The prompter the bus started, found by its name on the bus.
stop_prompter() {
  local pid
  pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.gnome.keyring.SystemPrompter 2>/dev/null |
    sed -n 's/.*uint32 //p' || true)"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do prompt_up || return 0; sleep 0.1; done
  echo "a keyring prompt is still on screen"
  exit 1
}

prompt_up() { xwininfo -root -tree 2>/dev/null | grep '"gcr-prompter"' | grep -vq ' 10x10+' ; }

now_ms() { date +%s%3N; }

# run STATE MOMENT SIGNAL [KEY]: one start, the driver's checks, then the
# signal (INT, TERM, or tray: the driver picks the tray menu's Quit); the
# driver's lines are left in $said.
run() {
  local state="$1" moment="$2" sig="$3" key="${4:-}" log="$tmp/$1-$2.log" started app painted gone
  started="$(now_ms)"
  local quit=""
  [ "$sig" = tray ] && quit=tray
  ORVANE_KEYRING_E2E_ROOT="$tmp" ORVANE_KEYRING_KEY="$key" ORVANE_KEYRING_SHOT="keyring-$state-$moment" \
    ORVANE_KEYRING_QUIT="$quit" "$program" >"$log" 2>&1 &
  app=$!
  pids+=("$app")
  local until=$((SECONDS + 90))
  while ((SECONDS < until)); do
    grep -q "keyring e2e: \(READY\|FAILED\)" "$log" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  said="$(grep "keyring e2e: " "$log" || true)"
  echo "--- $state, $moment"
  echo "$said"
  grep -q "keyring e2e: READY" "$log" || { echo "$state/$moment: the driver did not finish"; cat "$log"; exit 1; }
  painted="$(sed -n 's/.*Main window first paint \([0-9]*\) ms after start.*/\1/p' "$log" | head -n1)"
  echo "$state/$moment: the window painted $painted ms after the start"
  paints+=("$state/$moment $painted")
  if { [ "$state" = new ] && [ "$moment" = first ]; } || [ "$state" = locked ]; then
    prompt_up || { echo "$state/$moment: no keyring prompt on screen"; xwininfo -root -tree; exit 1; }
    echo "$state/$moment: the keyring's prompt is on screen"
  fi
  # Asked to: a second start beside this one raises it and stands down
  # without a word to the keyring (on a bus that starts the keyring itself,
  # any call would wake it).
  if [ -n "${ORVANE_KEYRING_SECOND:-}" ]; then
    local second="$tmp/$state-$moment.second.log"
    timeout 60 "$program" >"$second" 2>&1 || { echo "$state/$moment: the second start failed"; cat "$second"; exit 1; }
    grep -q "already running, so I raised that window and stood down" "$second" ||
      { echo "$state/$moment: the second start did not stand down"; cat "$second"; exit 1; }
    if grep -q "credential store" "$second"; then
      echo "$state/$moment: the second start called the credential store:"
      grep "credential store" "$second"
      exit 1
    fi
    echo "$state/$moment: a second start stood down without touching the credential store"
  fi
  local asked how="SIG$sig"
  if [ "$sig" = tray ]; then
    how="the tray's Quit"
    for _ in $(seq 100); do grep -q "keyring e2e: quitting from the tray" "$log" && break; sleep 0.02; done
    asked="$(sed -n 's/.*keyring e2e: quitting from the tray at \([0-9]*\).*/\1/p' "$log" | head -n1)"
    [ -n "$asked" ] || { echo "$state/$moment: the driver did not quit from the tray"; cat "$log"; exit 1; }
  else
    asked="$(now_ms)"
    kill -"$sig" "$app"
  fi
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.02; done
  gone="$(now_ms)"
  if kill -0 "$app" 2>/dev/null; then
    echo "$state/$moment: still running 2 s after $how"
    sleep 5
    tail -n 25 "$log"
    exit 1
  fi
  wait "$app" || { echo "$state/$moment: exited with an error"; cat "$log"; exit 1; }
  [ -n "${ORVANE_KEYRING_KEEP_LOGS:-}" ] && cp "$log" "$ORVANE_KEYRING_KEEP_LOGS/$state-$moment.log"
  echo "$state/$moment: $how ended it in $((gone - asked)) ms"
  ((gone - asked <= 2000)) || { echo "$state/$moment: $how took longer than 2 s"; exit 1; }
  local line
  line="$(grep 'Exit: ' "$root/logs/app.log" | tail -n1)"
  case "$sig" in
    INT) grep -q "Ctrl+C" <<<"$line" || { echo "the exit line does not name Ctrl+C: $line"; exit 1; } ;;
    TERM) grep -q "SIGTERM" <<<"$line" || { echo "the exit line does not name SIGTERM: $line"; exit 1; } ;;
    tray) grep -q "tray Quit" <<<"$line" || { echo "the exit line does not name the tray's Quit: $line"; exit 1; } ;;
  esac
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$root/config.json"
  if [ -n "$key" ] && grep -q -- "$key" "$root/config.json"; then echo "the key reached config.json"; exit 1; fi
  return 0
}

paints=()
expect() { grep -qF -- "$1" <<<"$said" || { echo "expected: $1"; exit 1; }; }
refuse() { ! grep -qF -- "$1" <<<"$said" || { echo "not expected: $1"; exit 1; }; }
fresh_profile() { cp "$tmp/config.first.json" "$root/config.json"; }

# --- new: no login keyring yet.  The start writes nothing, so nothing asks;
# the key typed in brings the prompt up, and the section waits for it.
start_keyring ""
fresh_profile
ORVANE_KEYRING_IN_FLIGHT=1 run new first TERM sk-ant-e2e-new-0001
refuse "a keyring prompt was up before the key was typed"
expect "note: Optional, for advanced users."
expect "A key given here is saved in your login keyring."
expect "note after the key: Optional, for advanced users."
expect "Waiting for your keyring"
expect "the saved pill did not show"
expect "the settings page answered a click"
grep -q '"anthropic_api_key"' "$root/config.json" || { echo "the key not kept is not named for the next start"; exit 1; }
# The next start: the keyring never got the key, and the section says so.
run new again INT
expect "could not be kept when Orvane closed, so it must be entered again"
run new later INT
refuse "could not be kept"

# --- locked: the login keyring holds the program's key and is locked.
start_keyring orvane-test
fresh_profile
printf '%s' sk-ant-e2e-locked-0002 | secret-tool store --label="Vardenne / anthropic_api_key" \
  xdg:schema org.orvane.Credential service Vardenne user anthropic_api_key
dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
  org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
ORVANE_KEYRING_SECOND=1 run locked first INT
expect "note: Optional, for advanced users."
expect "Waiting for your keyring"
refuse "could not be kept"
# Again, quitting from the tray while the keyring asks to be unlocked.
run locked again tray
expect "Waiting for your keyring"
# A key typed while the prompt is up (its write waits behind the read), and
# a request still in flight at the quit: the way out waits for neither
# beyond its bound.
ORVANE_KEYRING_IN_FLIGHT=1 run locked typed TERM sk-ant-e2e-locked-0005
expect "Waiting for your keyring"

# --- none: nothing on the bus keeps secrets.
stop_keyring
fresh_profile
run none first TERM sk-ant-e2e-none-0003
expect "This computer has no keyring running, so a new key is kept in memory only until Orvane closes"
expect "note after the key: Optional, for advanced users."
expect "It is kept in memory only until Orvane closes."
expect "set up a login keyring"
expect "the saved pill did not show"
refuse "Waiting for your keyring"
run none again INT
expect "could not be kept when Orvane closed, so it must be entered again"
# Nothing was connected: no word about connected apps.
no_word_of_connected_apps() {
  if tail -n +"$1" "$root/logs/app.log" | grep -q "app you connected\|local client token is kept in memory"; then
    echo "a message about connected apps when none is connected"
    exit 1
  fi
}
no_word_of_connected_apps 1

# --- no bus at all (a first start outside a desktop session): nothing to
# ask and nothing to wait for, and still no word of connected apps.
# The program finds a bus at $XDG_RUNTIME_DIR/bus, so the run gets a
# runtime folder of its own without one.
bus="$DBUS_SESSION_BUS_ADDRESS" runtime="$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$tmp/run-nobus"
mkdir -m 700 "$XDG_RUNTIME_DIR"
fresh_profile
seen="$(($(wc -l <"$root/logs/app.log") + 1))"
run nobus first TERM sk-ant-e2e-nobus-0004
expect "note: Optional, for advanced users."
expect "It is kept in memory only until Orvane closes."
expect "the saved pill did not show"
refuse "Waiting for your keyring"
refuse "could not be kept"
no_word_of_connected_apps "$seen"
export DBUS_SESSION_BUS_ADDRESS="$bus" XDG_RUNTIME_DIR="$runtime"
stop_prompter
# The window paints while a prompt is up, as soon as a start without any
# keyring does: about 2 s on an idle machine of this kind (the lines above
# print each figure).  A machine busy with other builds and tests can take
# twice as long for any start, so the bound here is a generous one; a
# window held by the keyring never paints at all.
for p in "${paints[@]}"; do
  read -r what ms <<<"$p"
  ((ms <= 10000)) || { echo "$what: the window painted $ms ms after the start"; exit 1; }
done
echo "keyring states ok"
