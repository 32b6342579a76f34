#!/usr/bin/env bash
# End to end on a virtual X display, driven with key presses like a user: load a game
# from roms/ through the main menu and the file browser, save a slot, change the game's
# state, load the slot and see the saved picture again, take a screenshot with the
# hotkey and find it in scr/, turn the frame-rate display on in the settings menu and
# see it, load a zipped game, write its comment in the editor and see it in the
# browser's preview, and leave through the menu's exit.
#   e2e_menu.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
testdata=${VCS_TESTDATA_DIR:-$src/../shared/testdata}
for tool in Xvfb xdotool xwd convert compare identify xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
for g in flappy/flappy.bin boing26/boing26.bin; do
  [ -f "$testdata/homebrew/$g" ] || { echo "FAIL: $testdata/homebrew/$g missing"; exit 1; }
done
card="$build/roms/tia_testcard.bin"
[ -f "$card" ] || { echo "FAIL: $card not built"; exit 1; }

. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 1024x768x24

# The home directory: ROMs (one zipped), and a key map putting the screenshot command on
# LTRIGGER + B for the start-up game (the built-in maps have no screenshot key).
home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" >/dev/null 2>&1 || fail "make-home"
cp "$testdata/homebrew/boing26/boing26.bin" "$home/roms/"
cp "$card" "$home/roms/testcard.bin"
python3 - "$testdata/homebrew/flappy/flappy.bin" "$home/roms/flappy.zip" <<'EOF' || fail "zip"
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("read me.txt", "a game")
    z.write(sys.argv[1], "Flappy.bin")
EOF
echo "L_B=38" > "$home/kbd/default.kbd"

(cd "$home" && exec "$prog" >"$tmp/out" 2>"$tmp/err") &
vcs_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  kill -0 "$vcs_pid" 2>/dev/null || fail "vcsplay ended at start-up"
  sleep 0.1
done
[ -n "$win" ] || fail "no window"

# Pad buttons are the desktop's keys (press): A Home, X Page Down, SELECT left Ctrl.
game="640x420+80+30"
brightest() { convert "$tmp/$1.png" -crop "$game" +repage -format '%[fx:maxima]' info:; }
# Pixels that differ between two shots in the game area.
differ() {
  convert "$tmp/$1.png" -crop "$game" +repage "$tmp/crop-a.png"
  convert "$tmp/$2.png" -crop "$game" +repage "$tmp/crop-b.png"
  local n
  n=$(compare -metric AE ${fuzz:+-fuzz "$fuzz"} "$tmp/crop-a.png" "$tmp/crop-b.png" null: 2>&1 | cut -d' ' -f1)
  printf '%.0f\n' "$n" 2>/dev/null || echo 999999
}
# Fewest differing pixels between shot $1 and any of the shots "$2"1..4.
closest() {
  local best=999999 n i
  for i in 1 2 3 4; do
    n=$(differ "$1" "$2$i")
    [ "$n" -lt "$best" ] && best=$n
  done
  echo "$best"
}
fuzz=""
samples() { for i in 1 2 3 4; do sleep 0.25; shot "$1$i"; done; }

# Splash, then the main menu with "Load Rom" current: X opens the browser on roms/
# ("..", boing26.bin, flappy.zip, testcard.bin); testcard.bin is three lines down.
sleep 2.5
press Next Down Down Down Next
sleep 2
kill -0 "$vcs_pid" 2>/dev/null || fail "vcsplay ended"
shot card
[ "$(brightest card)" != 0 ] || fail "no picture after loading testcard.bin"
ls "$home"/unzip.* >/dev/null 2>&1 && fail "temporary file left in the home directory"

# SELECT opens the menu on "Load Rom"; three up is "Save Slot"; X saves slot 0.
press Control_L
sleep 0.5
press Up Up Up Next
sleep 1.5
[ -f "$home/save/sav_testcard_0.sta" ] || fail "no save/sav_testcard_0.sta: $(ls "$home/save")"
[ -f "$home/save/sav_testcard_0.png" ] || fail "no save/sav_testcard_0.png"
[ "$(identify -format '%w %h' "$home/save/sav_testcard_0.png")" = "280 200" ] || fail "thumbnail size"
press Home
sleep 0.8
samples saved

# Change the game's state: console RESET (Y, Page Up) pressed and released turns the
# test card from its colour bars to its grey steps.
xdotool keydown Prior; sleep 0.3; xdotool keyup Prior; sleep 0.3
samples moved
moved=0
for i in 1 2 3 4; do n=$(closest "moved$i" saved); [ "$n" -gt "$moved" ] && moved=$n; done
[ "$moved" -gt 200 ] || fail "RESET did not turn the page ($moved pixels)"

# Menu on "Save Slot", up to "Load Slot", X: "File loaded !" and back to the game.
press Control_L
sleep 0.5
press Up Next
sleep 2
samples loaded
back=0
for i in 1 2 3 4; do n=$(closest "loaded$i" saved); [ "$n" -gt "$back" ] && back=$n; done
echo "pixels: moved away $moved, after loading the slot $back"
[ "$back" -lt 50 ] || fail "the saved picture is not back after loading the slot ($back pixels differ)"

# The screenshot hotkey (LTRIGGER + B here) writes scr/screenshot_0.png ten frames later.
xdotool keydown Shift_R; sleep 0.2; xdotool key End; sleep 0.2; xdotool keyup Shift_R
sleep 1
[ -f "$home/scr/screenshot_0.png" ] || fail "no scr/screenshot_0.png: $(ls "$home/scr")"
[ "$(identify -format '%w %h' "$home/scr/screenshot_0.png")" = "800 480" ] || fail "screenshot size"
shot now
convert "$home/scr/screenshot_0.png" "$tmp/file.png"
# The file holds 5-6-5 colours widened to 8 bits; the display may widen them otherwise.
n=$(fuzz=4% differ file now)
[ "$n" -lt 2000 ] || fail "the screenshot does not show the game ($n pixels differ)"

# The settings menu turns the frame-rate counter on (turn_fps_on); it then stands in the
# top-left corner, outside the picture.
[ "$(corner now)" = 0 ] || fail "something in the top-left corner before the frame rate is on"
turn_fps_on
shot fps
[ "$(corner fps)" != 0 ] || fail "no frame-rate counter after turning it on in the settings menu"
n=$(differ fps now)
echo "settings: frame rate shown; the game picture differs from before in $n pixels"

# The zipped game: menu on "Load Slot", four down is "Load Rom"; the browser opens in
# roms/ on testcard.bin, one up is flappy.zip.
press Control_L
sleep 0.5
press Down Down Down Down Next Up Next
sleep 2
kill -0 "$vcs_pid" 2>/dev/null || fail "vcsplay ended"
shot flappy
[ "$(brightest flappy)" != 0 ] || fail "no picture after loading flappy.zip"
n=$(differ flappy now)
[ "$n" -gt 1000 ] || fail "the picture did not change to the zipped game ($n pixels)"
ls "$home"/unzip.* >/dev/null 2>&1 && fail "temporary file left after the zipped game"
# Its name comes from the member: a slot saved now is Flappy's.
press Control_L
sleep 0.5
press Up Up Up Next
sleep 1.5
[ -f "$home/save/sav_Flappy_0.sta" ] || fail "no save/sav_Flappy_0.sta: $(ls "$home/save")"

# A comment for Flappy: from "Save Slot" four down is "New comment"; X opens the editor
# on txt/Flappy.txt, the typed keys are the text, SELECT saves it and returns to the menu.
press Down Down Down Down Next
sleep 1
xdotool type --delay 60 "fast bird"
sleep 0.5
press Control_L
comment() { printf 'fast bird\n' | cmp -s - "$home/txt/Flappy.txt"; }
for _ in $(seq 50); do comment && break; sleep 0.1; done
comment || fail "comment file: $(od -c "$home/txt/Flappy.txt" 2>&1 | head -3)"
sleep 0.5
# One up is "Load Rom": the browser opens on flappy.zip, its preview line (yellow, at the
# bottom) shows the comment; A goes back to the menu.
press Up Next
yellow=0
for _ in $(seq 10); do
  sleep 0.5
  shot preview
  yellow=$(convert "$tmp/preview.png" -crop 800x20+0+460 +repage -fuzz 10% -fill black +opaque '#ffff00' \
    -fill white -opaque '#ffff00' -format '%[fx:round(mean*w*h)]' info:)
  [ "$yellow" -gt 40 ] && break
done
echo "comment preview: $yellow yellow pixels"
[ "$yellow" -gt 40 ] || fail "no comment line in the browser's preview ($yellow yellow pixels)"
press Home
sleep 0.5

# Exit: from "Load Rom" seven up wraps to "Exit"; X asks, X confirms; status 0.
press Up Up Up Up Up Up Up Next
sleep 0.5
press Next
for _ in $(seq 50); do kill -0 "$vcs_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vcs_pid" 2>/dev/null && fail "still running after the menu's exit"
wait "$vcs_pid"
status=$?
vcs_pid=""
[ "$status" = 0 ] || fail "exit status $status"
grep -qx "rom_directory=$home/roms/" "$home/global.cfg" || fail "global.cfg: $(cat "$home/global.cfg")"
echo "ok   e2e menu, slots, screenshot and browser on $display"
