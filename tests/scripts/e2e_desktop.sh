#!/usr/bin/env bash
# End to end on a 1920 x 1080 virtual display, as a desktop user starts it:
# `vcsplay ROM --scale 2` opens a 1600 x 960 window with the game picture at twice the
# size (every screen pixel a 2 x 2 block), Escape opens the main menu, Return chooses
# its item (the file browser), Escape goes back twice, F12 writes a screenshot, F11 goes
# full screen with the picture centred, and the window's close button leaves in well
# under a second; a window destroyed by another client ends the program in order. A ROM
# that cannot be loaded starts the bundled game behind the menu.
#   e2e_desktop.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
testdata=${VCS_TESTDATA_DIR:-$src/../shared/testdata}
for tool in Xvfb xdotool xwd convert compare identify xdpyinfo xwininfo python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
rom="$testdata/homebrew/flappy/flappy.bin"
[ -f "$rom" ] || { echo "FAIL: $rom missing"; exit 1; }

. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 1920x1080x24

home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" >/dev/null 2>&1 || fail "make-home"

# The window's close button as a window manager sends it: WM_DELETE_WINDOW.
cat >"$tmp/close.py" <<'PY'
import ctypes, ctypes.util, sys
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
ev = XEvent()
ev.xclient.type = 33                      # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, ev.xclient.window, 0, 0, ctypes.byref(ev))
x.XFlush(d)
x.XCloseDisplay(d)
PY

start() {
  (cd "$home" && exec "$prog" "$@" >"$tmp/out" 2>"$tmp/err") &
  vcs_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$vcs_pid" 2>/dev/null || fail "vcsplay ended at start-up"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
}
size() { xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# Pixels of shot $1 near the colour $2 (the display widens 5-6-5 colours its own way).
count() { convert "$tmp/$1.png" -fuzz 4% -fill black +opaque "$2" -fill white -opaque "$2" \
            -format '%[fx:round(mean*w*h)]' info:; }
differ() { compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1 | cut -d' ' -f1 | xargs printf '%.0f\n'; }
# Pixels that are not the pixel of their 2 x 2 block: 0 when the picture is doubled.
undoubled() {
  convert "$tmp/$1.png" -sample 50% -sample 200% "$tmp/$1-blocks.png"
  differ "$1" "$1-blocks"
}
close_window() {
  python3 "$tmp/close.py" "$win" || fail "close request"
  local t0 t1 gone=""
  t0=$(date +%s%N)
  for _ in $(seq 400); do
    xwininfo -id "$win" >/dev/null 2>&1 || { gone=1; break; }
    sleep 0.005
  done
  t1=$(date +%s%N)
  [ -n "$gone" ] || fail "the window stayed after the close request"
  closed_ms=$(( (t1 - t0) / 1000000 ))
  wait "$vcs_pid"
  status=$?
  vcs_pid=""
  [ "$status" = 0 ] || fail "exit status $status"
}

# ---- vcsplay ROM --scale 2: straight into play, twice the size ----
start "$rom" --scale 2
[ "$(size)" = "1600x960" ] || fail "window $(size), want 1600x960"
# The title names the game once it is loaded.
for _ in $(seq 40); do [ "$(xdotool getwindowname "$win")" = "vcsplay - flappy" ] && break; sleep 0.05; done
[ "$(xdotool getwindowname "$win")" = "vcsplay - flappy" ] || fail "title '$(xdotool getwindowname "$win")'"
sleep 1.5
shot game
[ "$(undoubled game)" = 0 ] || fail "the picture is not made of 2 x 2 blocks ($(undoubled game) pixels)"
# The 4 x 2 picture of 160 x 210 lies at x 80..719, y 30..449 of 800 x 480: doubled,
# x 160..1439 and y 60..899; the columns left and right of it stay black.
lit=$(convert "$tmp/game.png" -crop 1280x840+160+60 +repage -format '%[fx:maxima]' info:)
[ "$lit" != 0 ] || fail "no game picture in the doubled area"
side=$(convert "$tmp/game.png" -crop 160x960+0+0 +repage -format '%[fx:maxima]' info:)
[ "$side" = 0 ] || fail "something drawn left of the picture"
cyan="rgb(0,255,255)"
[ "$(count game "$cyan")" -lt 50 ] || fail "the menu is shown instead of the game"

# F12: a screenshot of the 800 x 480 picture, whatever the window's size.
xdotool key F12
sleep 0.5
[ -f "$home/scr/screenshot_0.png" ] || fail "F12 wrote no scr/screenshot_0.png: $(ls "$home/scr")"
[ "$(identify -format '%w %h' "$home/scr/screenshot_0.png")" = "800 480" ] || fail "screenshot size"

# Escape: the main menu ("Load Rom" current, in cyan), twice the size too.
xdotool key Escape
sleep 0.8
shot menu
[ "$(count menu "$cyan")" -gt 200 ] || fail "no menu after Escape ($(count menu "$cyan") cyan pixels)"
[ "$(undoubled menu)" = 0 ] || fail "the menu is not doubled"
# Return chooses "Load Rom": the file browser replaces the menu.
xdotool key Return
sleep 0.8
shot browser
[ "$(differ menu browser)" -gt 20000 ] || fail "Return did not open the browser"
# Escape leaves the browser (back in the menu), Escape again the menu (back in the game).
xdotool key Escape
sleep 0.8
shot menu2
[ "$(count menu2 "$cyan")" -gt 200 ] || fail "Escape did not go back to the menu"
xdotool key Escape
sleep 0.8
shot back
[ "$(count back "$cyan")" -lt 50 ] || fail "Escape did not go back to the game"
lit=$(convert "$tmp/back.png" -crop 1280x840+160+60 +repage -format '%[fx:maxima]' info:)
[ "$lit" != 0 ] || fail "no game picture after the menu"

# F11: full screen over the whole display, the picture doubled and centred
# (1600 x 960 at 160, 60); F11 again: the window.
xdotool key F11
sleep 1
win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
[ "$(size)" = "1920x1080" ] || fail "full screen is $(size)"
xwd -root -silent | convert xwd:- "$tmp/full.png"
border=$(convert "$tmp/full.png" -crop 160x1080+0+0 +repage -format '%[fx:maxima]' info:)
[ "$border" = 0 ] || fail "the full-screen picture is not centred"
lit=$(convert "$tmp/full.png" -crop 1280x840+320+120 +repage -format '%[fx:maxima]' info:)
[ "$lit" != 0 ] || fail "no picture in full screen"
xdotool key F11
sleep 1
win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
[ "$(size)" = "1600x960" ] || fail "back from full screen: $(size)"

close_window
echo "window closed ${closed_ms} ms after the request"
[ "$closed_ms" -lt 800 ] || fail "leaving took ${closed_ms} ms"
grep -q "ERROR" "$tmp/err" && fail "errors: $(cat "$tmp/err")"

# ---- a ROM that cannot be loaded: one line, the bundled game behind the main menu ----
start "$tmp/missing.bin"
sleep 1.5
shot fallback
[ "$(size)" = "800x480" ] || fail "window $(size) without --scale"
[ "$(count fallback "$cyan")" -gt 100 ] || fail "no main menu after a ROM that cannot be loaded"
grep -qxF "ERROR: Couldn't load $tmp/missing.bin (No such file or directory); playing the bundled game instead" \
  "$tmp/err" || fail "the failure line"
close_window

# ---- the window destroyed by another client (xdotool windowclose): an orderly end ----
rm -f "$home/global.cfg"
start "$rom"
sleep 1
xdotool windowclose "$win" || fail "windowclose"
for _ in $(seq 100); do kill -0 "$vcs_pid" 2>/dev/null || break; sleep 0.05; done
wait "$vcs_pid"
status=$?
vcs_pid=""
[ "$status" = 0 ] || fail "exit status $status after the window was destroyed"
grep -q "X Error" "$tmp/err" && fail "an X error ended the program: $(cat "$tmp/err")"
[ -f "$home/global.cfg" ] || fail "no global.cfg written after the window was destroyed"
echo "ok   e2e desktop: scale 2, Escape/Return, F12, F11, close in ${closed_ms} ms, fallback, destroyed window, on $display"
