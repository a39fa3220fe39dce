#!/bin/sh
# Runs the Secret Service contract tests of $1 against a throw-away keyring:
# a private session bus and an unlocked gnome-keyring-daemon whose home, data
# and runtime folders are temporary.  Exit 77 (skipped) when either is missing
# or will not start.
set -u
binary="$1"
command -v dbus-run-session >/dev/null 2>&1 || { echo "dbus-run-session not found"; exit 77; }
command -v gnome-keyring-daemon >/dev/null 2>&1 || { echo "gnome-keyring-daemon not found"; exit 77; }
command -v dbus-send >/dev/null 2>&1 || { echo "dbus-send not found"; exit 77; }
command -v secret-tool >/dev/null 2>&1 || { echo "secret-tool not found"; exit 77; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvane-keyring-XXXXXX")" || exit 77
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run"
# No display: the keyring must never pop up an unlock prompt.
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL DISPLAY WAYLAND_DISPLAY

dbus-run-session -- sh -c '
  printf "%s" orvane-test | gnome-keyring-daemon --foreground --unlock --components=secrets \
      >"$HOME/keyring.log" 2>&1 &
  daemon=$!
  ready=no
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30; do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
         | grep -q "boolean true"; then ready=yes; break; fi
    sleep 0.2
  done
  if [ "$ready" != yes ]; then
    echo "gnome-keyring-daemon did not start:"; cat "$HOME/keyring.log"
    kill "$daemon" 2>/dev/null
    exit 77
  fi
  export ORVANE_SECRET_SERVICE_TEST=1
  "$0" --gtest_filter="SecretService.*"
  rc=$?
  # Second round: an entry written by another client, then the keyring locked.
  if [ $rc -eq 0 ]; then
    printf "%s" locked-secret | secret-tool store --label=locked xdg:schema org.orvane.Credential service Vardenne user locked_user &&
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login \
        >/dev/null &&
    ORVANE_SECRET_SERVICE_LOCKED=1 "$0" --gtest_filter="SecretService.Locked*"
    rc=$?
  fi
  kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  exit $rc
' "$binary"
rc=$?
# dbus-run-session itself failing to start a bus counts as unavailable.
[ $rc -eq 127 ] && exit 77
exit $rc
