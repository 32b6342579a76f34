#!/bin/bash
# vcsplay-run --trace: a frame of a small kernel against its trace worked out by hand; the
# bank column across a bank switch; tracing changes no frame and no saved state; option
# errors.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"

# trace_beam's second frame. It starts after the STA VSYNC that ended the first, on the
# line of that write (line 0 of the new frame), at cycle 233 since power-on: 13 cycles of
# set-up, LDA/STA VSYNC to 18, three WSYNC to 228 (76 cycles a line), LDA #0 and STA
# VSYNC to 233 = colour clock 3 * 233 - 3 * 228 = 15.
# - STA WSYNC (3 cycles) from clock 15: the next instruction starts the next line at
#   clock 0, cycle 228 + 76 = 304.
# - NOP 2 cycles (clock 6), STA RESP0 3 (clock 15), then WSYNC to line 2 at cycle 380;
#   HMOVE takes its 3 cycles like any store (clock 9), LDX #2 2 (clock 15).
# - The loop: STA WSYNC, DEX, BNE taken back (3 cycles, same page: clock 15), then
#   falling through (2 cycles) to the JMP (3), and the next frame's VSYNC sequence from
#   clock 21 of line 4; three WSYNC to line 7, whose STA VSYNC ends the frame at cycle 765.
cat > "$TMP/want" <<'T'
# frame line clk bank pc    bytes     instruction        a  x  y  s  p  flags    cycles
      1    0  15    - F017  85 02     STA WSYNC          00 FF 00 FF 26 nv-bdIZc 233
      1    1   0    - F019  EA        NOP                00 FF 00 FF 26 nv-bdIZc 304
      1    1   6    - F01A  85 10     STA RESP0          00 FF 00 FF 26 nv-bdIZc 306
      1    1  15    - F01C  85 02     STA WSYNC          00 FF 00 FF 26 nv-bdIZc 309
      1    2   0    - F01E  85 2A     STA HMOVE          00 FF 00 FF 26 nv-bdIZc 380
      1    2   9    - F020  A2 02     LDX #$02           00 FF 00 FF 26 nv-bdIZc 383
      1    2  15    - F022  85 02     STA WSYNC          00 02 00 FF 24 nv-bdIzc 385
      1    3   0    - F024  CA        DEX                00 02 00 FF 24 nv-bdIzc 456
      1    3   6    - F025  D0 FB     BNE $F022          00 01 00 FF 24 nv-bdIzc 458
      1    3  15    - F022  85 02     STA WSYNC          00 01 00 FF 24 nv-bdIzc 461
      1    4   0    - F024  CA        DEX                00 01 00 FF 24 nv-bdIzc 532
      1    4   6    - F025  D0 FB     BNE $F022          00 00 00 FF 26 nv-bdIZc 534
      1    4  12    - F027  4C 09 F0  JMP $F009          00 00 00 FF 26 nv-bdIZc 536
      1    4  21    - F009  A9 02     LDA #$02           00 00 00 FF 26 nv-bdIZc 539
      1    4  27    - F00B  85 00     STA VSYNC          02 00 00 FF 24 nv-bdIzc 541
      1    4  36    - F00D  85 02     STA WSYNC          02 00 00 FF 24 nv-bdIzc 544
      1    5   0    - F00F  85 02     STA WSYNC          02 00 00 FF 24 nv-bdIzc 608
      1    6   0    - F011  85 02     STA WSYNC          02 00 00 FF 24 nv-bdIzc 684
      1    7   0    - F013  A9 00     LDA #$00           02 00 00 FF 24 nv-bdIzc 760
      1    7   6    - F015  85 00     STA VSYNC          00 00 00 FF 26 nv-bdIZc 762
T
if "$RUN" --frames 3 --trace "$TMP/trace" --trace-from 1 --trace-frames 1 "$BUILD/roms/trace_beam.bin" > /dev/null; then
  diff "$TMP/want" "$TMP/trace" > "$TMP/diff" || fail "trace_beam frame 1 differs from the hand-worked trace: $(cat "$TMP/diff")"
else
  fail "trace_beam: the traced run failed"
fi

# With the program's symbols (dasm's .sym or listing) the operands are its labels.
for symbols in "$BUILD/roms/trace_beam.sym" "$BUILD/roms/trace_beam.lst"; do
  sed 's/BNE \$F022 /BNE Wait  /; s/JMP \$F009 /JMP Frame /' "$TMP/want" > "$TMP/want-labels"
  grep -q "JMP Frame" "$TMP/want-labels" || fail "the hand-worked trace has no JMP to label"
  "$RUN" --frames 3 --trace "$TMP/trace" --trace-from 1 --trace-frames 1 --trace-symbols "$symbols" \
    "$BUILD/roms/trace_beam.bin" > /dev/null || fail "trace_beam with $(basename "$symbols"): the run failed"
  diff "$TMP/want-labels" "$TMP/trace" > "$TMP/diff" ||
    fail "trace_beam with $(basename "$symbols") differs: $(cat "$TMP/diff")"
done

# The F8 test cartridge starts in bank 1 and switches to 0 and back: the bank column
# follows it at the same addresses.
"$RUN" --frames 1 --trace "$TMP/f8" "$BUILD/roms/cartf8_ramfill.bin" > /dev/null || fail "cartf8_ramfill: the traced run failed"
banks=$(awk '!/^#/ { print $4 }' "$TMP/f8" | uniq | tr '\n' ' ')
[ "$banks" = "1 0 1 " ] || fail "cartf8_ramfill: banks in the trace are '$banks', want '1 0 1 '"

# A traced run is the same run: the last frame and the saved state equal those of the
# untraced run, on both interpreters, for frames traced in the middle of the run.
# tv_pal528 makes frames longer than the line limit: each emulateFrame runs the cut
# frame's rest to its VSYNC and then the next frame, the stepping path too.
for rom in "$BUILD/roms/tia_testcard.bin" "$BUILD/roms/tv_pal528.bin" "$DATA/homebrew/flappy/flappy.bin" \
           "$DATA/homebrew/batari/zombie_chase_8k.bas.bin"; do
  [ -f "$rom" ] || { echo "skip: $rom missing"; continue; }
  for cpu in high low; do
    plain=$("$RUN" --cpu $cpu --frames 12 --event 3:15:1 --save-state "$TMP/plain.sta" "$rom" | grep frame-md5)
    traced=$("$RUN" --cpu $cpu --frames 12 --event 3:15:1 --save-state "$TMP/traced.sta" \
             --trace "$TMP/t" --trace-from 2 --trace-frames 5 "$rom" | grep frame-md5)
    [ "$plain" = "$traced" ] || fail "$(basename "$rom")/$cpu: traced run ends on $traced, untraced on $plain"
    cmp -s "$TMP/plain.sta" "$TMP/traced.sta" || fail "$(basename "$rom")/$cpu: the traced run saved another state"
    # Frames 2-6 only: the first line is of frame 2, the last of frame 6.
    first=$(sed -n 2p "$TMP/t" | awk '{ print $1 }'); last=$(tail -1 "$TMP/t" | awk '{ print $1 }')
    [ "$first $last" = "2 6" ] || fail "$(basename "$rom")/$cpu: traced frames $first..$last, want 2..6"
  done
done

# Cut frames (tv_pal528's 528 lines): the frame after a cut frame's rest starts inside
# a run and sets the bus's counter back to 0; the cycles column goes on exactly across
# it, on the stepping path (the STA VSYNC that ends the rest takes its 3 cycles) and on
# the fast path of untraced frames (frame 3's first line is the same whether frames 0-2
# were traced or not).
"$RUN" --frames 5 --trace "$TMP/all" "$BUILD/roms/tv_pal528.bin" > /dev/null || fail "tv_pal528: traced run"
"$RUN" --frames 5 --trace "$TMP/part" --trace-from 3 "$BUILD/roms/tv_pal528.bin" > /dev/null || fail "tv_pal528: partly traced run"
restarts=$(awk '!/^#/ { if (prev ~ /STA VSYNC +[0-9A-F]/ && $2 == 0 && pline > 0) print $NF - pc; prev = $0; pc = $NF; pline = $2 }' "$TMP/all")
[ -n "$restarts" ] && [ "$(echo "$restarts" | sort -u)" = 3 ] ||
  fail "tv_pal528: cycles across the frames started after a cut frame's rest: '$(echo $restarts)', want 3 each"
[ "$(awk '$1 == 3' "$TMP/all" | head -1)" = "$(awk '$1 == 3' "$TMP/part" | head -1)" ] ||
  fail "tv_pal528: frame 3 starts at another cycle after untraced frames: $(awk '$1 == 3' "$TMP/part" | head -1)"

# Errors: one line, no trace file left behind.
out=$("$RUN" --trace-from 3 "$BUILD/roms/trace_beam.bin" 2>&1) && fail "--trace-from alone was accepted"
echo "$out" | grep -q "ERROR: --trace-from, --trace-frames and --trace-symbols need --trace FILE" || fail "--trace-from alone: '$out'"
printf 'Wait = $F022\n' > "$TMP/junk.sym"
out=$("$RUN" --trace "$TMP/t" --trace-symbols "$TMP/junk.sym" "$BUILD/roms/trace_beam.bin" 2>&1) &&
  fail "a file of no symbols was accepted"
echo "$out" | grep -q "ERROR: --trace-symbols: .* is neither a dasm symbol file nor a listing" ||
  fail "--trace-symbols of no symbol file: '$out'"
out=$("$RUN" --trace "$TMP/nodir/t" "$BUILD/roms/trace_beam.bin" 2>&1) && fail "an unwritable trace was accepted"
echo "$out" | grep -q "ERROR: couldn't write the trace" || fail "unwritable trace: '$out'"
out=$("$RUN" --trace "$TMP/t" --trace-frames x "$BUILD/roms/trace_beam.bin" 2>&1) && fail "--trace-frames x was accepted"
echo "$out" | grep -q "ERROR: bad frame number for --trace-frames 'x'" || fail "--trace-frames x: '$out'"

[ $fails -eq 0 ] && echo "runner_trace: passed"
exit $fails
