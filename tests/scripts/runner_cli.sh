#!/bin/bash
# vcsplay-run's command line: report lines, ZIP input, PNG output, scripted events,
# and one clear error line with a non-zero status for every kind of bad input.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"

ROM="$DATA/homebrew/flappy/flappy.bin"
VIDEO="$BUILD/roms/tia_testcard.bin"

# Report lines, in order.
out=$("$RUN" --frames 10 "$ROM") || fail "plain run exited $?"
md5=$(md5sum < "$ROM" | cut -d' ' -f1)
echo "$out" | sed -n 1p | grep -qx "type: 4K" || fail "type line: $out"
echo "$out" | sed -n 2p | grep -qx "controllers: JOYSTICK JOYSTICK" || fail "controllers line: $out"
echo "$out" | sed -n 3p | grep -qx "format: NTSC" || fail "format line: $out"
echo "$out" | sed -n 4p | grep -qx "md5: $md5" || fail "md5 line: $out"
echo "$out" | sed -n 5p | grep -qx "frames: 10" || fail "frames line: $out"
echo "$out" | sed -n 6p | grep -Eqx "frame-md5: [0-9a-f]{32}" || fail "frame-md5 line: $out"
[ "$(echo "$out" | wc -l)" = 6 ] || fail "expected 6 lines: $out"

# Reproducible, and the default is 60 frames.
a=$("$RUN" "$ROM" | grep frame-md5)
b=$("$RUN" --frames 60 --seed 0x2600 "$ROM" | grep frame-md5)
[ "$a" = "$b" ] || fail "two runs differ: $a / $b"
"$RUN" "$ROM" | grep -qx "frames: 60" || fail "default frame count"
for cpu in high low; do
  c=$("$RUN" --cpu $cpu "$ROM" | grep frame-md5)
  [ "$c" = "$a" ] || fail "--cpu $cpu gives another picture: $c / $a"
done

# The seed fixes the power-on RAM: a program that never writes RAM (NOPs) saves the
# same state for the same seed and another one for another seed.
python3 -c "import sys; sys.stdout.buffer.write(b'\xea' * 4092 + b'\x00\xf0\x00\xf0')" > "$TMP/nops.bin"
"$RUN" --frames 1 --seed 1 --save-state "$TMP/s1.sta" "$TMP/nops.bin" > /dev/null || fail "seed 1 run"
"$RUN" --frames 1 --seed 1 --save-state "$TMP/s1b.sta" "$TMP/nops.bin" > /dev/null || fail "seed 1 rerun"
"$RUN" --frames 1 --seed 2 --save-state "$TMP/s2.sta" "$TMP/nops.bin" > /dev/null || fail "seed 2 run"
cmp -s "$TMP/s1.sta" "$TMP/s1b.sta" || fail "the same seed gave two machines"
cmp -s "$TMP/s1.sta" "$TMP/s2.sta" && fail "two seeds gave the same RAM"

# A ZIP archive with a text file first gives the same game and picture.
( cd "$TMP" && echo "notes" > readme.txt && cp "$ROM" GAME.A26 && zip -q game.zip readme.txt GAME.A26 )
z=$("$RUN" "$TMP/game.zip") || fail "zip run exited $?"
[ "$(echo "$z" | grep md5: | head -1)" = "md5: $md5" ] || fail "zip md5: $z"
[ "$(echo "$z" | grep frame-md5)" = "$a" ] || fail "zip picture differs"

# PNG: RGB, two pixels per TIA pixel.
"$RUN" --frames 5 --png "$TMP/shot.png" "$ROM" > /dev/null || fail "png run"
python3 - "$TMP/shot.png" <<'PY' || fail "png header"
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
w, h, depth, colour = struct.unpack('>IIBB', d[16:26])
assert (w, depth, colour) == (320, 8, 2), (w, h, depth, colour)
assert 190 <= h <= 300, h
PY

# --help names every type the factory builds.
help=$("$RUN" --help)
for t in 2K 4K F8SC E0 3E+ CDFJ X07 WD 0840 4KSC 4IN1 32IN1; do
  echo "$help" | grep "^types" | tr ' ' '\n' | grep -qx -- "$t" || fail "--help lacks type $t: $help"
done

# --bench adds an fps line.
"$RUN" --frames 30 --bench "$ROM" | grep -Eqx "fps: [0-9]+" || fail "bench line"

# Events reach the console at their frame: pressing and releasing RESET turns the
# test card's first page into the next page.
p0=$("$RUN" --frames 40 "$VIDEO" | grep frame-md5)
p1=$("$RUN" --frames 40 --event 10:10:1 --event 15:10:0 "$VIDEO" | grep frame-md5)
late=$("$RUN" --frames 40 --event 100:10:1 "$VIDEO" | grep frame-md5)
[ "$p0" != "$p1" ] || fail "RESET event changed nothing"
[ "$p0" = "$late" ] || fail "an event after the last frame changed the picture"

# Errors: one line on stderr, non-zero status, nothing on stdout.
expect_error() {
  local what="$1"; shift
  "$RUN" "$@" > "$TMP/out" 2> "$TMP/err"
  local rc=$?
  [ $rc -ne 0 ] || fail "$what: exit status 0"
  [ ! -s "$TMP/out" ] || fail "$what: printed $(cat "$TMP/out")"
  [ -s "$TMP/err" ] || fail "$what: no error message"
  grep -q "ERROR" "$TMP/err" || fail "$what: $(cat "$TMP/err")"
}
expect_error "missing ROM" "$TMP/none.bin"
expect_error "no ROM"
expect_error "unknown option" --fast "$ROM"
expect_error "bad frames" --frames -3 "$ROM"
expect_error "bad cpu" --cpu medium "$ROM"
expect_error "bad event" --event 1:117:1 "$ROM"
expect_error "setting without a value" --set palette "$ROM"
expect_error "unknown setting" --set Display.Fromat=PAL "$ROM"
( cd "$TMP" && : > GAME.BIN && zip -q empty.zip readme.txt GAME.BIN )
expect_error "empty zip member" "$TMP/empty.zip"
# An archive the reader cannot open is damaged, not a 2K image: empty, cut, or with
# no members (the end record alone).
: > "$TMP/nothing.zip"
expect_error "empty zip file" "$TMP/nothing.zip"
head -c 100 "$TMP/game.zip" > "$TMP/cut.zip"
expect_error "cut zip" "$TMP/cut.zip"
grep -q "damaged archive" "$TMP/err" || fail "cut zip: $(cat "$TMP/err")"
printf 'PK\005\006' > "$TMP/members.dat"
head -c 18 /dev/zero >> "$TMP/members.dat"
expect_error "zip without members" "$TMP/members.dat"
# Empty file names: no silent skipping of an output or input.
for opt in --save-state --load-state --png --frames-png; do
  expect_error "empty $opt" $opt "" "$ROM"
  grep -q "needs a file name" "$TMP/err" || fail "empty $opt: $(cat "$TMP/err")"
done
"$RUN" --frames 3 --save-state "$TMP/video.sta" "$VIDEO" > /dev/null || fail "save"
expect_error "state of another game" --load-state "$TMP/video.sta" "$ROM"
expect_error "missing state" --load-state "$TMP/none.sta" "$ROM"
head -c 100 "$TMP/video.sta" > "$TMP/cut.sta"
expect_error "truncated state" --load-state "$TMP/cut.sta" "$VIDEO"

# --pro: the player's records choose the scheme and the controllers (and win over what
# detection would say); a damaged file is reported and its good records still count; a
# file that cannot be read is an error.
E0="$BUILD/roms/cart_e0.bin"
e0md5=$(md5sum < "$E0" | cut -d' ' -f1)
printf '"Cartridge.MD5" "%s"\n"Cartridge.Type" "F8"\n""\n\n"Cartridge.MD5" "%s"\n"Controller.Left" "Paddles"\n"Controller.Right" "Keyboard"\n""\nbroken\n' \
  "$e0md5" "$md5" > "$TMP/user.pro"
"$RUN" --frames 1 "$E0" | grep -qx "type: E0" || fail "cart_e0 without records"
"$RUN" --frames 1 --pro "$TMP/user.pro" "$E0" 2> "$TMP/pro.err" | grep -qx "type: F8" || fail "--pro type"
grep -q "^WARNING: .*user.pro: line 9: 'broken'" "$TMP/pro.err" || fail "--pro damage not reported: $(cat "$TMP/pro.err")"
"$RUN" --frames 1 --pro "$TMP/user.pro" "$ROM" 2> /dev/null | grep -qx "controllers: PADDLES KEYBOARD" ||
  fail "--pro controllers"
expect_error "missing records file" --pro "$TMP/none.pro" "$ROM"

[ $fails -eq 0 ] && echo "runner_cli: all passed"
exit $fails
