#!/usr/bin/env bash
# End to end on a virtual X display with the controller test programs (tools/roms):
# the player's records (user.pro) give ctl_paddles.bin paddles and ctl_keypad.bin a
# keypad in the left port; the paddle's charge line (the top of the white background)
# follows xdotool's relative mouse motion, the keypad program lights the bands of the
# digits typed on the number row and the key held on the keypad the pad's START opens,
# and the CompuMate test cartridge (its keyboard plugged in by the cartridge) lights the
# columns of the letters held, and FUNC on Tab.
#   e2e_controllers.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
for tool in Xvfb xdotool xwd convert xdpyinfo md5sum; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
for rom in ctl_paddles ctl_keypad cart_cm; do
  [ -f "$build/roms/$rom.bin" ] || { echo "FAIL: $rom.bin not built"; exit 1; }
done

. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 1024x768x24

home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" || fail "make-home"
record() {
  printf '"Cartridge.MD5" "%s"\n"Controller.Left" "%s"\n""\n\n' \
    "$(md5sum < "$build/roms/$1.bin" | cut -d' ' -f1)" "$2"
}
{ record ctl_paddles PADDLES; record ctl_keypad KEYBOARD; } > "$home/user.pro"

start() {
  (cd "$home" && exec "$prog" "$1" >"$tmp/out" 2>"$tmp/err") &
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
stop() {
  kill -TERM "$vcs_pid"
  wait "$vcs_pid"
  local status=$?
  vcs_pid=""
  [ "$status" = 0 ] || fail "exit status $status; stderr: $(cat "$tmp/err")"
}
# The picture is 4 x 2 screen pixels a TIA pixel from (80, 30); the programs draw from
# its 4th line, so a TIA line L of the picture is screen row 30 + 2 L.
# First screen row at column 100 (background only) whose red is above half, or none.
charged_row() {
  convert "$tmp/$1.png" -crop 1x420+100+30 +repage txt:- |
    awk -F'[(), :]+' 'NR > 1 && $3 >= 128 { print $2 + 30; found = 1; exit } END { if (!found) print "none" }'
}
# The bands FIRST..LAST of a screenshot that are not black at column X, band b's pixel
# at screen row ROW0 + PITCH b:  lit SHOT X ROW0 PITCH FIRST LAST
lit() {
  local b v out=""
  for b in $(seq "$5" "$6"); do
    v=$(convert "$tmp/$1.png" -crop "1x1+$2+$(($3 + $4 * b))" +repage -format '%[fx:maxima]' info:)
    [ "$v" != 0 ] && out="$out $b"
  done
  echo "${out# }"
}
# The keypad program's lit bands (white at screen row 30 + 2 (3 + 12 b + 6), column 400).
lit_bands() { lit "$1" 400 48 24 0 15; }

# Paddles: the first motion sets the paddle from its rest (500000 in the frontend); then
# right (less resistance, an earlier charge) and back left.
start "$build/roms/ctl_paddles.bin" || fail "no window; stderr: $(cat "$tmp/err")"
sleep 2
xdotool mousemove --window "$win" 400 240
sleep 0.3
xdotool mousemove_relative -- 10 0
sleep 0.5
shot p0
r0=$(charged_row p0)
xdotool mousemove_relative -- 60 0
sleep 0.5
shot p1
r1=$(charged_row p1)
xdotool mousemove_relative -- -30 0
sleep 0.5
shot p2
r2=$(charged_row p2)
echo "paddle charge row: $r0, after 60 px right $r1, after 30 px back $r2"
[ "$r0" != none ] && [ "$r1" != none ] && [ "$r2" != none ] || fail "no charged line on screen"
# 60 px at sensitivity 5 is 150000 ohms less: about 37 TIA lines, 75 screen rows earlier.
[ $((r0 - r1)) -ge 40 ] || fail "the paddle did not follow the mouse right ($r0 -> $r1)"
[ $((r2 - r1)) -ge 20 ] && [ "$r2" -lt "$r0" ] || fail "the paddle did not follow the mouse back ($r1 -> $r2)"
stop

# Keypad: 1, 5, 9 and 0 typed on the number row light the bands of those keys.
start "$build/roms/ctl_keypad.bin" || fail "no window; stderr: $(cat "$tmp/err")"
sleep 2
shot k0
[ "$(lit_bands k0)" = "" ] || fail "bands lit before typing: $(lit_bands k0)"
xdotool type --delay 200 "1590"
sleep 0.5
shot k1
got=$(lit_bands k1)
[ "$got" = "0 4 8 10" ] || fail "typed 1590: bands '$got', want '0 4 8 10'"
# The pad's START (Left Alt) opens the keypad on screen; Right moves its cursor from 5 to
# 6 and X (Page Down) held presses 6 for the game, its key drawn yellow meanwhile.
xdotool key Alt_L
sleep 0.5
xdotool key Right
sleep 0.3
xdotool keydown Next
sleep 0.5
shot k2
xdotool keyup Next
xdotool key Alt_L
sleep 0.3
got=$(lit_bands k2)
[ "$got" = "0 4 5 8 10 15" ] || fail "6 from the keypad on screen: bands '$got', want '0 4 5 8 10 15' (15: a key is down)"
face=$(convert "$tmp/k2.png" -crop 1x1+744+308 +repage -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
[ "$face" = "255,255,0" ] || fail "the held key on screen is $face, not yellow"
stop

# The CompuMate program shows the keys found at column c (0-9, then 0 again) in band
# 48 + c, FUNC and SHIFT in band 59: screen row 67 + 6 b (3 lines a band), column 100.
cm_lit() { lit "$1" 100 67 6 48 59; }
start "$build/roms/cart_cm.bin" || fail "no window; stderr: $(cat "$tmp/err")"
sleep 2
xdotool mousemove --window "$win" 400 240
shot c0
[ "$(cm_lit c0)" = "" ] || fail "CompuMate bands lit before typing: $(cm_lit c0)"
xdotool keydown 1 keydown g keydown Tab
sleep 0.5
shot c1
xdotool keyup 1 keyup g keyup Tab
got=$(cm_lit c1)
[ "$got" = "48 52 58 59" ] || fail "CompuMate 1, G, Tab held: bands '$got', want '48 52 58 59'"
stop
echo "ok   e2e controllers on $display"
