# Shared by the window tests (sourced, not run): a temporary folder with its clean-up,
# a private virtual X display, and the environment for programs that open it.
#   e2e_begin                 makes $tmp, sets the EXIT trap and fail()
#   start_xvfb FIRST LAST WxHxDEPTH
#                             starts Xvfb on the first free display number in
#                             FIRST..LAST and exports DISPLAY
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
  local first=$1 last=$2 screen=$3 n
  display=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      # Answering is not enough: another test may have won the display; ours must live.
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        sleep 0.2
        kill -0 "$xvfb_pid" 2>/dev/null && display=":$n"
        break
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  done
  [ -n "$display" ] || fail "no free X display"
  export DISPLAY=$display SDL_AUDIODRIVER=dummy
  unset SDL_VIDEODRIVER VCSPLAY_FULLSCREEN VCSPLAY_SCALE
  # Xlib keeps a few strings it never frees once SDL closes the display (sanitizer builds).
  echo "leak:libX11.so" >"$tmp/lsan.supp"
  export LSAN_OPTIONS="suppressions=$tmp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}
