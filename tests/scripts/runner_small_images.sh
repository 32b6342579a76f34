#!/bin/bash
# vcsplay-run on images shorter than a 2 KB ROM: an empty file is refused with its
# reason and status 1; anything from one byte to 2047 bytes runs as a 2K cartridge.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"

for size in 0 1 3 512 1024 2047; do
  # NOPs, so the processor runs through the mirrored image for the frames asked.
  head -c "$size" /dev/zero | tr '\0' '\352' > "$TMP/tiny$size.bin"
  "$RUN" --frames 5 "$TMP/tiny$size.bin" > "$TMP/out" 2> "$TMP/err"
  rc=$?
  if [ "$size" = 0 ]; then
    [ $rc = 1 ] || fail "empty file: status $rc"
    [ ! -s "$TMP/out" ] || fail "empty file: printed $(cat "$TMP/out")"
    grep -q "^ERROR: .*empty file" "$TMP/err" || fail "empty file: no reason: $(cat "$TMP/err")"
    [ "$(wc -l < "$TMP/err")" = 1 ] || fail "empty file: more than one line: $(cat "$TMP/err")"
  else
    [ $rc = 0 ] || fail "$size bytes: status $rc: $(cat "$TMP/err")"
    grep -qx "type: 2K" "$TMP/out" || fail "$size bytes: $(cat "$TMP/out")"
    grep -qx "frames: 5" "$TMP/out" || fail "$size bytes: $(cat "$TMP/out")"
  fi
done

[ $fails -eq 0 ] && echo "runner_small_images: all passed"
exit $fails
