#!/bin/bash
# What vcsplay-run shows of a program's TV format and frames: the format found from the
# frames of programs no game table knows (the tv_pal, tv_ntsc and tia_novsync kernels),
# the line counts of every frame (--lines), settings and properties given on the command
# line (--set), every frame as a picture (--frames-png), and the refusal of a cartridge
# image of a scheme this emulator does not have.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
ROMS="$BUILD/roms"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"


field() { sed -n "s/^$1: //p"; }
# Width and height of a PNG.
size() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); print(*struct.unpack('>II', d[16:24]))" "$1"; }

# Format and line counts: the first frame starts at power-on, the others are whole.
while read -r rom sets format lines; do
  args=()
  [ "$sets" != - ] && args=(--set "$sets")
  out=$("$RUN" --frames 50 --lines "${args[@]}" "$ROMS/$rom.bin") || fail "$rom $sets: exit $?"
  [ "$(echo "$out" | field format)" = "$format" ] || fail "$rom $sets: format $(echo "$out" | field format), want $format"
  [ "$(echo "$out" | field lines)" = "$lines" ] || fail "$rom $sets: lines $(echo "$out" | field lines), want $lines"
done <<'CASES'
tv_pal - PAL 1x34 49x312
tv_ntsc - NTSC 1x34 49x280
tia_novsync - NTSC 50x350
tia_novsync Display.Format=PAL PAL 50x417
tv_pal358 - PAL 1x34 49x358
tv_pal400 - PAL 1x34 49x400
tv_pal528 - PAL 1x34 49x418
tv_ntsc Display.Format=PAL PAL 1x34 49x280
CASES
# A PAL program forced to NTSC keeps its whole frames (a set locks to them); a frame
# longer than the limit is cut, and what is left of it until its VSYNC is no frame of
# its own: the next frame starts there.
forced=$("$RUN" --frames 6 --lines --set Display.Format=NTSC "$ROMS/tv_pal.bin" | field lines)
[ "$forced" = "1x34 5x312" ] || fail "forced NTSC: lines $forced"
forced=$("$RUN" --frames 6 --lines --set Display.Format=NTSC "$ROMS/tv_pal400.bin" | field lines)
[ "$forced" = "1x34 5x351" ] || fail "400 lines forced NTSC: lines $forced"

# The PAL window is 250 lines; a property and a setting given together.
"$RUN" --frames 5 --png "$TMP/pal.png" "$ROMS/tv_pal.bin" > /dev/null || fail "pal png"
[ "$(size "$TMP/pal.png")" = "320 250" ] || fail "PAL picture is $(size "$TMP/pal.png")"
"$RUN" --frames 5 --set Display.Height=230 --set palette=z26 --png "$TMP/z26.png" "$ROMS/tv_pal.bin" > /dev/null \
  || fail "--set run"
[ "$(size "$TMP/z26.png")" = "320 230" ] || fail "Display.Height=230 gave $(size "$TMP/z26.png")"
"$RUN" --frames 5 --set Display.Height=230 --png "$TMP/std.png" "$ROMS/tv_pal.bin" > /dev/null
cmp -s "$TMP/z26.png" "$TMP/std.png" && fail "palette=z26 changed no colour"

# Every frame as a picture, the last one equal to --png's.
"$RUN" --frames 4 --frames-png "$TMP/frames" --png "$TMP/last.png" "$ROMS/tv_ntsc.bin" > /dev/null \
  || fail "--frames-png run"
[ "$(ls "$TMP/frames" | tr '\n' ' ')" = "frame-00000.png frame-00001.png frame-00002.png frame-00003.png " ] \
  || fail "frames written: $(ls "$TMP/frames")"
cmp -s "$TMP/frames/frame-00003.png" "$TMP/last.png" || fail "last frame differs from --png"
: > "$TMP/file"
"$RUN" --frames 1 --frames-png "$TMP/file" "$ROMS/tv_ntsc.bin" > /dev/null 2> "$TMP/err" && fail "--frames-png into a file succeeded"
grep -q ERROR "$TMP/err" || fail "--frames-png into a file: $(cat "$TMP/err")"

# An image of a scheme without a class here (BUS, named by the player) is refused, not
# run as the 32 KB scheme its size suggests.
python3 -c "
import sys
rom = bytearray(b'\xea' * 32768)
for k in range(3):
    rom[0x40 + 16 * k:0x44 + 16 * k] = b'CDF\x01'
sys.stdout.buffer.write(rom)" > "$TMP/cdf.bin"
"$RUN" --frames 1 --type BUS "$TMP/cdf.bin" > "$TMP/out" 2> "$TMP/err"
rc=$?
[ $rc = 1 ] || fail "BUS image: exit $rc, want 1"
[ ! -s "$TMP/out" ] || fail "BUS image: printed $(cat "$TMP/out")"
grep -qx "ERROR: Unsupported cartridge type BUS (its register map is not published)" "$TMP/err" || fail "BUS image: $(cat "$TMP/err")"

[ $fails -eq 0 ] && echo "runner_tv: all passed"
exit $fails
