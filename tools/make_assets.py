#!/usr/bin/env python3
"""Generates the frontend's pictures with ImageMagick's `convert`.

  make_assets.py [--out DIR] [--font FILE] [all|images|skins|bitmapfont]

images      background.png, help.png, splash.png (800 x 480) and thumb.png (280 x 200)
skins       graphics/<skin>/ with the twelve virtual-keyboard images per skin; the
            characters on every key are read from the layout table in
            frontend/vkeyboard.cpp and the codes' names from frontend/vkeyboard.hpp, so the
            pictures cannot disagree with the codes the keyboard sends
bitmapfont  frontend/bitmap_font.inc: the built-in 8 x 14 font (256 glyphs, 14 bytes each,
            bit 7 = leftmost pixel) rendered from DejaVu Sans Mono

DIR defaults to the repository's assets/ directory.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"

# Keyboard geometry: cells 43 pixels apart, 64 x 64 selection squares, 150 x 150 image.
PITCH = 43
SQUARE = 64
SIZE = 150

# Where the four characters of a cell sit around its centre, in the table's order
# Y, A, X, B: Y top, A left, X bottom, B right.
SPOTS = [(0, -14), (-14, 0), (0, 14), (14, 0)]

# Labels of the codes that are not printable characters.
SPECIAL = {
    "VK_DEL": "DEL", "VK_NL": "RET", "VK_TAB": "TAB", "VK_CLR": "CLR", "VK_TOP": "TOP",
    "VK_LDA": "LDA", "VK_LDB": "LDB", "VK_RDA": "RDA", "VK_RDB": "RDB", "VK_X27": "ESC",
    "VK_SEL": "SEL", "VK_RST": "RST",
}

IMAGE_NAMES = [  # per layout: plain, overlay, selection sheet
    ("keys.png", "keys_t.png", "keys_s.png"),
    ("keys_c.png", "keys_c_t.png", "keys_s_c.png"),
    ("nums.png", "nums_t.png", "nums_s.png"),
    ("nums_c.png", "nums_c_t.png", "nums_s_c.png"),
]

SKINS = {
    # name: plain background, overlay background, key colour, special colour,
    #       selection background, selection text, cell colour
    "default": ("#1c2333", "#0e1422", "#e8eef8", "#ffd070", "#f0b030", "#101010", "#2c3a55"),
    "light": ("#e8e8e0", "#d0d0c8", "#202020", "#a03000", "#3070d0", "#ffffff", "#c8c8c0"),
}


def run(args):
    subprocess.run(args, check=True)


def im_text(text):
    """Escapes text for convert's -annotate."""
    return text.replace("\\", "\\\\").replace("%", "%%").replace("@", "\\@")


def read_layout():
    """The layout table of frontend/vkeyboard.cpp: [layout][row][column] -> 4 labels."""
    header = open(os.path.join(ROOT, "frontend", "vkeyboard.hpp")).read()
    names = dict((n, int(v)) for n, v in re.findall(r"\b(VK_[A-Z0-9]+)\s*=\s*(\d+)", header))
    source = open(os.path.join(ROOT, "frontend", "vkeyboard.cpp")).read()
    m = re.search(r"vkbd_layout\[4\]\[3\]\[3\]\[4\]\s*=\s*\{(.*?)\n\};", source, re.S)
    if not m:
        sys.exit("layout table not found in frontend/vkeyboard.cpp")
    body = re.sub(r"//[^\n]*", "", m.group(1))
    tokens = re.findall(r"'(?:\\.|[^'\\])'|VK_[A-Z0-9]+|\d+", body)
    if len(tokens) != 4 * 3 * 3 * 4:
        sys.exit("layout table has %d codes, expected 144" % len(tokens))
    labels = []
    for t in tokens:
        if t.startswith("'"):
            ch = t[1:-1]
            if ch.startswith("\\"):
                ch = {"\\\\": "\\", "\\'": "'", '\\"': '"'}[ch]
            labels.append("SPC" if ch == " " else ch)
        elif t.startswith("VK_"):
            if t not in names:
                sys.exit("unknown code name " + t)
            labels.append(SPECIAL.get(t, t[3:]))
        else:
            labels.append("" if int(t) == 0 else chr(int(t)))
    table = []
    i = 0
    for _ in range(4):
        layout = []
        for _ in range(3):
            row = []
            for _ in range(3):
                row.append(labels[i:i + 4])
                i += 4
            layout.append(row)
        table.append(layout)
    return table


def cell_commands(labels, cx, cy, key, special):
    cmds = []
    for (dx, dy), label in zip(SPOTS, labels):
        if not label:
            continue
        multi = len(label) > 1
        cmds += ["-font", FONT_BOLD if not multi else FONT,
                 "-pointsize", "8" if multi else "13",
                 "-fill", special if multi else key,
                 "-gravity", "NorthWest",
                 "-annotate", "+%d+%d" % (cx + dx - (7 if multi else 4), cy + dy - (5 if multi else 8)),
                 im_text(label)]
    return cmds


def make_skin(out, name, colours, table):
    plain_bg, overlay_bg, key, special, sel_bg, sel_fg, cell = colours
    d = os.path.join(out, "graphics", name)
    os.makedirs(d, exist_ok=True)
    for layout in range(4):
        plain, overlay, sheet = IMAGE_NAMES[layout]
        for fname, bg in ((plain, plain_bg), (overlay, overlay_bg)):
            cmd = ["convert", "-size", "%dx%d" % (SIZE, SIZE), "xc:" + bg,
                   "-fill", "none", "-stroke", key, "-draw", "rectangle 0,0 %d,%d" % (SIZE - 1, SIZE - 1),
                   "-stroke", "none"]
            for y in range(3):
                for x in range(3):
                    cx, cy = PITCH * x + SQUARE // 2, PITCH * y + SQUARE // 2
                    cmd += ["-fill", cell, "-draw", "circle %d,%d %d,%d" % (cx, cy, cx + 19, cy)]
            for y in range(3):
                for x in range(3):
                    cx, cy = PITCH * x + SQUARE // 2, PITCH * y + SQUARE // 2
                    cmd += cell_commands(table[layout][y][x], cx, cy, key, special)
            run(cmd + ["PNG24:" + os.path.join(d, fname)])
        # Selection sheet: the square at (64 x, 64 y) is cell (x, y) highlighted; it is
        # drawn over the keyboard at (43 x, 43 y).
        cmd = ["convert", "-size", "%dx%d" % (3 * SQUARE, 3 * SQUARE), "xc:" + plain_bg]
        for y in range(3):
            for x in range(3):
                ox, oy = SQUARE * x, SQUARE * y
                cmd += ["-fill", sel_bg, "-draw", "roundrectangle %d,%d %d,%d 8,8" % (ox + 4, oy + 4, ox + 59, oy + 59)]
                cmd += cell_commands(table[layout][y][x], ox + SQUARE // 2, oy + SQUARE // 2, sel_fg, sel_fg)
        run(cmd + ["PNG24:" + os.path.join(d, sheet)])


def make_images(out):
    os.makedirs(out, exist_ok=True)
    run(["convert", "-size", "800x480", "gradient:#0b1330-#1d2f5c",
         "-fill", "#ffffff18", "-draw", "rectangle 0,470 800,480",
         "-font", FONT, "-pointsize", "14", "-fill", "#8090b0", "-gravity", "SouthEast",
         "-annotate", "+12+16", "vcsplay", "PNG24:" + os.path.join(out, "background.png")])
    run(["convert", "-size", "800x480", "gradient:#102418-#1f4630",
         "PNG24:" + os.path.join(out, "help.png")])
    stripes = []
    for i, colour in enumerate(["#d04020", "#e07020", "#e0a020", "#e0d040"]):
        y = 300 + 14 * i
        stripes += ["-fill", colour, "-draw", "rectangle 200,%d 600,%d" % (y, y + 8)]
    run(["convert", "-size", "800x480", "gradient:#000000-#3a1060"] + stripes +
        ["-font", FONT_BOLD, "-pointsize", "72", "-fill", "white", "-gravity", "North",
         "-annotate", "+0+130", "vcsplay",
         "-font", FONT, "-pointsize", "22", "-fill", "#c0c0d0",
         "-annotate", "+0+230", "Atari 2600 emulator",
         "-pointsize", "16", "-fill", "#9090a0", "-annotate", "+0+380", "press X or START",
         "PNG24:" + os.path.join(out, "splash.png")])
    run(["convert", "-size", "280x200", "xc:#303030",
         "-fill", "none", "-stroke", "#606060", "-draw", "rectangle 0,0 279,199", "-stroke", "none",
         "-font", FONT, "-pointsize", "20", "-fill", "#909090", "-gravity", "center",
         "-annotate", "+0+0", "empty slot", "PNG24:" + os.path.join(out, "thumb.png")])


def make_bitmap_font(path):
    glyphs = []
    for code in range(256):
        printable = 32 < code < 127 or 160 < code < 256
        if not printable:
            glyphs.append([0] * 14)
            continue
        raw = subprocess.run(
            ["convert", "-size", "8x14", "xc:black", "-font", FONT, "-pointsize", "12",
             "-fill", "white", "-gravity", "NorthWest", "-annotate", "+0-1", im_text(chr(code)),
             "-threshold", "45%", "-depth", "8", "gray:-"],
            check=True, stdout=subprocess.PIPE).stdout
        rows = []
        for r in range(14):
            byte = 0
            for c in range(8):
                if raw[r * 8 + c] > 127:
                    byte |= 0x80 >> c
            rows.append(byte)
        glyphs.append(rows)
    with open(path, "w") as f:
        f.write("// The built-in 8 x 14 bitmap font: glyph c is bytes 14 c .. 14 c + 13, one byte\n")
        f.write("// per row, bit 7 = leftmost pixel. Generated by tools/make_assets.py bitmapfont.\n")
        for code, rows in enumerate(glyphs):
            f.write("  " + ", ".join("0x%02x" % b for b in rows) + ",  // %d\n" % code)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", nargs="?", default="all", choices=["all", "images", "skins", "bitmapfont"])
    p.add_argument("--out", default=os.path.join(ROOT, "assets"))
    args = p.parse_args()
    if args.what in ("all", "images"):
        make_images(args.out)
    if args.what in ("all", "skins"):
        table = read_layout()
        for name, colours in SKINS.items():
            make_skin(args.out, name, colours, table)
    if args.what in ("all", "bitmapfont"):
        make_bitmap_font(os.path.join(ROOT, "frontend", "bitmap_font.inc"))


if __name__ == "__main__":
    main()
