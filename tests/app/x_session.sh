# Sourced by the program's X tests: a private Xvfb (its display number from
# -displayfd) with openbox managing windows.  Needs $tmp (a scratch folder)
# and the array pids (processes to stop at exit); sets DISPLAY.
# start_x_session WIDTHxHEIGHTxDEPTH
start_x_session() {
  exec 3<> "$tmp/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$tmp/displayfd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$tmp/displayfd")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # openbox names itself before it has set up the desktop, and a window mapped
  # in between is never managed: wait for the root properties it writes last,
  # then until it answers a request for one more desktop (its event loop runs).
  local wm_props=(_NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _NET_WORKAREA _OB_THEME _NET_NUMBER_OF_DESKTOPS)
  desktops() {
    local out
    out="$(xprop -root "${wm_props[@]}" 2>/dev/null)" || return 1
    for name in "${wm_props[@]}"; do grep -q "^$name(" <<<"$out" || return 1; done
    sed -n 's/^_NET_NUMBER_OF_DESKTOPS(CARDINAL) = //p' <<<"$out"
  }
  local wanted="" n deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    if n="$(desktops)" && [ -n "$n" ]; then
      [ -z "$wanted" ] && wanted=$((n + 1))
      [ "$n" = "$wanted" ] && break
      xdotool set_num_desktops "$wanted" >/dev/null 2>&1 || true
    fi
    sleep 0.05
  done
}
