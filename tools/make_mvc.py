#!/usr/bin/env python3
"""Writes a small Moviecart movie (.mvc) of synthetic fields, as test material.

    make_mvc.py [--fields N] [--pal] [--old] OUT.mvc

Each field is 5 blocks of 512 bytes (6 with --pal), starting "MVC" 0. The default (new)
header: format byte 0x80, time code (hour, minute, second, frame; frame bit 0 is the
field's parity), VSYNC/VBLANK/overscan/visible line counts and the field rate; then one
audio byte per line, 5 graphics bytes and 5 colours per visible line, one background
per visible line (an odd field's table one byte later) and 60 time-code bytes. --old
writes the older header ("MVC" 0 and a 3-byte frame number, 3/37/30/192 lines, the
time-code bytes before the colours).

The picture: a line has 10 cells of 8 pixels; field parity p carries the cells 2k + p
(k = 0..4), so two fields make a frame. Visible lines are cut in three bands:
  - top third: colour bars, cell s solid in colour ((s + 1) << 4) | 8 on a black ground;
  - middle third: every cell's left half (graphics 0xF0) white (0x0E) on red (0x44);
  - bottom third: a yellow (0x1E) block filling cells c and c + 1, c = frame % 9, on
    black, so each field draws half of it and it moves one cell right every frame (two
    fields).
The last line's background is colour (2 * frame) & 0xFE, so frames 128 apart at most
look alike. The sound: a square wave of 0 and 15, 32 scan lines a period (about 492 Hz at the NTSC
line rate), continuous from field to field.
"""
import argparse
import sys

BLOCK = 512
TONE_PERIOD = 32  # scan lines


def field_bytes(index, pal, old):
    if old:
        vsync, vblank, overscan, visible, rate = 3, 37, 30, 192, 60
    elif pal:
        vsync, vblank, overscan, visible, rate = 3, 45, 36, 228, 50
    else:
        vsync, vblank, overscan, visible, rate = 3, 37, 30, 192, 60
    lines = vsync + vblank + visible + overscan
    parity = index & 1
    frame = index // 2
    seconds, in_second = divmod(index, rate)
    out = bytearray(b"MVC\0")
    if old:
        out += index.to_bytes(3, "big")
    else:
        out += bytes([0x80, seconds // 3600, (seconds // 60) % 60, seconds % 60, in_second,
                      vsync, vblank, overscan, visible, rate])
    # One sample per line, the square wave running on over the whole movie.
    first_line = index * lines
    out += bytes(15 if ((first_line + i) // (TONE_PERIOD // 2)) % 2 else 0 for i in range(lines))

    band = visible // 3
    graphics, colours, background = bytearray(), bytearray(), bytearray()
    for y in range(visible):
        for k in range(5):
            cell = 2 * k + parity
            if y < band:
                graphics.append(0xFF)
                colours.append(((cell + 1) << 4) | 0x08)
            elif y < 2 * band:
                graphics.append(0xF0)
                colours.append(0x0E)
            else:
                graphics.append(0xFF if cell in (frame % 9, frame % 9 + 1) else 0x00)
                colours.append(0x1E)
        if y == visible - 1:
            background.append((2 * frame) & 0xFE)  # the frame number, so no two frames look alike
        else:
            background.append(0x44 if band <= y < 2 * band else 0x00)
    timecode = bytes(60)
    out += graphics
    if old:
        out += timecode
    out += colours
    out += bytes(parity) + background + bytes(1 - parity)
    if not old:
        out += timecode
    size = (6 if pal else 5) * BLOCK
    if len(out) > size:
        raise SystemExit("field of %d bytes does not fit %d" % (len(out), size))
    return bytes(out) + bytes(size - len(out))


def main():
    parser = argparse.ArgumentParser(description="Writes a synthetic Moviecart movie.")
    parser.add_argument("--fields", type=int, default=12)
    parser.add_argument("--pal", action="store_true")
    parser.add_argument("--old", action="store_true")
    parser.add_argument("out")
    args = parser.parse_args()
    if args.pal and args.old:
        sys.exit("the old header has NTSC timing only")
    with open(args.out, "wb") as f:
        for i in range(args.fields):
            f.write(field_bytes(i, args.pal, args.old))


if __name__ == "__main__":
    main()
