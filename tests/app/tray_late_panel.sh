#!/usr/bin/env bash
# The tray icon of the whole program when the panel comes up after it, the
# usual race at log-on, on a private X server with openbox and a private
# session bus.  The program starts with no tray anywhere; then
#   status-notifier  a StatusNotifierWatcher with its host appears on the
#                    bus (status_notifier_host.py): within 5 s the
#                    program's item is registered with it, owned by the
#                    program's process, its tooltip "Orvane - Active";
#   xembed           trayer starts: within 5 s of its panel the icon is
#                    docked in it.
# Either way the log says once that there was no tray and once that one
# appeared.
# Skips (77) where Xvfb, openbox, dbus-daemon, trayer, the X tools or
# python3-dbus are missing.
set -euo pipefail
orvane="$1"
kind="$2"
# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
tools=(Xvfb openbox dbus-daemon xwininfo xdotool xprop)
[ "$kind" = xembed ] && tools+=(trayer)
begin_private_run "${tools[@]}"
if [ "$kind" = status-notifier ]; then
  /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || { echo "skipping: python3-dbus or python3-gi not installed"; exit 77; }
fi
start_x_session 1280x800x24
first_config "$orvane"

# A bus of the run's own: no service files, so nothing is started on demand.
start_private_bus

log="$tmp/tray.log"
"$orvane" >"$log" 2>&1 &
app=$!
pids+=($app)
wait_for_log "$log" "$app" "Day begins" 40
wait_for_log "$log" "$app" "Tray: no system tray on this desktop yet" 5

# seconds_since START: the time since START (date +%s.%N), in seconds.
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'; }

if [ "$kind" = status-notifier ]; then
  host_log="$tmp/host.log"
  /usr/bin/python3 "$(dirname "$0")/status_notifier_host.py" >"$host_log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^ready' "$host_log" && break; sleep 0.05; done
  grep -q '^ready' "$host_log" || { echo "the watcher did not start"; cat "$host_log"; exit 1; }
  line=""
  until=$((SECONDS + 6))
  while ((SECONDS < until)); do
    line="$(grep '^item ' "$host_log" | head -n1 || true)"
    [ -n "$line" ] && break
    sleep 0.05
  done
  [ -n "$line" ] || { echo "no item registered with the watcher"; cat "$host_log"; cat "$log"; exit 1; }
  after="$(sed -n 's/.* after=\([0-9.]*\) .*/\1/p' <<<"$line")"
  awk -v s="$after" 'BEGIN { exit !(s < 5) }' || { echo "the item came $after s after the watcher: $line"; exit 1; }
  grep -q " pid=$app " <<<"$line" || { echo "the item is not the program's ($app): $line"; exit 1; }
  grep -q " tooltip=Orvane - Active$" <<<"$line" || { echo "the item's tooltip: $line"; exit 1; }
  [ "$(grep -c '^item ' "$host_log")" = 1 ] || { echo "more than one item registered"; cat "$host_log"; exit 1; }
  shown="$line"
else
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
  panel="" icon="" started=""
  for _ in $(seq 200); do
    panel="$(xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ && !id {id = $1} END {print id}' || true)"
    [ -n "$panel" ] && break
    sleep 0.05
  done
  [ -n "$panel" ] || { echo "trayer's panel never appeared"; exit 1; }
  started="$(date +%s.%N)"
  until=$((SECONDS + 6))
  while ((SECONDS < until)); do
    icon="$(xwininfo -tree -id "$panel" 2>/dev/null | grep -i 'orvane' | grep -o '0x[0-9a-f]*' | head -n1 || true)"
    [ -n "$icon" ] && break
    sleep 0.05
  done
  [ -n "$icon" ] || { echo "the icon never docked in trayer's panel"; xwininfo -tree -id "$panel"; cat "$log"; exit 1; }
  after="$(seconds_since "$started")"
  awk -v s="$after" 'BEGIN { exit !(s < 5) }' || { echo "the icon docked $after s after the panel"; exit 1; }
  shown="docked in trayer after $after s"
fi
wait_for_log "$log" "$app" "Tray: a system tray appeared; the icon is in it now" 5
[ "$(grep -c 'Tray: no system tray on this desktop yet' "$log")" = 1 ] || { echo "the missing tray was not said once"; exit 1; }
[ "$(grep -c 'Tray: a system tray appeared' "$log")" = 1 ] || { echo "the tray's arrival was not said once"; exit 1; }
stop_politely "$app"
echo "$kind: $shown"
