#!/usr/bin/env python3
"""Writes the 32-bit float RLA fixtures of this folder with oiiotool (Debian's openimageio-tools 2.4), which stores
float channels raw and little-endian, and the pictures they must decode to from oiiotool's own reading of them.

The values are given here as float PFM files (rows bottom up) that oiiotool turns into RLA. They are read back by
oiiotool into PFM again, exactly, and brought to 8 bits as our reader must: every value clamped to 0..1; a colour
divided by its matte unless the matte is 0, and capped at 1; then round(v * 255), halves upward. With a matte the
colours are stored multiplied by it, as renderers write them.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep this folder free of a cache folder
from oiio_references import dumped_pixels  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def write_pfm(path, rows, channels):
    """rows: top down, each a list of pixels of `channels` floats."""
    magic = b'PF' if channels == 3 else b'Pf'
    body = b''.join(struct.pack('<%df' % channels, *p) for row in reversed(rows) for p in row)
    with open(path, 'wb') as f:
        f.write(b'%s\n%d %d\n-1.0\n' % (magic, len(rows[0]), len(rows)) + body)


def as_float32(rows):
    return [[struct.unpack('<%df' % len(p), struct.pack('<%df' % len(p), *p)) for p in row] for row in rows]


def agree(read, written):
    """oiiotool's reading matches the values written, to its printed precision."""
    return read == written or abs(read - written) <= 1e-9 + 1e-7 * abs(written)


def clamped(v):
    return min(max(v, 0.0), 1.0) if not math.isnan(v) else 0.0


def level(v):
    scaled = v * 255.0 + 0.5
    assert abs(scaled - round(scaled)) > 1e-3, 'a value too close to a half level: %r' % v
    return math.floor(scaled)


def straight(colour, matte):
    colour, matte = clamped(colour), clamped(matte)
    return level(colour if matte == 0 else min(colour / matte, 1.0))


def make(name, colours, mattes=None):
    path = os.path.join(HERE, name)
    with tempfile.TemporaryDirectory() as tmp:
        rgb = os.path.join(tmp, 'rgb.pfm')
        write_pfm(rgb, colours, 3)
        command = ['oiiotool', rgb]
        if mattes:
            alpha = os.path.join(tmp, 'alpha.pfm')
            write_pfm(alpha, [[(m,) for m in row] for row in mattes], 1)
            command += [alpha, '--chappend', '--chnames', 'R,G,B,A']
        subprocess.run(command + ['-d', 'float', '-o', path], check=True)
    pixels = as_float32([[p + ((mattes[y][x],) if mattes else ()) for x, p in enumerate(row)]
                         for y, row in enumerate(colours)])
    read = dumped_pixels(path)
    assert all(agree(r, w) for rrow, wrow in zip(read, pixels) for rp, wp in zip(rrow, wrow) for r, w in zip(rp, wp)), \
        'oiiotool reads %s otherwise' % name
    width, height = len(pixels[0]), len(pixels)
    base = os.path.join(HERE, os.path.splitext(name)[0])
    if mattes:
        samples = bytes(s for row in pixels for p in row
                        for s in [straight(c, p[3]) for c in p[:3]] + [level(clamped(p[3]))])
        with open(base + '.pam', 'wb') as f:
            f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
                    % (width, height) + samples)
    else:
        samples = bytes(level(clamped(c)) for row in pixels for p in row for c in p)
        with open(base + '.ppm', 'wb') as f:
            f.write(b'P6\n%d %d\n255\n' % (width, height) + samples)


def main():
    # 5 × 3 colour: a ramp through 0..1 and past both ends, and a few extremes.
    colours = [[tuple(((x * 37 + y * 91 + c * 53) % 301) / 251.0 - 0.1 for c in range(3)) for x in range(5)]
               for y in range(3)]
    colours[0][0] = (1e6, -1e6, 1.0000001)
    colours[2][4] = (float('inf'), float('-inf'), -0.0)
    make('float_rgb.rla', colours)
    # 3 × 5 colour and matte, the colours multiplied by the matte: full, partial and no cover, a matte above 1 and
    # one below 0, a colour above its matte and one below 0 over a partial matte.
    mattes = [[1.0, 0.6, 0.0], [1.7, -0.4, 0.35], [0.2, 0.93, 0.013], [0.52, 1e-9, 0.75], [0.05, 1.2, 0.8]]
    straight_colours = [[tuple(((x * 71 + y * 29 + c * 113) % 257) / 233.1 for c in range(3)) for x in range(3)]
                        for y in range(5)]
    stored = [[tuple(s * mattes[y][x] for s in p) for x, p in enumerate(row)] for y, row in enumerate(straight_colours)]
    stored[0][2] = (0.25, 0.0, 0.91)  # nothing covers it: stored as it is
    stored[1][2] = (0.5, -0.3, 0.123)  # above its matte, and below 0
    stored[3][1] = (3.3e-10, 2e-9, 7.3e-10)  # a faint cover: the division still counts
    make('float_rgba.rla', stored, mattes)


if __name__ == '__main__':
    main()
