#!/usr/bin/env python3
"""Writes <name>.pam for every RLA fixture here with a matte: OpenImageIO's reading of it with the matte divided out
of the colours and any auxiliary channels left out (oiiotool from Debian's openimageio-tools), each sample rounded to
8 bits. Its float division lands either side of an exact half level (1 over 6 is a little under, 63 over 128 a little
over), so a value that close to a half is taken upward."""
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HALF_LEVEL_SLACK = 1e-4
FIXTURES = sys.argv[1:] or ['rgba.rla', 'rgba16.rla', 'deep16.rla', 'mattes.rla', 'deep10.rla']


def dumped_pixels(path):
    """Rows top down of the pixels oiiotool reads from the file, printed to 9 decimal places."""
    dump = subprocess.run(['oiiotool', '--dumpdata', path], check=True, capture_output=True, text=True).stdout
    pixels = {}
    for line in dump.splitlines():
        if line.strip().startswith('Pixel ('):
            where, values = line.strip()[len('Pixel ('):].split('):')
            x, y = (int(v) for v in where.split(','))
            pixels[y, x] = [float(v) for v in values.split()]
    width, height = max(x for _, x in pixels) + 1, max(y for y, _ in pixels) + 1
    return [[pixels[y, x] for x in range(width)] for y in range(height)]


def oiio_pixels(path):
    """Rows top down of float RGBA pixels."""
    with tempfile.TemporaryDirectory() as tmp:
        exr = os.path.join(tmp, 'straight.exr')
        subprocess.run(['oiiotool', path, '--ch', 'R,G,B,A', '--unpremult', '-d', 'float', '-o', exr], check=True)
        return dumped_pixels(exr)


def level(value):
    return math.floor(min(max(value, 0.0), 1.0) * 255 + 0.5 + HALF_LEVEL_SLACK)


def main():
    for name in FIXTURES:
        rows = oiio_pixels(os.path.join(HERE, name))
        samples = bytes(level(v) for row in rows for p in row for v in p)
        with open(os.path.join(HERE, os.path.splitext(name)[0] + '.pam'), 'wb') as f:
            f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
                    % (len(rows[0]), len(rows)) + samples)


if __name__ == '__main__':
    main()
