#!/bin/bash
# vcsplay-run with hostile file-system surroundings: a symlink planted where the PNG
# writer once put its temporary file, a FIFO given as ROM or state file (refused at
# once, never waited on), and the mode of the files it writes under a strict umask.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"

python3 -c "import sys; sys.stdout.buffer.write(b'\xea' * 4092 + b'\x00\xf0\x00\xf0')" > "$TMP/nops.bin"
echo precious > "$TMP/victim"

# A symlink under the old fixed temporary name must not redirect the picture.
ln -s "$TMP/victim" "$TMP/shot.png.tmp"
"$RUN" --frames 2 --png "$TMP/shot.png" "$TMP/nops.bin" > /dev/null || fail "png run"
[ "$(cat "$TMP/victim")" = precious ] || fail "the PNG went through the planted symlink"
head -c 8 "$TMP/shot.png" | od -An -tx1 | grep -q "89 50 4e 47" || fail "no PNG written"

# The target itself a symlink: the link is replaced by the new file.
ln -s "$TMP/victim" "$TMP/link.png"
"$RUN" --frames 2 --png "$TMP/link.png" "$TMP/nops.bin" > /dev/null || fail "png over link"
[ "$(cat "$TMP/victim")" = precious ] || fail "the PNG was written through the target symlink"
[ -L "$TMP/link.png" ] && fail "the symlink was kept"

# Written files get 0666 less the umask, and nothing temporary is left.
(umask 077 && "$RUN" --frames 2 --png "$TMP/private.png" --save-state "$TMP/private.sta" \
   "$TMP/nops.bin" > /dev/null) || fail "private run"
for f in private.png private.sta; do
  [ "$(stat -c %a "$TMP/$f")" = 600 ] || fail "$f has mode $(stat -c %a "$TMP/$f")"
done
left=$(find "$TMP" -name '.#*' | head -n 3)
[ -z "$left" ] || fail "temporary files left: $left"

# A FIFO as ROM or state file: a clear error at once (the timeout only guards the test).
mkfifo "$TMP/fifo"
err=$(timeout 20 "$RUN" --frames 1 "$TMP/fifo" 2>&1 >/dev/null)
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "FIFO as ROM: status $rc"
echo "$err" | grep -q "is not a regular file" || fail "FIFO as ROM message: $err"
timeout 20 "$RUN" --frames 1 --load-state "$TMP/fifo" "$TMP/nops.bin" > /dev/null 2>&1
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "FIFO as state file: status $rc"

[ $fails -eq 0 ] && echo "runner safe files: ok"
exit $fails
