# Sourced by the whole-run tests that drive the tray icon, after
# x_session.sh and start_x_session: the program starts with no tray host,
# then trayer (XEmbed, no message bus) docks its icon.

# The icon's window: a child of trayer's panel.  On a loaded machine the
# icon can be docked, remade and docked again while the host settles, so it
# counts as found once the same window, with a readable place, is seen twice
# in a row, and a click that opens nothing is tried again on the icon found
# afresh.
panel="" icon=""
geometry() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{if (w) print x, y, w, h}'; }
find_icon() {
  local seen="" now="" _
  for _ in $(seq 150); do
    panel="$(xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ && !id {id = $1} END {print id}' || true)"
    now=""
    if [ -n "$panel" ]; then
      now="$(xwininfo -tree -id "$panel" 2>/dev/null | grep -i 'orvane' | grep -o '0x[0-9a-f]*' | head -n1 || true)"
      [ -n "$now" ] && [ -z "$(geometry "$now")" ] && now=""
    fi
    if [ -n "$now" ] && [ "$now" = "$seen" ]; then
      icon="$now"
      read -r ix iy iw ih <<<"$(geometry "$icon")"
      cx=$((ix + iw / 2)) cy=$((iy + ih / 2))
      return 0
    fi
    seen="$now"
    sleep 0.1
  done
  return 1
}

# start_docked PROGRAM: starts the program on the day with no tray host,
# then trayer; sets log, app (its pid), main (its main window) and the
# icon's place (icon, cx, cy).  The missing host is said once.
start_docked() {
  log="$tmp/tray.log"
  "$1" >"$log" 2>&1 &
  app=$!
  pids+=($app)
  wait_for_log "$log" "$app" "Day begins" 40
  # No tray host yet: said once, and the program runs on.
  wait_for_log "$log" "$app" "Tray: no system tray on this desktop yet" 5
  # The main window, found before the icon (also called Orvane) can show.
  main="$(xdotool search --onlyvisible --name '^Orvane$' | head -n1)"
  [ -n "$main" ] || { echo "no main window"; exit 1; }
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 &
  pids+=($!)
  find_icon || {
    [ -n "$panel" ] || { echo "trayer's panel never appeared"; exit 1; }
    echo "the icon never docked in trayer's panel"; xwininfo -root -tree | head -80; cat "$log"; exit 1
  }
  [ "$(grep -c 'Tray: no system tray on this desktop yet' "$log")" = 1 ] || { echo "the missing host was not said once"; exit 1; }
}

# menu KEYS...: opens the tray menu with a right click and types the keys.
menu() {
  xdotool mousemove "$cx" "$cy" click 3
  sleep 0.8
  xdotool key --delay 120 "$@"
  sleep 0.8
}
