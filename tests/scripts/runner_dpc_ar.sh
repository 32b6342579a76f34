#!/bin/bash
# The DPC and Supercharger test programs through vcsplay-run: detected types, the
# Supercharger's two loads (different pictures before and after load 1), the console's
# rule that a Supercharger runs M6502High even when "low" is asked for, and a state
# saved mid-run that resumes to the frame of an uninterrupted run, on both settings.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
ROMS="${VCS_ROM_DIR:-$BUILD/roms}"

DPC="$ROMS/dpc_fetchers.bin"
AR="$ROMS/ar_twoload_tape.bin"

field() { sed -n "s/^$1: //p"; }

# Types by auto-detection.
[ "$("$RUN" --frames 1 "$DPC" | field type)" = DPC ] || fail "dpc_fetchers is not detected as DPC"
[ "$("$RUN" --frames 1 "$AR" | field type)" = AR ] || fail "ar_twoload_tape is not detected as AR"

# Load 0's picture (frame 205) and load 1's (frame 500) differ; both settings end alike,
# and only "low" says it runs M6502High instead.
for cpu in high low; do
  out=$("$RUN" --cpu $cpu --frames 205 "$AR")
  load0=$(echo "$out" | field frame-md5)
  load1=$("$RUN" --cpu $cpu --frames 500 "$AR" | field frame-md5)
  [ -n "$load0" ] && [ "$load0" != "$load1" ] || fail "AR/$cpu: load 1 shows the same picture as load 0"
  eval "end_$cpu=$load1"
  if echo "$out" | grep -q "M6502High"; then said=yes; else said=no; fi
  [ $said = $([ $cpu = low ] && echo yes || echo no) ] || fail "AR/$cpu: CPU notice said=$said"
done
[ "$end_high" = "$end_low" ] || fail "AR ends on $end_high with --cpu high, $end_low with --cpu low"

# The packed tape's checksums are sound: the BIOS's loads warn about nothing.
"$RUN" --frames 500 "$AR" > /dev/null 2> "$TMP/err" || fail "AR run failed"
[ -s "$TMP/err" ] && fail "AR run wrote: $(cat "$TMP/err")"

# The packer: load numbers, a program of whole 4 KB loads only, RAM above $F800 only.
ARTAPE="$BUILD/tools/vcsplay-artape"
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
if "$ARTAPE" --loads 5,9 "$TMP/t.bin" "$ROMS/ar_twoload.bin"; then
  [ "$(stat -c %s "$TMP/t.bin")" = 16896 ] || fail "artape: two loads make $(stat -c %s "$TMP/t.bin") bytes"
  [ "$(byte "$TMP/t.bin" 8197)" = 5 ] && [ "$(byte "$TMP/t.bin" 16645)" = 9 ] || fail "artape: load numbers"
  [ "$(byte "$TMP/t.bin" 8194)" = 13 ] || fail "artape: default configuration is not \$0D"
else
  fail "artape refused a sound program"
fi
head -c 5000 "$ROMS/ar_twoload.bin" > "$TMP/odd.bin"
for args in "$TMP/x.bin $TMP/odd.bin" "--config 0x04 $TMP/x.bin $ROMS/ar_twoload.bin" \
            "--loads 1 $TMP/x.bin $ROMS/ar_twoload.bin" "$TMP/x.bin $TMP/missing.bin"; do
  if "$ARTAPE" $args 2> "$TMP/err" || [ -e "$TMP/x.bin" ] || ! grep -q "^ERROR: " "$TMP/err"; then
    fail "artape $args: not refused with a message"
  fi
done

# Save at frame S, run on to S + N; against a run restored at S for N frames.
resume() {
  local rom=$1 cpu=$2 save=$3 more=$4 name=$5
  "$RUN" --cpu $cpu --frames $save --save-state "$TMP/s.sta" "$rom" > /dev/null || { fail "$name/$cpu: save"; return; }
  local whole resumed
  whole=$("$RUN" --cpu $cpu --frames $((save + more)) "$rom" | field frame-md5)
  resumed=$("$RUN" --cpu $cpu --frames $more --load-state "$TMP/s.sta" "$rom" | field frame-md5)
  [ "$whole" = "$resumed" ] || fail "$name/$cpu: resumed at $save ends on $resumed, uninterrupted on $whole"
  echo "ok: $name/$cpu saved at $save, frame $((save + more)) $whole"
}
for cpu in high low; do
  resume "$DPC" $cpu 20 27 DPC      # PF0 shows the frame count
  # The BIOS's loading screen changes every 9 frames and starts when load 0 has
  # counted 30 frames in cartridge RAM: the end frames fall inside it.
  resume "$AR" $cpu 210 30 AR       # load 0 counting
  resume "$AR" $cpu 228 40 AR       # the BIOS loading load 1
done
[ $fails -eq 0 ] && echo "runner_dpc_ar: passed"
exit $fails
