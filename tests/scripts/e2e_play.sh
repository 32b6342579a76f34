#!/usr/bin/env bash
# End to end on a virtual X display: vcsplay starts in a home directory made by
# scripts/make-home, leaves the main menu on a key press, shows the bundled game's
# picture in the middle 640 x 420 pixels of its 800 x 480 window, the game's ship (its
# only yellow object) follows the arrow keys but not the desktop pointer, and the
# program ends in order on SIGTERM (configuration written, status 0).
#   e2e_play.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
for tool in Xvfb xdotool xwd convert compare xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }

. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 1024x768x24

home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" || fail "make-home"
[ -f "$home/default.bin" ] || fail "no default.bin in the home directory ($build/roms/default.bin not built)"

# Start the program and find its window.
start() {
  (cd "$home" && exec "$prog" >"$tmp/out" 2>"$tmp/err") &
  vcs_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    kill -0 "$vcs_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
start || fail "no window; stderr: $(cat "$tmp/err")"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x480" ] || fail "window is $geometry, want 800x480"

# Largest channel value (0..1) in a region WxH+X+Y of a screenshot.
brightest() { convert "$tmp/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:; }
game="640x420+80+30"

# Splash, then the main menu over its background.
sleep 2.5
shot menu
[ "$(brightest menu 800x480+0+0)" != 0 ] || fail "the main menu is not shown"

# A (Home) leaves the menu; the game runs in the 4x2 picture area, the borders stay black.
xdotool key --delay 150 Home
sleep 1.5
shot play1
[ "$(brightest play1 "$game")" != 0 ] || fail "no picture in the game area"
[ "$(brightest play1 80x480+0+0)" = 0 ] || fail "left border not black"
[ "$(brightest play1 80x480+720+0)" = 0 ] || fail "right border not black"
# The bundled game's ship is its only yellow object; its mean column follows the joystick.
ship_x() {
  convert "$tmp/$1.png" -crop "$game" +repage txt:- |
    awk -F'[(), :]+' 'NR > 1 && $3 >= 150 && $4 >= 150 && $5 <= 110 { s += $1; n++ }
                      END { if (n > 20) printf "%d\n", 80 + s / n; else print "none" }'
}
# Column of the ship, sampled until it is on screen (it is grey for a moment when hit).
ship_now() {
  local i x
  for i in 1 2 3 4 5 6 7 8; do
    shot "$1"
    x=$(ship_x "$1")
    [ "$x" != none ] && { echo "$x"; return; }
    sleep 0.25
  done
  echo none
}
x0=$(ship_now start)
[ "$x0" != none ] || fail "the ship is not on screen"
# A desktop pointer moving over the window is not the analog stick.
xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 700 400 mousemove --window "$win" 400 240
sleep 0.5
xi=$(ship_now idle)
xdotool keydown Right; sleep 0.4; xdotool keyup Right
sleep 0.3
xr=$(ship_now right)
xdotool keydown Left; sleep 0.6; xdotool keyup Left
sleep 0.3
xl=$(ship_now left)
echo "ship column: start $x0, after pointer motion $xi, after right $xr, after left $xl"
[ "$xi" = "$x0" ] || fail "the ship moved without the joystick"
[ "$xr" != none ] && [ "$xr" -gt $((x0 + 8)) ] || fail "the ship did not move right"
[ "$xl" != none ] && [ "$xl" -lt $((xr - 8)) ] || fail "the ship did not move left"

# An orderly end: SIGTERM arrives as the window's close request.
kill -TERM "$vcs_pid"
wait "$vcs_pid"
status=$?
vcs_pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM; stderr: $(cat "$tmp/err")"
grep -q '^font_filename=font.ttf$' "$home/global.cfg" || fail "global.cfg not written"
echo "ok   e2e play on $display"
