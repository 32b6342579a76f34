"""Pixels of the runner's PNG pictures, for the script tests (imported, not run).

rows(path) -> (width, height, rows): rows[y][x] is the RGB bytes of PNG pixel x of
row y (8-bit RGB, no interlace: what PngWriter writes).
"""
import struct
import zlib


def rows(path):
    d = open(path, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n', path
    w, h, depth, colour = struct.unpack('>IIBB', d[16:26])
    assert (depth, colour) == (8, 2), (depth, colour)
    pos, idat = 8, b''
    while pos < len(d):
        n, kind = struct.unpack('>I4s', d[pos:pos + 8])
        if kind == b'IDAT':
            idat += d[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw, stride = zlib.decompress(idat), 3 * w
    prev, out = bytearray(stride), []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        out.append([bytes(line[i:i + 3]) for i in range(0, stride, 3)])
        prev = line
    return w, h, out
