#!/bin/bash
# The video test program through vcsplay-run, page by page (RESET pressed and released
# to advance), compared in layout with the author's reference screenshots: bar
# positions and widths, number of grey steps, order of hues, the title's letters, and a
# picture that stays the same from frame to frame. Exact colours depend on the palette.
#
# This build of the program runs 312-line PAL frames (its timer values are PAL ones) and
# orders its pages title, colour bars, grey scale, grid, red, green, blue; the reference
# shots show title, bars, grey, red, green, blue.
set -u
BUILD="$1"
RUN="$BUILD/tools/runner/vcsplay-run"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"
ROM="$DATA/tia/videotest/VideoTest_4K.bin"
REF="$DATA/tia/videotest/reference_screenshots"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

[ -x "$RUN" ] || { echo "FAIL: $RUN not built"; exit 1; }
command -v convert > /dev/null || { echo "FAIL: ImageMagick's convert is needed"; exit 1; }

for page in 0 1 2 3 4 5 6; do
  events=()
  for ((k = 0; k < page; k++)); do
    events+=(--event $((10 + 40 * k)):10:1 --event $((20 + 40 * k)):10:0)
  done
  frames=$((35 + 40 * page))
  a=$("$RUN" --frames $frames "${events[@]}" --png "$TMP/page$page.png" "$ROM" | grep frame-md5) \
    || fail "page $page: run failed"
  b=$("$RUN" --frames $((frames + 1)) "${events[@]}" "$ROM" | grep frame-md5)
  c=$("$RUN" --frames $((frames + 2)) "${events[@]}" "$ROM" | grep frame-md5)
  [ "$a" = "$b" ] && [ "$b" = "$c" ] || fail "page $page: the picture changes from frame to frame"
done

python3 - "$TMP" "$REF" <<'PY' || fails=$((fails + 1))
import colorsys, subprocess, sys

tmp, ref = sys.argv[1], sys.argv[2]
errors = []

def load(path):
    w, h = map(int, subprocess.check_output(['identify', '-format', '%w %h', path]).split())
    raw = subprocess.check_output(['convert', path, '-depth', '8', 'rgb:-'])
    return w, h, raw

class Image:
    """A picture in TIA pixels: ours are 2 wide, the reference shots 6 wide."""
    def __init__(self, path):
        self.w, self.h, self.raw = load(path)
        self.scale = self.w / 160
    def pixel(self, x, y):
        o = (y * self.w + x) * 3
        return self.raw[o:o + 3]
    def runs(self, y):
        """Runs of one colour along row y (image rows): (start, end, rgb) in TIA pixels."""
        out, start, prev = [], 0, None
        for x in range(self.w):
            p = self.pixel(x, y)
            if p != prev:
                if prev is not None:
                    out.append((round(start / self.scale), round(x / self.scale), prev))
                start, prev = x, p
        out.append((round(start / self.scale), 160, prev))
        return out
    def row_at(self, fraction):
        return int(self.h * fraction)

def hls(rgb):
    return colorsys.rgb_to_hls(*(c / 255 for c in rgb))

def hue_distance(a, b):
    d = abs(hls(a)[0] - hls(b)[0]) * 360
    return min(d, 360 - d)

def check(cond, text):
    if not cond:
        errors.append(text)

ours = {p: Image(f'{tmp}/page{p}.png') for p in range(7)}
refs = {p: Image(f'{ref}/page{p}.png') for p in range(6)}

for p, img in ours.items():
    check(img.w == 320 and img.h == 250, f'page {p}: {img.w}x{img.h}, want 320x250 (PAL window)')

# Title: the letters of the middle row of "VIDEO TEST" sit at the same pixels.
def lit(img, y):
    return [(a, b) for a, b, c in img.runs(y) if max(c) > 40]
title_ours, title_ref = lit(ours[0], 39), lit(refs[0], 85)
check(len(title_ours) == 12, f'title: {len(title_ours)} lit spans, want 12')
check(title_ours == title_ref, f'title letters {title_ours} != reference {title_ref}')

# Colour bars: seven bars at the same columns, same hue order, the first one grey.
def bars(img, fraction):
    return img.runs(img.row_at(fraction))
bo, br = bars(ours[1], 0.2), bars(refs[1], 0.2)
edges = lambda runs: [b for a, b, c in runs][:7]
check(edges(bo) == [16, 37, 58, 79, 100, 121, 142], f'bar edges {edges(bo)}')
check(edges(bo) == edges(br), f'bar edges {edges(bo)} != reference {edges(br)}')
if len(bo) >= 7 and len(br) >= 7:
    check(hls(bo[0][2])[2] < 0.1 and hls(br[0][2])[2] < 0.1, 'first bar should be grey')
    for i in range(1, 7):
        d = hue_distance(bo[i][2], br[i][2])
        check(d <= 40, f'bar {i}: hue {bo[i][2].hex()} is {d:.0f} degrees from the reference {br[i][2].hex()}')

# Grey scale: seven steps getting darker in the top half, lighter in the bottom half,
# at the same columns as the reference; no colour.
for fraction, direction in ((0.2, -1), (0.7, 1)):
    go, gr = ours[2].runs(ours[2].row_at(fraction)), refs[2].runs(refs[2].row_at(fraction))
    check([b for a, b, c in go] == [b for a, b, c in gr],
          f'grey steps at {fraction}: {[(a, b) for a, b, c in go]} != reference {[(a, b) for a, b, c in gr]}')
    light = [hls(c)[1] for a, b, c in go]
    check(len(go) == 8, f'grey row at {fraction}: {len(go)} steps, want 8 (7 greys and black)')
    check(all((y - x) * direction > 0 for x, y in zip(light, light[1:])),
          f'grey row at {fraction} not monotonic: {[round(v, 2) for v in light]}')
    check(all(hls(c)[2] < 0.1 for a, b, c in go), 'grey steps must be grey')

# Grid: evenly spaced vertical lines (16 pixels apart) on black.
grid = [(a, b) for a, b, c in ours[3].runs(ours[3].row_at(0.1)) if max(c) > 40]
check(len(grid) == 10 and all(b - a == 1 for a, b in grid) and
      all(q[0] - p[0] == 16 for p, q in zip(grid, grid[1:])), f'grid lines {grid}')

# Red, green and blue pages: one colour over the whole row, nearest to the primary
# the reference shot shows.
for page, refpage, primary in ((4, 3, (255, 0, 0)), (5, 4, (0, 255, 0)), (6, 5, (0, 0, 255))):
    for img, name in ((ours[page], f'page {page}'), (refs[refpage], f'reference {refpage}')):
        runs = img.runs(img.row_at(0.4))
        check(len(runs) == 1, f'{name}: {len(runs)} colours across the row')
        c = runs[0][2]
        nearest = min(((255, 0, 0), (0, 255, 0), (0, 0, 255)), key=lambda q: hue_distance(c, q))
        check(nearest == primary, f'{name}: colour {c.hex()} is not nearest to {primary}')

for e in errors:
    print('FAIL:', e)
sys.exit(1 if errors else 0)
PY

[ $fails -eq 0 ] && echo "runner_videotest: all passed"
exit $fails
