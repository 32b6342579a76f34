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

# The window's picture as it is now, as $tmp/NAME.png ($win: the program's window).
shot() { xwd -id "$win" -silent | convert xwd:- "$tmp/$1.png" || fail "screenshot $1"; }

# Keys pressed one after another, each given time to arrive.
press() { for k in "$@"; do xdotool key "$k"; sleep 0.2; done; }

# The brightest value of the top-left corner of shot NAME, where the frame-rate counter stands.
corner() { convert "$tmp/$1.png" -crop 32x10+0+0 +repage -format '%[fx:maxima]' info:; }

# From the game: SELECT, then LTRIGGER (right Shift) opens the settings menu on "Load
# settings"; eight up is "Display fps", RIGHT turns it on, SELECT applies and leaves, A
# goes back to the game.
turn_fps_on() {
  press Control_L
  sleep 0.5
  press Shift_R
  sleep 0.5
  press Up Up Up Up Up Up Up Up Right Control_L
  sleep 0.5
  press Home
  sleep 1.5
}
