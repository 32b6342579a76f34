#!/bin/bash
# One batari Basic game, Zombie Chase, built for 4K and for the bank-switched F8, F6, F4,
# F6SC and F4SC cartridges, through vcsplay-run: the 4K title screen, and the banked
# builds drawing the same pictures as the 4K build.
#
# The banked builds as shipped crash on any console: the kernel, in the last bank, calls
# the game's vblank routine with a plain JSR to where that routine sits in the first
# bank, and the last bank holds $FF fill at that offset. Each banked copy here gets an
# RTS at that offset of its last bank, and the 4K copy an RTS at its vblank routine, so
# all builds run the same program. The routine does nothing on the title screen.
#
# The title screen shows only the score ("000000", yellow) until the fire button is
# pressed; then the zombie and the player appear.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}/homebrew/batari"


# Copies with the RTS; refuses (and the test fails) if the bytes are not the expected
# ones, so a changed test file is reported rather than patched blindly.
python3 - "$DATA" "$TMP" <<'PY' || { echo "FAIL: test files are not the expected builds"; exit 1; }
import sys
data, tmp = sys.argv[1], sys.argv[2]
# name, offset of the kernel's JSR in the last bank, operand high byte, routine offset
builds = [('zombie_chase_8k', 0x4AF, 0xDB, 0xB23), ('zombie_chase_16k', 0x4AF, 0x9B, 0xB23),
          ('zombie_chase_32k', 0x4AF, 0x1B, 0xB23), ('zombie_chase_16kSC', 0x5FA, 0x9C, 0xC23),
          ('zombie_chase_32kSC', 0x5FA, 0x1C, 0xC23)]
for name, jsr, high, routine in builds:
    rom = bytearray(open(f'{data}/{name}.bas.bin', 'rb').read())
    last = len(rom) - 4096
    assert rom[last + jsr:last + jsr + 3] == bytes([0x20, routine & 0xFF, high]), name
    assert rom[last + routine] == 0xFF, name          # fill where the JSR lands
    assert rom[routine:routine + 2] == b'\x24\xd8', name  # the routine, in the first bank
    rom[last + routine] = 0x60
    open(f'{tmp}/{name}.bin', 'wb').write(rom)
rom = bytearray(open(f'{data}/zombie_chase.bas.bin', 'rb').read())
assert rom[0x434:0x437] == b'\x20\x94\xfe' and rom[0xE94:0xE96] == b'\x24\xd8'
rom[0xE94] = 0x60
open(f'{tmp}/zombie_chase_4k.bin', 'wb').write(rom)
PY

# frame-md5 of a run; extra arguments go to the runner.
md5() { "$RUN" "$@" | sed -n 's/^frame-md5: //p'; }

# Pixels of a PNG that are not black, as "x y rrggbb" lines.
lit() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
i, idat = 8, b''
while i < len(d):
    n, t = struct.unpack('>I4s', d[i:i + 8])
    if t == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', d[i + 8:i + 18])
    if t == b'IDAT':
        idat += d[i + 8:i + 8 + n]
    i += 12 + n
assert depth == 8 and ctype in (2, 6)
bpp = 3 if ctype == 2 else 4
raw, stride, prev, p = zlib.decompress(idat), w * bpp, bytearray(w * bpp), 0
for y in range(h):
    f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
    p += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b, c = prev[x], prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    for x in range(w):
        px = line[x * bpp:x * bpp + 3]
        if any(px):
            print(x, y, px.hex())
    prev = line
PY
}

# The score band: rows 178 and below of the 210-row picture (the playfield ends above).
BAND=178

# 4K title screen: the score and nothing else, the same on both CPUs.
title=$(md5 --frames 300 --png "$TMP/title.png" "$DATA/zombie_chase.bas.bin")
[ "$(md5 --cpu low --frames 300 "$DATA/zombie_chase.bas.bin")" = "$title" ] \
  || fail "4K title: the two CPUs draw different pictures"
lit "$TMP/title.png" > "$TMP/title.txt"
[ -s "$TMP/title.txt" ] || fail "4K title: black picture"
[ "$(cut -d' ' -f3 "$TMP/title.txt" | sort -u | wc -l)" = 1 ] || fail "4K title: more than one colour"
awk -v band=$BAND '$2 < band { bad = 1 } END { exit bad }' "$TMP/title.txt" \
  || fail "4K title: something drawn above the score"
# Six digits: six runs of lit columns.
glyphs=$(cut -d' ' -f1 "$TMP/title.txt" | sort -nu | awk 'NR == 1 || $1 != prev + 1 { n++ } { prev = $1 } END { print n }')
[ "$glyphs" = 6 ] || fail "4K title: $glyphs glyphs in the score, want 6"
# The picture holds until fire is pressed, then the game starts.
[ "$(md5 --frames 120 "$DATA/zombie_chase.bas.bin")" = "$title" ] || fail "4K title: not steady"
md5 --frames 120 --event 50:15:1 --event 60:15:0 --png "$TMP/start.png" "$DATA/zombie_chase.bas.bin" > /dev/null
lit "$TMP/start.png" | awk -v band=$BAND '$2 < band { n++ } END { exit !(n > 0) }' \
  || fail "4K: no zombie or player after fire was pressed"

# Banked builds: the 4K title picture on both CPUs, with the expected scheme.
for build in 8k:F8 16k:F6 32k:F4; do
  name=${build%%:*} type=${build#*:}
  rom="$TMP/zombie_chase_$name.bin"
  "$RUN" --frames 1 "$rom" | grep -qx "type: $type" || fail "$name: not detected as $type"
  for cpu in high low; do
    got=$(md5 --cpu $cpu --frames 120 "$rom")
    [ "$got" = "$title" ] || fail "$name --cpu $cpu: title differs from the 4K build"
  done
done

# Playing: fire, then the joystick right, then up. The 8K and 32K builds power up in
# their last bank as the 4K build has its only one, so they run in step with it; the
# 16K build powers up in bank 0 and reaches its start code one bank switch later,
# which seeds the game's random numbers from another timer value.
PLAY=(--frames 600 --event 50:15:1 --event 60:15:0 --event 100:14:1 --event 300:14:0 --event 300:11:1)
for cpu in high low; do
  ref=$(md5 --cpu $cpu "${PLAY[@]}" --png "$TMP/play.png" "$TMP/zombie_chase_4k.bin")
  for name in 8k 32k; do
    got=$(md5 --cpu $cpu "${PLAY[@]}" "$TMP/zombie_chase_$name.bin")
    [ "$got" = "$ref" ] || fail "$name --cpu $cpu: differs from the 4K build while playing"
  done
done
lit "$TMP/play.png" | awk -v band=$BAND '$2 < band { n++ } END { exit !(n > 0) }' \
  || fail "4K: nothing drawn above the score while playing"

# Cartridge-RAM builds keep the playfield in the cartridge RAM (never cleared, so the
# title shows its power-on contents): F6SC and F4SC agree with each other, and their
# score matches the 4K build's.
sc=$(md5 --frames 300 --png "$TMP/sc.png" "$TMP/zombie_chase_16kSC.bin")
for cpu in high low; do
  [ "$(md5 --cpu $cpu --frames 300 "$TMP/zombie_chase_32kSC.bin")" = "$sc" ] \
    || fail "32kSC --cpu $cpu: title differs from the 16kSC build"
done
"$RUN" --frames 1 "$TMP/zombie_chase_16kSC.bin" | grep -qx "type: F6SC" || fail "16kSC: not F6SC"
"$RUN" --frames 1 "$TMP/zombie_chase_32kSC.bin" | grep -qx "type: F4SC" || fail "32kSC: not F4SC"
diff <(lit "$TMP/sc.png" | awk -v band=$BAND '$2 >= band') <(awk -v band=$BAND '$2 >= band' "$TMP/title.txt") \
  > /dev/null || fail "16kSC: score band differs from the 4K build"
# The 8K cartridge-RAM build is F8SC only through its game-table record.
"$RUN" --frames 1 "$DATA/zombie_chase_8kSC.bas.bin" | grep -qx "type: F8SC" \
  || fail "8kSC: the game table's F8SC record was not used"

# The 64 KB builds (EF, and EFSC with cartridge RAM) found by their "EFEF"/"EFSC"
# marker. The bank test enters one bank a second and shows its number as the score
# with a new background colour: 1 at frame 60, 10 at frame 600, 16 at frame 960 (the
# pictures were looked at); the RAM build shows no dark red "99" (its RAM test passes).
"$RUN" --frames 1 "$DATA/64kbb.bas.bin" | grep -qx "type: EF" || fail "64kbb: not EF"
"$RUN" --frames 1 "$DATA/64kSC.bas.bin" | grep -qx "type: EFSC" || fail "64kSC: not EFSC"
for cpu in high low; do
  for want in "64kbb 60 c3ccfd5e7a9795d042c656dd5805eb93" "64kbb 600 c98d211a723df56822e25673f0515728" \
              "64kbb 960 60d0e08fcafd59908d6f236c5ae02edd" "64kSC 60 83c3a5cfcf2b02d8f5f794881a7565b4" \
              "64kSC 600 18dc1650fcee1b3274e9d1bfe29d43b6" "64kSC 960 b8764952116d74adc83e3c27f43dd36e"; do
    set -- $want
    got=$(md5 --cpu $cpu --frames "$2" "$DATA/$1.bas.bin")
    [ "$got" = "$3" ] || fail "$1 --cpu $cpu frame $2: $got, want $3"
  done
done

# The DPC+ builds (ARM driver and custom code): found by the driver's marker; the
# playfield-read test draws its big "08" playfield and counts its score, the multisprite
# test its striped field, the column of digit sprites and its score (pictures looked
# at); both interpreters give the same frames.
for f in dpcpfread msdpc; do
  "$RUN" --frames 1 "$DATA/$f.bas.bin" | grep -qx "type: DPC+" || fail "$f: not DPC+"
done
for cpu in high low; do
  for want in "dpcpfread 120 5f49feee3c318b1605ea7713cc9fd955" "dpcpfread 600 e9ba1ed3e4eb33cacada386a94c242fe" \
              "msdpc 120 eee25a059e60147cfb693e0a2e2bf7b6" "msdpc 600 bc2211ab9f690e8f12e7d2dc82bbd093"; do
    set -- $want
    got=$(md5 --cpu $cpu --frames "$2" "$DATA/$1.bas.bin")
    [ "$got" = "$3" ] || fail "$1 --cpu $cpu frame $2: $got, want $3"
  done
done

[ $fails -eq 0 ] && echo "runner_batari: all passed"
exit $fails
