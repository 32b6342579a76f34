#!/bin/bash
# The controller test programs (tools/roms/ctl_*.asm) through vcsplay-run, each driven
# by its events: the program shows what it reads as 16 bands of 12 lines (white = 1,
# band 0 at the top), so each case lists the bands that must be lit. The paddle
# program shows each paddle's charge time as the height of a dark top; the SaveKey
# program counts its runs in the SaveKey file.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
ROMS="$BUILD/roms"
command -v convert > /dev/null || { echo "FAIL: ImageMagick's convert is needed"; exit 1; }

# Lit bands of a picture, as "0 4 15" (the pixel in the middle of each band, x = 80).
bands() {
  python3 - "$1" <<'PY'
import subprocess, sys
path = sys.argv[1]
w, h = map(int, subprocess.check_output(['identify', '-format', '%w %h', path]).split())
raw = subprocess.check_output(['convert', path, '-depth', '8', 'rgb:-'])
first = 3   # the first line of the picture the programs draw on
lit = [str(b) for b in range(16) if raw[((first + 12 * b + 6) * w + w // 2) * 3] > 128]
print(' '.join(lit))
PY
}

# case NAME ROM "EXPECTED BANDS" RUNNER-ARGS...
case_() {
  local name="$1" rom="$2" want="$3"
  shift 3
  "$RUN" --frames 8 "$@" --png "$TMP/$name.png" "$ROMS/$rom.bin" > "$TMP/$name.out" 2> "$TMP/$name.err" \
    || { fail "$name: the run failed: $(cat "$TMP/$name.err")"; return; }
  local got
  got=$(bands "$TMP/$name.png")
  [ "$got" = "$want" ] || fail "$name: bands '$got', want '$want'"
}

# Keypad: keys ever pressed (1 2 3 4 5 6 7 8 9 * 0 # = bands 0-11), band 15 while one is down.
case_ keypad-none ctl_keypad "" --set lc=KEYBOARD
case_ keypad-typed ctl_keypad "4 9 11 15" --set lc=KEYBOARD \
  --event 1:K0_5:1 --event 2:K0_5:0 --event 3:K0_Star:1 --event 4:K0_Star:0 --event 5:K0_Pound:1
case_ keypad-row1 ctl_keypad "0 1 2" --set lc=KEYBOARD \
  --event 1:K0_1:1 --event 1:K0_2:1 --event 1:K0_3:1 --event 3:K0_1:0 --event 3:K0_2:0 --event 3:K0_3:0
# The right keypad's keys are not the left one's.
case_ keypad-other-port ctl_keypad "" --set lc=KEYBOARD --set rc=KEYBOARD --event 1:K1_5:1

# Joystick, booster grip and Genesis pad: bands 0-3 directions, 4 fire, 5 INPT0 high,
# 6 INPT1 high.
case_ joystick ctl_buttons "0 3 4" --event 1:J0_Up:1 --event 1:J0_Right:1 --event 1:J0_Fire:1
case_ booster ctl_buttons "2 4 5 6" --set lc=BOOSTER-GRIP \
  --event 1:J0_Left:1 --event 1:J0_Fire:1 --event 1:G0_Pin9:1 --event 1:G0_Pin5:1
case_ genesis-rest ctl_buttons "6" --set lc=GENESIS
case_ genesis-c ctl_buttons "1 4" --set lc=GENESIS --event 1:J0_Down:1 --event 1:J0_Fire:1 --event 1:S0_C:1
case_ genesis-right-jack ctl_buttons "6" --set lc=GENESIS --event 1:S1_C:1 --event 1:J1_Up:1

# Driving: bands 0-7 the steps counted, 8-9 the code, 10 fire.
case_ driving-steps ctl_driving "0 2 8" --set lc=DRIVING \
  --event 1:D0_Code:1 --event 2:D0_Code:3 --event 3:D0_Code:2 --event 4:D0_Code:0 --event 5:D0_Code:1
case_ driving-back ctl_driving "0 2 3 4 5 6 7 8 10" --set lc=DRIVING \
  --event 1:D0_Code:2 --event 2:D0_Code:3 --event 3:D0_Code:1 --event 3:D0_Fire:1
# TurnA held: a step every 20 reads of pin 1 (the program reads once a frame and once
# at power-on: 131 reads, 6 steps from code 3 along 3 2 0 1).
"$RUN" --frames 130 --set lc=DRIVING --event 0:D0_TurnA:1 --png "$TMP/turn.png" "$ROMS/ctl_driving.bin" > /dev/null \
  || fail "driving-turn: run failed"
got=$(bands "$TMP/turn.png")
[ "$got" = "1 2" ] || fail "driving-turn: bands '$got', want '1 2' (6 steps, code 0)"

# Trak-ball and mice: X in bands 0-7, Y in bands 8-15 (two's complement).
for kind in TRAKBALL ATARIMOUSE AMIGAMOUSE; do
  rom=ctl_trakball
  [ $kind = ATARIMOUSE ] && rom=ctl_mouse
  [ $kind = AMIGAMOUSE ] && rom=ctl_amigamouse
  case_ "$kind" $rom "0 2 8 10 11 12 13 14 15" --set lc=$kind --event 1:M0_X:5 --event 1:M0_Y:-3
  case_ "$kind-back" $rom "1 2 3 4 5 6 7" --set lc=$kind --event 1:M0_X:20 --event 3:M0_X:-2
done

# Paddles: the first white line of the background (paddle 0) and of the middle
# playfield (paddle 1) come R x 1.6e-8 x 1190000 / 76 lines after the picture starts.
paddle_rows() {
  python3 - "$1" <<'PY'
import subprocess, sys
path = sys.argv[1]
w, h = map(int, subprocess.check_output(['identify', '-format', '%w %h', path]).split())
raw = subprocess.check_output(['convert', path, '-depth', '8', 'rgb:-'])
def first(x, test):
    for y in range(h):
        o = (y * w + x) * 3
        if test(raw[o:o + 3]):
            return y
    return -1
# x = 10: background only (PF0 is clear); x = 2 * 60: PF2 of the left half.
print(first(10, lambda p: p[0] > 128), first(120, lambda p: p[2] > 128 and p[0] < 128))
PY
}
for r in 100000 300000 600000; do
  "$RUN" --frames 4 --set lc=PADDLES --event 0:P0_Resistance:$r --event 0:P1_Resistance:$((r / 2)) \
    --png "$TMP/p$r.png" "$ROMS/ctl_paddles.bin" > /dev/null || fail "paddles $r: run failed"
  read -r p0 p1 <<< "$(paddle_rows "$TMP/p$r.png")"
  want0=$(( 3 + r * 19 / 1000 / 76 )) want1=$(( 3 + r / 2 * 19 / 1000 / 76 ))
  [ $((p0 - want0)) -ge -1 ] && [ $((p0 - want0)) -le 1 ] || fail "paddle 0 at $r: first charged line $p0, want about $want0"
  [ $((p1 - want1)) -ge -1 ] && [ $((p1 - want1)) -le 1 ] || fail "paddle 1 at $((r / 2)): first charged line $p1, want about $want1"
done

# SaveKey and AtariVox: each run reads the byte at $3000, writes it plus one and reads
# it back (bands 0-7), band 8 every byte acknowledged, band 9 the value read back.
for kind in SAVEKEY ATARIVOX; do
  file="$TMP/$kind.dat"
  case_ "$kind-1" ctl_savekey "8 9" --set rc=$kind --savekey "$file"
  case_ "$kind-2" ctl_savekey "0 8 9" --set rc=$kind --savekey "$file"
  case_ "$kind-3" ctl_savekey "1 8 9" --set rc=$kind --savekey "$file"
  [ "$(stat -c %s "$file")" = 32768 ] || fail "$kind: the file is not 32768 bytes"
done
# No SaveKey: nothing acknowledged, the byte reads $FF and is not the one written.
case_ savekey-none ctl_savekey "0 1 2 3 4 5 6 7" --set rc=JOYSTICK
# A damaged file is reported and left as it is; the SaveKey starts empty.
printf 'short' > "$TMP/short.dat"
case_ savekey-damaged ctl_savekey "8 9" --set rc=SAVEKEY --savekey "$TMP/short.dat"
grep -q "WARNING: the SaveKey file .* holds 5 bytes, not 32768" "$TMP/savekey-damaged.err" \
  || fail "savekey-damaged: no warning: $(cat "$TMP/savekey-damaged.err")"
[ "$(cat "$TMP/short.dat")" = short ] || fail "savekey-damaged: the file was changed"

# Unknown event names are refused with the usage of --event.
"$RUN" --event 1:K0_Five:1 "$ROMS/ctl_keypad.bin" > /dev/null 2> "$TMP/bad.err" && fail "a bad event name was taken"
grep -q "ERROR: bad event '1:K0_Five:1'" "$TMP/bad.err" || fail "bad event: $(cat "$TMP/bad.err")"

[ $fails -eq 0 ] && echo "PASS" || exit 1
