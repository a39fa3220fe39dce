#!/bin/sh
# Runs the desktop notices contract tests of $1 on a private session bus:
# first with no notification service there, then with python-dbusmock's
# notification daemon, whose log of calls the tests read.  Exit 77
# (skipped) when the bus or the mock cannot be had.
set -u
binary="$1"
command -v dbus-run-session >/dev/null 2>&1 || { echo "dbus-run-session not found"; exit 77; }
command -v dbus-send >/dev/null 2>&1 || { echo "dbus-send not found"; exit 77; }
/usr/bin/python3 -c 'import dbusmock' 2>/dev/null || { echo "python3-dbusmock not installed"; exit 77; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/orvane-notices-XXXXXX")" || exit 77
trap 'rm -rf "$tmp"' EXIT INT TERM
export HOME="$tmp" XDG_RUNTIME_DIR="$tmp"
chmod 700 "$tmp"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

dbus-run-session -- sh -c '
  ORVANE_NOTICES_TEST=absent "$0" --gtest_filter="FreedesktopNotices.*" || exit 1
  /usr/bin/python3 -m dbusmock --template notification_daemon -l "$HOME/calls.log" >"$HOME/mock.out" 2>&1 &
  mock=$!
  ready=no
  for i in $(seq 1 50); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null \
         | grep -q "boolean true"; then ready=yes; break; fi
    sleep 0.1
  done
  if [ "$ready" != yes ]; then
    echo "the mock notification daemon did not start:"; cat "$HOME/mock.out"
    kill "$mock" 2>/dev/null
    exit 77
  fi
  ORVANE_NOTICES_TEST=present ORVANE_NOTICES_LOG="$HOME/calls.log" "$0" --gtest_filter="FreedesktopNotices.*"
  rc=$?
  kill "$mock" 2>/dev/null
  wait "$mock" 2>/dev/null
  exit $rc
' "$binary"
rc=$?
[ $rc -eq 127 ] && exit 77
exit $rc
