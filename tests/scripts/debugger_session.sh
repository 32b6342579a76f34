#!/bin/bash
# vcsplay-debug driven by command files (-x) in batch mode: breakpoints by label and
# address, per bank and with conditions; watchpoints on reads and writes through every
# indexed mode; TIA write traps; undocumented and halting opcodes; stepping by
# instruction, line and frame and up to a cycle, line or frame; stepping across a bank
# switch; symbols from the dasm build; views, edits, states, rewind and errors.
set -u
BUILD="$1"
DEBUG="$BUILD/tools/debugger/vcsplay-debug"
ROMS="$BUILD/roms"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
[ -x "$DEBUG" ] || { echo "FAIL: $DEBUG not built"; exit 1; }

# session NAME ROM: runs the commands on standard input as a command file; the output in
# $TMP/NAME.out, the exit status in $TMP/NAME.status.
# STATE and SHOT in the commands stand for files in $TMP.
session() {
  sed "s|STATE|$TMP/$1.sta|; s|SHOT|$TMP/shot.png|" > "$TMP/$1.cmd"
  "$DEBUG" --batch -x "$TMP/$1.cmd" "$2" < /dev/null > "$TMP/$1.out" 2>&1
  echo $? > "$TMP/$1.status"
}
# has NAME LINE...: each LINE is a whole line of the output, in this order.
has() {
  local name="$1"; shift
  local from=1 line n
  for line in "$@"; do
    n=$(tail -n +$from "$TMP/$name.out" | grep -n -F -x -m1 -- "$line" | cut -d: -f1)
    if [ -z "$n" ]; then
      fail "$name: no line '$line' (after line $from) in:"; sed 's/^/    /' "$TMP/$name.out"; return
    fi
    from=$((from + n))
  done
}
status() { [ "$(cat "$TMP/$1.status")" = "$2" ] || fail "$1: exit status $(cat "$TMP/$1.status"), want $2"; }

# trace_beam (its .sym and .lst from the dasm build are loaded by themselves): the beam
# positions worked out by hand in runner_trace.sh. Frame starts at cycle 13 (clock 39);
# RESP0 lands at clock 15 of line 1 (P0 at column 3), HMOVE on line 2 moves it one
# column right (HMP0 = -1); the second pass through Wait has X = 1 (line 3); frame 3
# starts at cycle 1297 and its first instruction at or after cycle 1380 is the HMOVE at
# cycle 1444.
session beam "$ROMS/trace_beam.bin" <<'C'
break Frame
run
trap RESP0
run
tia
break Wait if x == 1
delete 1
run
scanline
tia
step 2
runto scanline 6
delete all
runto frame 3
runto cycle 1380
regs
frame
beam
source
C
status beam 0
has beam "symbols: 3 labelled addresses, 0 source lines" "symbols: 3 labelled addresses, 25 source lines" \
  "breakpoint 1 at \$F009 (Frame)" \
  "breakpoint 1 at Frame (\$F009)" "frame 0 line 0 clock 39" \
  "trap 2: write to RESP0 at \$F01A" "frame 1 line 1 clock 15" \
  "P0  x   3  GRP0 \$00 (delayed \$00)  NUSIZ0 \$00  REFP0 0  VDELP0 0  HMP0 -1  COLUP0 \$00" \
  "breakpoint 3 at \$F022 (Wait) if x == 1" \
  "breakpoint 3 at Wait (\$F022), x == 1" "frame 1 line 3 clock 15" \
  "frame 1 line 4 clock 0" "P0  x   4  GRP0 \$00 (delayed \$00)  NUSIZ0 \$00  REFP0 0  VDELP0 0  HMP0 -1  COLUP0 \$00" \
  "frame 1 line 4 clock 12" "> F027  4C 09 F0  JMP Frame         ; trace_beam.asm:32  jmp Frame" \
  "frame 1 line 6 clock 0" \
  "frame 3 line 0 clock 15" \
  "frame 3 line 2 clock 0" "PC=F01E A=00 X=00 Y=00 S=FF P=26 nv-bdIZc  cycles 1444" \
  "frame 4 line 0 clock 15" "frame 4 line 0 clock 15 (cycle 5 of the line, horizontal blank)" \
  "trace_beam.asm:23  sta WSYNC"

# debug_ops: watchpoints through (zp),Y, an INC's write, a read by an undocumented LAX;
# the undocumented and the halting opcode stop before they run; edits and a state. The
# cycles: 36 from Start to the end of STA (PTR),Y, then LDA 2, LDX 2, STA (zp,X) 6,
# INC 5 and LAX 3 (54 at the jam); the jam's fetch 1, JMP 3 and 36 again (94).
session ops "$ROMS/debug_ops.bin" <<'C'
watch $93
watch read $92
break illegal
run
run
run
run
regs
run
run
mem $92 2
save STATE
set a $42
set c 1
poke $90 $AB
mem $90 1
load STATE
mem $90 1
regs
C
status ops 0
has ops "watchpoint 1: writes of \$0093" "watchpoint 2: reads of \$0092" "break on undocumented opcodes: on" \
  "watchpoint 1: write \$0093 = \$22 (was \$61) by the instruction at \$F017" \
  "watchpoint 1: write \$0093 = \$23 (was \$22) by the instruction at \$F01F" \
  "undocumented opcode \$A7 (lax) at \$F021" \
  "watchpoint 2: read \$0092 -> \$11 by the instruction at \$F021" \
  "PC=F023 A=11 X=11 Y=03 S=FF P=24 nv-bdIzc  cycles 54" \
  "halting opcode \$02 at \$F023" \
  "watchpoint 1: write \$0093 = \$22 (was \$23) by the instruction at \$F017" \
  "0092  11 22" \
  "PC=F019 A=42 X=02 Y=03 S=FF P=24 nv-bdIzc  cycles 94" \
  "PC=F019 A=42 X=02 Y=03 S=FF P=25 nv-bdIzC  cycles 94" \
  "\$0090 = \$AB" "0090  AB" "loaded $TMP/ops.sta" "0090  33" \
  "PC=F019 A=22 X=02 Y=03 S=FF P=24 nv-bdIzc  cycles 94"

# cartf8_ramfill: breakpoints on one address in one bank; stepping over the read of
# $FFF8 lands in bank 0 at the next address, whose code (and source line, and labels)
# are bank 0's; the write of $FFF9 brings bank 1 back.
session bank "$ROMS/cartf8_ramfill.bin" <<'C'
break TO0 bank 0
break TO0 bank 1
run
bank
step
bank
disasm $FF10 4
break TO1 bank 0
run
step
break TO0 bank 2
watch $F2
run
mem $F0 3
C
status bank 1
has bank "breakpoint 2 at TO0 (\$FF10)" "frame 0 line 3 clock 108 bank 1" \
  "> FF10  AD F8 FF  LDA \$FFF8         ; cartf8_ramfill.asm:96  lda \$FFF8 ; switch by a read: the next opcode comes from bank 0" \
  "bank 1 of 2 (F8)" \
  "frame 0 line 3 clock 120 bank 0" \
  "> FF13  4C 00 F0  JMP phase0        ; cartf8_ramfill.asm:51  jmp phase0 ; ... and arrives here in bank 0" \
  "bank 0 of 2 (F8)" \
  "  FF10  EA        NOP" "  FF11  EA        NOP" "  FF12  EA        NOP" "> FF13  4C 00 F0  JMP phase0" \
  "breakpoint 3 at TO1 (\$FF20)" "frame 0 line 6 clock 192 bank 0" \
  "frame 0 line 6 clock 204 bank 1" \
  "> FF23  4C 18 F0  JMP phase2        ; cartf8_ramfill.asm:104  jmp phase2 ; ... and arrives here in bank 1" \
  "ERROR: the cartridge has no bank 2 (banks 0-1)" \
  "watchpoint 4: write \$00F2 = \$BF (was \$EB) by the instruction at \$F01B" \
  "00F0  B1 B0 BF"

# rewind: back to the start of a frame begun before, with its cycle count and frame
# number (trace_beam's frame 2 starts at cycle 765, frame 3 at 1297) and its memory (a
# byte poked after the frame began is as it was).
session rewind "$ROMS/trace_beam.bin" <<'C'
frame 3
poke $80 $55
rewind 2
regs
mem $80 1
runto cycle 800
frame
rewind
regs
rewind 9
C
status rewind 1
has rewind "\$0080 = \$55" "back at the start of frame 2" \
  "PC=F017 A=00 X=00 Y=00 S=FF P=26 nv-bdIZc  cycles 765" "frame 2 line 0 clock 15" "0080  A2" \
  "frame 2 line 1 clock 0" "frame 3 line 0 clock 15" "back at the start of frame 3" \
  "PC=F017 A=00 X=00 Y=00 S=FF P=26 nv-bdIZc  cycles 1297" \
  "ERROR: only 4 frame starts are recorded"

# A picture in the middle of a frame of the test card: the rows below the beam are an
# older frame (dimmed), the beam marked; then commands that fail, each with its reason,
# and the exit status says so.
session errors "$ROMS/tia_testcard.bin" <<'C'
frame 3
runto scanline 100
step 30
screen SHOT
screen /nonexistent/dir/x.png
break $F000 if a ==
break Nowhere
watch sideways $80
trap $40
poke $02 1
delete 99
step 0
scanline 2 3
runto frame 1
load /nonexistent.sta
foo
symbols /nonexistent.sym
C
status errors 1
has errors "frame 3 line 100 clock 0" \
  "wrote $TMP/shot.png (320 x 210), beam at line 100 clock 201" \
  "ERROR: couldn't write '/nonexistent/dir/x.png': No such file or directory" \
  "ERROR: bad condition 'a ==': the expression ends too early" \
  "ERROR: unknown name 'Nowhere'" \
  "ERROR: watch wants [read|write|rw] and one address" \
  "ERROR: \$40 is not a TIA register (\$00-\$3F)" \
  "ERROR: nothing to write at \$0002 (a register, or ROM this scheme cannot patch)" \
  "ERROR: no breakpoint, watchpoint or trap 99" \
  "ERROR: step wants a count of 1 or more" \
  "ERROR: scanline takes one count, not 2 arguments" \
  "ERROR: frame 1 has begun already (now 3)" \
  "ERROR: couldn't load '/nonexistent.sta' (missing, of another game, or corrupt)" \
  "ERROR: unknown command 'foo' (help lists them)" \
  "ERROR: cannot read '/nonexistent.sym'"
YSTART=34
# The shot: a PNG of 320 x 210 (two columns a TIA pixel), with the red beam cross on row
# 100 less the picture's first line, and the rows below it darker than the frame above.
if command -v python3 > /dev/null; then
  "$BUILD/tools/runner/vcsplay-run" --frames 2 --png "$TMP/full.png" "$ROMS/tia_testcard.bin" > /dev/null
  # The picture's first line: the test card's frame starts its display there.
  python3 - "$TMP/shot.png" "$TMP/full.png" "$YSTART" > "$TMP/py.out" 2>&1 <<'P' || fail "screen: $(cat "$TMP/py.out")"
import struct, sys, zlib
def decode(path):
  data = open(path, 'rb').read()
  assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
  w, h = struct.unpack('>II', data[16:24])
  assert (w, h) == (320, 210), (w, h)
  idat, at = b'', 8
  while at < len(data):
    n, kind = struct.unpack('>I4s', data[at:at + 8]); at += 8
    if kind == b'IDAT': idat += data[at:at + n]
    at += n + 4
  raw, rows, prev, stride = zlib.decompress(idat), [], bytearray(w * 3), w * 3
  for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
      a = line[i - 3] if i >= 3 else 0; b = prev[i]; c = prev[i - 3] if i >= 3 else 0
      if f == 1: line[i] = (line[i] + a) & 255
      elif f == 2: line[i] = (line[i] + b) & 255
      elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
      elif f == 4:
        p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
  return rows
rows, w, h = decode(sys.argv[1]), 320, 210
red = [y for y in range(h) for x in range(w) if tuple(rows[y][x * 3:x * 3 + 3]) == (255, 0, 0)]
assert red, 'no beam mark'
mark = max(set(red), key=red.count)          # the cross's arm lies on the beam's row
assert mark == 100 - int(sys.argv[3]), ('beam row', mark)
# The test card does not move: above the beam the rows are the whole frame's (as the
# runner draws it), below they are the same at half brightness.
full = decode(sys.argv[2])
for y in range(h):
    if abs(y - mark) <= 3:
        continue
    want = full[y] if y < mark else bytearray(v >> 1 for v in full[y])
    assert rows[y] == want, ('row', y, 'above' if y < mark else 'below')
print('beam row', mark)
P
  echo "screen: $(cat "$TMP/py.out")"
else
  echo "skip: the picture check needs python3"
fi

[ $fails -eq 0 ] && echo "debugger_session: passed"
exit $fails
