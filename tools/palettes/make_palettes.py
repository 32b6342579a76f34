#!/usr/bin/env python3
"""Writes data/Palettes.cpp: the six 256-entry colour tables (0x00RRGGBB).

Usage: make_palettes.py > data/Palettes.cpp

The "standard" tables are literal data (even entries below). Their odd entries:
NTSC repeats the even entry before; PAL gives the odd entries of hue rows 0x20..0xDF
the grey of the same luminance from row 0x00, and repeats the rest.

Only a few entries of the "original" and "z26" families are fixed (QUOTED below); the
others are computed here so that the families look like colour tables of their own kind
while keeping each family's repetition rule:

* NTSC "original" (odd entries have values of their own): row 0x00 is a grey ramp that
  continues the quoted levels with shrinking steps up to white. Hue rows 1..15 come from
  a YIQ model fitted to the quoted row 0x10: luma Y(i) = 255 - 224.4 * (1 - 0.0838)^i for
  luminance step i = 0..15, chroma C = min(0.9 * Y, 64), hue angle 3 + 24 * (row - 1)
  degrees (row 1 dark orange, then red, magenta, blue, cyan, green, yellow).
* PAL "original" (odd entries repeat the even one; entry 255 is quoted): the standard
  PAL table with every channel shifted by the difference between this family's linear
  grey ramp (0, 36, 73, ... 255) and the standard PAL grey ramp at the same luminance.
* "z26", NTSC and PAL (odd entries repeat the even one): linear ramps of +20 per
  channel per luminance step from a dark base colour per row. Row 0x00's base is 60
  (NTSC) or 56 (PAL), with luminance 0 black; PAL's other grey rows (0x10, 0xE0,
  0xF0) use the same ramp. A hue row's base is that base minus 30
  plus the chroma (colour minus the mean of its channels) of the standard table's entry
  at luminance 8 of the same row.

Every quoted entry is then written over the computed one.
"""

import math
import sys

NTSC_STD_EVEN = """
000000 4A4A4A 6F6F6F 8E8E8E AAAAAA C0C0C0 D6D6D6 ECECEC
484800 69690F 86861D A2A22A BBBB35 D2D240 E8E84A FCFC54
7C2C00 904811 A26221 B47A30 C3903D D2A44A DFB755 ECC860
901C00 A33915 B55328 C66C3A D5824A E39759 F0AA67 FCBC74
940000 A71A1A B83232 C84848 D65C5C E46F6F F08080 FC9090
840064 97197A A8308F B846A2 C659B3 D46CC3 E07CD2 EC8CE0
500084 68199A 7D30AD 9246C0 A459D0 B56CE0 C57CEE D48CFC
140090 331AA3 4E32B5 6848C6 7F5CD5 956FE3 A980F0 BC90FC
000094 181AA7 2D32B8 4248C8 545CD6 656FE4 7580F0 8490FC
001C88 183B9D 2D57B0 4272C2 548AD2 65A0E1 75B5EF 84C8FC
003064 185080 2D6D98 4288B0 54A0C5 65B7D9 75CCEB 84E0FC
004030 18624E 2D8169 429E82 54B899 65D1AE 75E7C2 84FCD4
004400 1A661A 328432 48A048 5CBA5C 6FD26F 80E880 90FC90
143C00 355F18 527E2D 6E9C42 87B754 9ED065 B4E775 C8FC84
303800 505916 6D762B 88923E A0AB4F B7C25F CCD86E E0EC7C
482C00 694D14 866A26 A28638 BB9F47 D2B656 E8CC63 FCE070
"""

PAL_GREY = "000000 2B2B2B 525252 767676 979797 B6B6B6 D2D2D2 ECECEC"
PAL_STD_EVEN = "\n".join([PAL_GREY, PAL_GREY] + """
805800 96711A AB8732 BE9C48 CFAF5C DFC06F EED180 FCE090
445C00 5E791A 769332 8CAC48 A0C25C B3D76F C4EA80 D4FC90
703400 89511A A06B32 B68448 C99A5C DCAF6F ECC280 FCD490
006414 1A8035 329852 48B06E 5CC587 6FD99E 80EBB4 90FCC8
700014 891A35 A03252 B6486E C95C87 DC6F9E EC80B4 FC90C8
005C5C 1A7676 328E8E 48A4A4 5CB8B8 6FCBCB 80DCDC 90ECEC
70005C 841A74 963289 A8489E B75CB0 C66FC1 D380D1 E090E0
003C70 195A89 2F75A0 448EB6 57A5C9 68BADC 79CEEC 88E0FC
580070 6E1A89 8332A0 9648B6 A75CC9 B76FDC C680EC D490FC
002070 193F89 2F5AA0 4474B6 578BC9 68A1DC 79B5EC 88C8FC
340080 4A1A96 5F32AB 7248BE 835CCF 936FDF A280EE B090FC
000088 1A1A9D 3232B0 4848C2 5C5CD2 6F6FE1 8080EF 9090FC
""".split("\n")[1:-1] + [PAL_GREY, PAL_GREY])

QUOTED = {
    "ntsc_original": {
        0x00: 0x000000, 0x01: 0x1C1C1C, 0x02: 0x393939, 0x03: 0x595959,
        0x04: 0x797979, 0x05: 0x929292, 0x06: 0xABABAB, 0x07: 0xBCBCBC,
        0x10: 0x391701, 0x11: 0x5E2304, 0x12: 0x833008,
    },
    "pal_original": {
        0x00: 0x000000, 0x02: 0x242424, 0x04: 0x484848, 0x06: 0x6D6D6D,
        0x08: 0x919191, 0x0A: 0xB6B6B6, 0x0C: 0xDADADA, 0x0E: 0xFFFFFF,
        0xFF: 0xF4FFFF,
    },
    "ntsc_z26": {
        0x00: 0x000000, 0x02: 0x505050, 0x04: 0x646464, 0x06: 0x787878,
        0x08: 0x8C8C8C, 0x0A: 0xA0A0A0, 0x0C: 0xB4B4B4, 0x0E: 0xC8C8C8,
        0x10: 0x445400, 0x12: 0x586800, 0x14: 0x6C7C00, 0x16: 0x809000,
        0x18: 0x94A414, 0x1A: 0xA8B828, 0x1C: 0xBCCC3C, 0x1E: 0xD0E050,
    },
    "pal_z26": {
        0x00: 0x000000, 0x02: 0x4C4C4C, 0x04: 0x606060, 0x06: 0x747474,
        0x08: 0x888888, 0x0A: 0x9C9C9C, 0x0C: 0xB0B0B0, 0x0E: 0xC4C4C4,
    },
}


def parse_rows(text):
    rows = [line.split() for line in text.strip().split("\n")]
    assert len(rows) == 16 and all(len(r) == 8 for r in rows)
    return [[int(v, 16) for v in r] for r in rows]


def rgb(c):
    return (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF


def pack(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b)


def repeat_even(table):
    for i in range(1, 256, 2):
        table[i] = table[i - 1]
    return table


def ntsc_standard(even):
    t = [0] * 256
    for row in range(16):
        for k in range(8):
            t[row * 16 + 2 * k] = even[row][k]
    return repeat_even(t)


def pal_standard(even):
    t = ntsc_standard(even)
    for i in range(0x21, 0xE0, 2):
        t[i] = t[(i & 0x0F) - 1]
    return t


def ntsc_original():
    grey = [0x00, 0x1C, 0x39, 0x59, 0x79, 0x92, 0xAB, 0xBC,
            0xCC, 0xD9, 0xE4, 0xED, 0xF4, 0xF9, 0xFC, 0xFF]
    t = [0] * 256
    for i in range(16):
        t[i] = pack(grey[i], grey[i], grey[i])
    for row in range(1, 16):
        angle = math.radians(3 + 24 * (row - 1))
        for i in range(16):
            y = 255 - 224.4 * (1 - 0.0838) ** i
            c = min(0.9 * y, 64.0)
            ci, cq = c * math.cos(angle), c * math.sin(angle)
            t[row * 16 + i] = pack(y + 0.956 * ci + 0.621 * cq,
                                   y - 0.272 * ci - 0.647 * cq,
                                   y - 1.106 * ci + 1.703 * cq)
    return t


def pal_original(pal_std_even):
    ramp = [round(255 * k / 7) for k in range(8)]
    std_grey = [rgb(v)[0] for v in pal_std_even[0]]
    t = [0] * 256
    for row in range(16):
        for k in range(8):
            d = ramp[k] - std_grey[k]
            r, g, b = rgb(pal_std_even[row][k])
            t[row * 16 + 2 * k] = pack(r + d, g + d, b + d)
    return repeat_even(t)


def z26(std_even, grey_base):
    t = [0] * 256
    for row in range(16):
        r, g, b = rgb(std_even[row][4])
        if r == g == b:
            # Grey rows (row 0x00; PAL rows 0x10, 0xE0, 0xF0) share one ramp.
            base = (grey_base, grey_base, grey_base)
        else:
            mean = (r + g + b) / 3.0
            base = tuple(grey_base - 30 + (c - mean) for c in (r, g, b))
        for k in range(8):
            t[row * 16 + 2 * k] = 0 if (k == 0 and r == g == b) else \
                pack(*(c + 20 * k for c in base))
    return repeat_even(t)


def apply_quoted(table, name, repeats):
    """Writes the quoted entries over the computed ones. In a family whose odd entries
    repeat the even ones, a quoted even entry is repeated too; quoted odd entries win."""
    quoted = QUOTED[name]
    for index, value in quoted.items():
        table[index] = value
        if repeats and index % 2 == 0 and index + 1 not in quoted:
            table[index + 1] = value
    return table


def emit(name, table, out):
    out.write("const uInt32 Palettes::%s[256] = {\n" % name)
    for row in range(16):
        vals = ", ".join("0x%06x" % v for v in table[row * 16:row * 16 + 8])
        vals2 = ", ".join("0x%06x" % v for v in table[row * 16 + 8:row * 16 + 16])
        out.write("  %s,\n  %s%s\n" % (vals, vals2, "," if row < 15 else ""))
    out.write("};\n\n")


def main():
    ntsc_even = parse_rows(NTSC_STD_EVEN)
    pal_even = parse_rows(PAL_STD_EVEN)
    tables = [
        ("NTSCStandard", ntsc_standard(ntsc_even)),
        ("PALStandard", pal_standard(pal_even)),
        ("NTSCOriginal", apply_quoted(ntsc_original(), "ntsc_original", False)),
        ("PALOriginal", apply_quoted(pal_original(pal_even), "pal_original", True)),
        ("NTSCZ26", apply_quoted(z26(ntsc_even, 60), "ntsc_z26", True)),
        ("PALZ26", apply_quoted(z26(pal_even, 56), "pal_z26", True)),
    ]
    out = sys.stdout
    out.write("// Generated by tools/palettes/make_palettes.py; edit the generator, not this file.\n")
    out.write("// How the entries of each table were made is described there.\n")
    out.write('#include "Palettes.hpp"\n\n')
    for name, table in tables:
        assert len(table) == 256
        emit(name, table, out)
    out.write("""const uInt32* Palettes::select(const string& family, const string& format)
{
  const bool pal = (format == "PAL");
  if(family == "original")
    return pal ? PALOriginal : NTSCOriginal;
  if(family == "z26")
    return pal ? PALZ26 : NTSCZ26;
  return pal ? PALStandard : NTSCStandard;
}
""")


if __name__ == "__main__":
    main()
