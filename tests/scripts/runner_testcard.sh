#!/bin/bash
# The test card (tools/roms/tia_testcard.asm) through vcsplay-run on both interpreters,
# page by page (RESET pressed and released turns the page), checked in the written PNG
# as a person would look at it: bar positions and widths, the order of the hues, the
# number and direction of the grey steps, the grid's spacing, and a picture that stays
# the same from frame to frame. Exact colours depend on the palette and are not checked.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
ROM="$BUILD/roms/tia_testcard.bin"

[ -f "$ROM" ] || { echo "FAIL: $ROM not built"; exit 1; }
command -v convert > /dev/null || { echo "FAIL: ImageMagick's convert is needed"; exit 1; }

for cpu in high low; do
  for page in 0 1 2; do
    events=()
    for ((k = 0; k < page; k++)); do
      events+=(--event $((10 + 40 * k)):10:1 --event $((20 + 40 * k)):10:0)
    done
    frames=$((35 + 40 * page))
    a=$("$RUN" --cpu $cpu --frames $frames "${events[@]}" --png "$TMP/$cpu$page.png" "$ROM" | grep frame-md5) \
      || fail "$cpu page $page: run failed"
    b=$("$RUN" --cpu $cpu --frames $((frames + 1)) "${events[@]}" "$ROM" | grep frame-md5)
    c=$("$RUN" --cpu $cpu --frames $((frames + 2)) "${events[@]}" "$ROM" | grep frame-md5)
    [ -n "$a" ] && [ "$a" = "$b" ] && [ "$b" = "$c" ] || fail "$cpu page $page: the picture changes from frame to frame"
  done
  cmp -s "$TMP/high0.png" "$TMP/${cpu}0.png" || fail "$cpu: the bars differ from M6502High's"
done

python3 - "$TMP" <<'PY' || fails=$((fails + 1))
import colorsys, subprocess, sys

tmp = sys.argv[1]
errors = []

class Image:
    """A picture in TIA pixels (the runner writes each one 2 wide)."""
    def __init__(self, path):
        self.w, self.h = map(int, subprocess.check_output(['identify', '-format', '%w %h', path]).split())
        self.raw = subprocess.check_output(['convert', path, '-depth', '8', 'rgb:-'])
        self.scale = self.w // 160
    def runs(self, y):
        """Runs of one colour along image row y: (first, end, rgb) in TIA pixels."""
        out, start, prev = [], 0, None
        for x in range(0, self.w, self.scale):
            o = (y * self.w + x) * 3
            p = self.raw[o:o + 3]
            if p != prev:
                if prev is not None:
                    out.append((start // self.scale, x // self.scale, prev))
                start, prev = x, p
        out.append((start // self.scale, 160, prev))
        return out

def hls(rgb):
    return colorsys.rgb_to_hls(*(c / 255 for c in rgb))

def check(cond, text):
    if not cond:
        errors.append(text)

for cpu in ('high', 'low'):
    pages = [Image(f'{tmp}/{cpu}{p}.png') for p in range(3)]
    for p, img in enumerate(pages):
        check(img.w == 320, f'{cpu} page {p}: width {img.w}, want 320')

    # Colour bars: eight runs, 21 pixels apart after the first; a grey one, then seven
    # hues going round the colour wheel one way (yellow, orange, red, purple, blue,
    # cyan, green), every step less than a third of the wheel.
    bars = pages[0]
    rows = [bars.h // 4, bars.h // 2, 3 * bars.h // 4]
    for y in rows:
        r = bars.runs(y)
        check([a for a, b, c in r] == [0, 16, 37, 58, 79, 100, 121, 142], f'{cpu} bars row {y}: {[(a, b) for a, b, c in r]}')
        if len(r) == 8:
            check(hls(r[0][2])[2] < 0.1, f'{cpu}: first bar should be grey, is {r[0][2].hex()}')
            hues = [hls(c)[0] * 360 for a, b, c in r[1:]]
            steps = [(h0 - h1) % 360 for h0, h1 in zip(hues, hues[1:])]
            check(all(0 < s < 120 for s in steps), f'{cpu}: bar hues out of order {[round(h) for h in hues]}')
            check(all(hls(c)[2] > 0.3 for a, b, c in r[1:]), f'{cpu}: bars 1-7 should be coloured')

    # Grey steps: seven greys and black at the bar columns; darker to the right in the
    # upper half, lighter to the right in the lower half.
    greys = pages[1]
    for y, direction in ((greys.h // 4, -1), (3 * greys.h // 4, 1)):
        r = greys.runs(y)
        check(len(r) == 8, f'{cpu} grey row {y}: {len(r)} steps, want 8')
        check([a for a, b, c in r] == [0, 16, 37, 58, 79, 100, 121, 142], f'{cpu} grey columns row {y}')
        light = [hls(c)[1] for a, b, c in r]
        check(all((b - a) * direction > 0 for a, b in zip(light, light[1:])),
              f'{cpu} grey row {y} not monotonic: {[round(v, 2) for v in light]}')
        check(all(hls(c)[2] < 0.1 for a, b, c in r), f'{cpu}: grey steps must be grey')

    # Grid: ten lines one pixel wide, 16 apart, on black; full white rows every 16 lines.
    grid = pages[2]
    lit_rows = [y for y in range(grid.h) if len(grid.runs(y)) == 1 and max(grid.runs(y)[0][2]) > 128]
    check(len(lit_rows) >= 10 and all(b - a == 16 for a, b in zip(lit_rows, lit_rows[1:])),
          f'{cpu} grid rows {lit_rows}')
    if lit_rows:
        lines = [(a, b) for a, b, c in grid.runs(lit_rows[0] + 8) if max(c) > 128]
        check(len(lines) == 10 and all(b - a == 1 for a, b in lines) and
              all(q[0] - p[0] == 16 for p, q in zip(lines, lines[1:])), f'{cpu} grid columns {lines}')

for e in errors:
    print('FAIL:', e)
sys.exit(1 if errors else 0)
PY

[ $fails -eq 0 ] && echo "runner_testcard: all passed"
exit $fails
