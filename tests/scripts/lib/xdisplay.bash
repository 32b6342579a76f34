# Shared by the window tests (sourced, not run): a temporary folder with its clean-up,
# a private virtual X display, and the environment for programs that open it.
#   e2e_begin                 makes $tmp, sets the EXIT trap and fail()
#   start_xvfb WxHxDEPTH      starts Xvfb on a free display and exports DISPLAY
# The scripts keep their programs' process ids in vcs_pid (killed on exit).

e2e_begin() {
  tmp=$(mktemp -d)
  xvfb_pid=""
  vcs_pid=""
  trap e2e_cleanup EXIT
  # E2E_KEEP=1 keeps the screenshots and the home directory for a look after a failure.
  [ -n "${E2E_KEEP:-}" ] && trap 'kill $vcs_pid $xvfb_pid 2>/dev/null; echo kept $tmp' EXIT
}

e2e_cleanup() {
  [ -n "$vcs_pid" ] && kill "$vcs_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}

fail() {
  echo "FAIL: $*"
  [ -f "$tmp/err" ] && sed 's/^/  stderr: /' "$tmp/err" | tail -n 20
  exit 1
}

start_xvfb() {
  # The server picks a free display number itself and writes it to fd 3 once it takes
  # connections, so window tests of several checkouts cannot end up sharing a server.
  local screen=${!#}
  display=""
  : >"$tmp/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    if grep -q '^[0-9][0-9]*$' "$tmp/display"; then display=":$(cat "$tmp/display")"; break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] && xdpyinfo -display "$display" >/dev/null 2>&1 ||
    fail "no virtual X display: $(tail -n 3 "$tmp/xvfb.log")"
  export DISPLAY=$display SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER VCSPLAY_FULLSCREEN VCSPLAY_SCALE
  # Xlib keeps a few strings it never frees once SDL closes the display (sanitizer builds).
  echo "leak:libX11.so" >"$tmp/lsan.supp"
  export LSAN_OPTIONS="suppressions=$tmp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}
