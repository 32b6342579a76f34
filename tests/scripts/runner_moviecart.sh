#!/bin/bash
# vcsplay-run on the Moviecart movies of tools/make_mvc.py (built into roms/*.mvc): the
# type line, the frames' hashes on both interpreters, the pictures of two fields in a
# row (each draws its 5 cells of the checkerboard; together all 10), a movie in a ZIP
# archive, a run resumed from a state, a movie cut short and one too short to play.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
SRC="$2"
M="$BUILD/roms/movie_ntsc.mvc"
LONG="$BUILD/roms/movie_long.mvc"

out=$("$RUN" --frames 2 "$M" 2>&1) || fail "movie_ntsc: exited: $out"
echo "$out" | grep -qx "type: MVC" || fail "movie_ntsc: not played as MVC: $out"
"$RUN" --help | grep -q " MVC" || fail "--help does not list MVC"

# Frames 6 and 7 show fields 4 and 5, frame 20 the last frame (the movie has 12 fields).
for entry in 6:19fbd6f19ee8b13bd1af876cef7ed4ac 7:0e4ce0ee795f72e8be7409334b338db2 \
             20:ed37e55923a90b8f15ca5296425702c6; do
  IFS=: read -r frames want <<< "$entry"
  for cpu in high low; do
    got=$("$RUN" --cpu $cpu --frames "$frames" "$M" | sed -n 's/^frame-md5: //p')
    [ "$got" = "$want" ] || fail "frame $frames on $cpu: $got, recorded $want"
  done
done

"$RUN" --frames 6 --png "$TMP/even.png" "$M" > /dev/null || fail "png run"
"$RUN" --frames 7 --png "$TMP/odd.png" "$M" > /dev/null || fail "png run"
python3 - "$(dirname "$0")/lib" "$TMP/even.png" "$TMP/odd.png" <<'PY' || fail "pictures"
import sys
sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, sys.argv[1])
from png_pixels import rows as png_rows

def pixels(path):
    # One entry per TIA pixel (the picture is two PNG pixels wide per TIA pixel).
    return [r[::2] for r in png_rows(path)[2]]

black = bytes(3)
cells = []
for parity, path in enumerate(sys.argv[2:]):
    rows = pixels(path)
    top = next(y for y, r in enumerate(rows) if any(p != black for p in r))
    bars = rows[top + 10]
    drawn = []
    for s in range(10):
        x = 4 + 16 * s
        inside = set(bars[x:x + 8])
        gap = set(bars[x - 4:x]) | set(bars[x + 8:x + 12])
        assert gap == {black}, (path, s, 'gap', gap)
        if inside != {black}:
            assert len(inside) == 1, (path, s, inside)
            drawn.append(s)
    assert drawn == list(range(parity, 10, 2)), (path, drawn)
    cells += [bars[4 + 16 * s] for s in drawn]
    # The middle band: each drawn cell's left half white, the rest red.
    band = rows[top + 64 + 10]
    red, white = band[0], band[4 + 16 * parity]
    assert red != white and red != black
    for s in range(10):
        x = 4 + 16 * s
        want = [white] * 4 + [red] * 4 if s in drawn else [red] * 8
        assert band[x:x + 8] == want, (path, s)
# Ten different bar colours over the two fields.
assert len(set(cells)) == 10, len(set(cells))
PY

# In a ZIP archive: the same movie, the same frame; a movie past 512 KB is unpacked to a
# temporary file (in TMPDIR), played from it past its first 512 KB, and removed at the end.
if command -v zip > /dev/null; then
  cp "$M" "$TMP/film.mvc"
  cp "$LONG" "$TMP/long.mvc"
  (cd "$TMP" && zip -q film.zip film.mvc && zip -q long.zip long.mvc)
  plain=$("$RUN" --frames 7 "$M" | grep frame-md5)
  zipped=$("$RUN" --frames 7 "$TMP/film.zip" | grep frame-md5)
  [ "$plain" = "$zipped" ] || fail "zipped movie: $zipped, plain: $plain"
  mkdir "$TMP/unpacked"
  ev=(--event 2:J0_Right:1 --event 60:J0_Right:0)
  plain=$("$RUN" --frames 70 "${ev[@]}" "$LONG" | grep frame-md5)
  zipped=$(TMPDIR="$TMP/unpacked" "$RUN" --frames 70 "${ev[@]}" "$TMP/long.zip" 2>&1 | grep frame-md5)
  [ "$plain" = "$zipped" ] || fail "zipped long movie: $zipped, plain: $plain"
  [ -z "$(ls "$TMP/unpacked")" ] || fail "the unpacked movie is left: $(ls "$TMP/unpacked")"
else
  echo "note: zip not installed: the archive case is left out"
fi

# Resumed from a state saved past the file's first 512 KB (shuttled forward).
for cpu in high low; do
  ev=(--event 2:J0_Right:1 --event 40:J0_Right:0)
  whole=$("$RUN" --cpu $cpu --frames 60 "${ev[@]}" "$LONG" | grep frame-md5)
  "$RUN" --cpu $cpu --frames 45 "${ev[@]}" --save-state "$TMP/m.sta" "$LONG" > /dev/null || fail "save run"
  resumed=$("$RUN" --cpu $cpu --frames 15 --load-state "$TMP/m.sta" "$LONG" | grep frame-md5)
  [ "$whole" = "$resumed" ] || fail "$cpu: resumed run ends on $resumed, whole run on $whole"
  [ "$(stat -c %s "$TMP/m.sta")" -lt 65536 ] || fail "the state holds more than the position"
done

# Cut inside its fourth field: three fields play, then it stops with a warning.
head -c $((3 * 2560 + 700)) "$M" > "$TMP/cut.mvc"
out=$("$RUN" --frames 20 "$TMP/cut.mvc" 2>&1) || fail "cut movie: exited: $out"
echo "$out" | grep -q "^WARNING: the Moviecart file ends in a part field" || fail "cut movie: no warning: $out"
# Less than a field: refused with the reason.
head -c 2000 "$M" > "$TMP/tiny.mvc"
if out=$("$RUN" --frames 2 "$TMP/tiny.mvc" 2>&1); then
  fail "a movie of 2000 bytes played"
fi
echo "$out" | grep -q "^ERROR: a Moviecart file of 2000 bytes" || fail "tiny movie: $out"

[ $fails -eq 0 ] && echo "runner_moviecart: passed"
exit $fails
