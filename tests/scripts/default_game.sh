#!/bin/bash
# The bundled game default.bin in the headless runner: a reproducible picture, and the
# joystick, the fire button and the RESET switch change it the way the game says.
# Event ids: 10 RESET, 14 joystick right, 15 fire.
set -u
BUILD="$1"
RUN="$BUILD/tools/runner/vcsplay-run"
ROM="$BUILD/roms/default.bin"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
[ -x "$RUN" ] || { echo "FAIL: $RUN not built"; exit 1; }
[ -f "$ROM" ] || { echo "FAIL: $ROM not built"; exit 1; }

size=$(stat -c %s "$ROM")
[ "$size" = 4096 ] || fail "default.bin is $size bytes, not 4096"

frame() { "$RUN" "$@" "$ROM" | grep '^frame-md5:' ; }

out=$("$RUN" --frames 300 "$ROM") || fail "run exited $?"
echo "$out" | grep -qx "type: 4K" || fail "type line: $out"
echo "$out" | grep -qx "frames: 300" || fail "frames line: $out"
plain=$(echo "$out" | grep '^frame-md5:')

# Stable: the same run gives the same picture, with either interpreter.
[ "$(frame --frames 300)" = "$plain" ] || fail "two runs differ"
[ "$(frame --frames 300 --cpu low)" = "$plain" ] || fail "the low interpreter draws another picture"

# Moving the cannon changes the picture.
moved=$(frame --frames 300 --event 100:14:1 --event 150:14:0)
[ "$moved" != "$plain" ] || fail "moving right changed nothing"

# A shot is in the air ten frames after fire is pressed.
still=$(frame --frames 110)
shot=$(frame --frames 110 --event 100:15:1 --event 101:15:0)
[ "$shot" != "$still" ] || fail "fire changed nothing"

# RESET starts a new game: moving before it makes no difference afterwards.
reset=$(frame --frames 300 --event 200:10:1 --event 201:10:0)
both=$(frame --frames 300 --event 100:14:1 --event 150:14:0 --event 200:10:1 --event 201:10:0)
[ "$both" = "$reset" ] || fail "RESET did not restart the game ($both / $reset)"
[ "$reset" != "$moved" ] || fail "RESET picture equals the moved one"

# The picture is a full-size PNG with more than the background in it.
"$RUN" --frames 300 --png "$TMP/game.png" "$ROM" > /dev/null || fail "png run"
python3 - "$(dirname "$0")/lib" "$TMP/game.png" <<'PY' || fail "png content"
import sys
sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, sys.argv[1])
from png_pixels import rows
w, h, picture = rows(sys.argv[2])
assert w == 320, w
colours = set(p for row in picture for p in row)
# sky, ground, digits, cannon, saucer (and black blanking)
assert len(colours) >= 5, len(colours)
PY

[ $fails = 0 ] && echo "default_game: all passed"
exit $((fails > 0))
