#!/bin/bash
# Save, run on, load, run on again with vcsplay-run: the last frame after the load equals
# the last frame of an uninterrupted run, for each real game (every scheme they use)
# on both interpreters. Games of schemes not built (or not supported) are reported and skipped.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"
checked=0

# Input during both halves, so the saved state carries a game in motion.
EVENTS=(--event 5:15:1 --event 9:15:0 --event 20:15:1 --event 23:15:0)
for rom in "$DATA"/homebrew/*/*.bin "$BUILD"/roms/tia_testcard.bin; do
  name=$(basename "$rom")
  for cpu in high low; do
    if ! first=$("$RUN" --cpu $cpu --frames 40 "${EVENTS[@]}" --save-state "$TMP/s.sta" "$rom" 2> "$TMP/err"); then
      if grep -qE "(Invalid|Unsupported) cartridge type" "$TMP/err"; then
        echo "skip: $name ($(head -1 "$TMP/err"))"
        continue 2
      fi
      fail "$name/$cpu: $(cat "$TMP/err")"
      continue
    fi
    # Frames 40..69 of one run, against a run restored at frame 40 for 30 frames.
    # Event frames count from the start of each run, so the second half's input is
    # shifted by 40 for the restored run.
    whole=$("$RUN" --cpu $cpu --frames 70 "${EVENTS[@]}" --event 50:15:1 --event 52:15:0 "$rom" | grep frame-md5)
    resumed=$("$RUN" --cpu $cpu --frames 30 --load-state "$TMP/s.sta" --event 10:15:1 --event 12:15:0 "$rom" | grep frame-md5)
    saved=$(echo "$first" | grep frame-md5)
    if [ "$whole" != "$resumed" ]; then
      fail "$name/$cpu: resumed run ends on $resumed, uninterrupted run on $whole"
    fi
    checked=$((checked + 1))
    echo "ok: $name/$cpu $(echo "$first" | grep type:) saved:${saved#frame-md5: } end:${whole#frame-md5: }"
  done
done
[ $checked -ge 20 ] || fail "only $checked runs checked"
[ $fails -eq 0 ] && echo "runner_state: $checked runs passed"
exit $fails
