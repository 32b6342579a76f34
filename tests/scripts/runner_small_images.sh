#!/bin/bash
# vcsplay-run on images shorter than a 2 KB ROM: an empty file is refused with its
# reason and status 1; anything from one byte to 2047 bytes runs as a 2K cartridge;
# a size no cartridge comes in is told.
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

# A size no cartridge is made in still runs as the detection says, with one warning that
# names the size and the scheme chosen; the sizes cartridges come in run without one.
while read -r size type warns; do
  # Bytes that repeat every 251: no half of the image is the other, no bank switch.
  python3 -c "import sys; sys.stdout.buffer.write(bytes(i % 251 for i in range($size)))" > "$TMP/odd.bin"
  "$RUN" --frames 3 "$TMP/odd.bin" > "$TMP/out" 2> "$TMP/err" || fail "$size bytes: status $?"
  grep -qx "type: $type" "$TMP/out" || fail "$size bytes: $(cat "$TMP/out")"
  if [ "$warns" = yes ]; then
    [ "$(cat "$TMP/err")" = "WARNING: a ROM image of $size bytes fits no cartridge's size; running it as $type" ] \
      || fail "$size bytes: warning: $(cat "$TMP/err")"
  else
    [ ! -s "$TMP/err" ] || fail "$size bytes: warned: $(cat "$TMP/err")"
  fi
done <<'CASES'
3 2K yes
2047 2K yes
1024 2K no
4096 4K no
7434 F6 yes
16384 F6 no
CASES

[ $fails -eq 0 ] && echo "runner_small_images: all passed"
exit $fails
