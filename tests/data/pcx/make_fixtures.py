#!/usr/bin/env python3
"""Writes the PCX fixtures of this folder (run it from anywhere).

Most decode to the reference pictures in ../bmp (see its README); four.ppm and mono.pgm are written here.
Files that ImageMagick or netpbm can make are made by them; the rest are written byte by byte.
"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, '..', 'bmp')
W, H = 13, 5


def path(name):
    return os.path.join(HERE, name)


def picture(name):
    return os.path.join(PICTURES, name)


def run(*command, stdout=None):
    subprocess.run(command, check=True, cwd=HERE, stdout=stdout, stderr=subprocess.DEVNULL)


def netpbm(name, *command):
    with open(path(name), 'wb') as out:
        run(*command, stdout=out)


def read_ppm(name):
    """Pixels of a P6 written by ../bmp/make_fixtures.py, rows top down."""
    with open(picture(name), 'rb') as f:
        _, width, height, _, data = f.read().split(maxsplit=4)
    width, height = int(width), int(height)
    pixels = [tuple(data[3 * i:3 * i + 3]) for i in range(width * height)]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def four(x, y):
    return [(0, 0, 0), (255, 85, 85), (85, 255, 255), (200, 200, 40)][(x // 2 + y) % 4]


def write_references():
    with open(path('four.ppm'), 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (W, H) + bytes(c for y in range(H) for x in range(W) for c in four(x, y)))
    levels = [255 if p == (250, 240, 10) else 0 for row in read_ppm('two.ppm') for p in row]
    with open(path('mono.pgm'), 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (W, H) + bytes(levels))


def make_tool_fixtures():
    run('convert', picture('colors.ppm'), '-type', 'TrueColor', 'rgb24.pcx')
    run('convert', picture('alpha.pam'), 'rgba32.pcx')
    run('convert', picture('colors.ppm'), '-type', 'Palette', 'pal8.pcx')
    netpbm('planes16.pcx', 'ppmtopcx', picture('sixteen.ppm'))
    netpbm('packed16.pcx', 'ppmtopcx', '-packed', picture('sixteen.ppm'))
    netpbm('cga4.pcx', 'ppmtopcx', '-packed', 'four.ppm')
    netpbm('planes4.pcx', 'ppmtopcx', '-planes', '2', 'four.ppm')
    netpbm('mono_palette.pcx', 'ppmtopcx', picture('two.ppm'))
    netpbm('window_origin.pcx', 'ppmtopcx', '-24bit', '-xpos', '3', '-ypos', '2', picture('colors.ppm'))


def header(bits, planes, bytes_per_line, encoding=1, palette=b''):
    fields = struct.pack('<BBBBHHHHHH', 0x0A, 5, encoding, bits, 0, 0, W - 1, H - 1, 72, 72)
    fields += palette.ljust(48, b'\0') + struct.pack('<BBHH', 0, planes, bytes_per_line, 1)
    return fields.ljust(128, b'\0')


def rle(data):
    """One run-length stream over all the lines: runs go on across plane and line ends."""
    out, i = b'', 0
    while i < len(data):
        count = 1
        while i + count < len(data) and data[i + count] == data[i] and count < 63:
            count += 1
        if count > 1 or data[i] >= 0xC0:
            out += bytes([0xC0 | count])
        out += bytes([data[i]])
        i += count
    return out


def planar_lines(rows, bytes_per_line):
    """Red, green and blue plane lines of each row, padded with a run-friendly copy of the last byte."""
    data = b''
    for row in rows:
        for channel in range(3):
            line = bytes(p[channel] for p in row)
            data += line + line[-1:] * (bytes_per_line - len(line))
    return data


def write(name, data):
    with open(path(name), 'wb') as f:
        f.write(data)


def make_hand_fixtures():
    colors = read_ppm('colors.ppm')
    # Lines padded to 16 bytes, the padding equal to the last pixel so that runs carry on through it.
    write('runs_across_lines.pcx', header(8, 3, 16) + rle(planar_lines(colors, 16)))
    write('raw24.pcx', header(8, 3, 14, encoding=0) + planar_lines(colors, 14))

    # 256 colours without the palette at the end: the indices are grey levels.
    levels = bytes(p[0] for row in read_ppm('grey.ppm') for p in row + [(0, 0, 0)])
    write('grey8.pcx', header(8, 1, 14) + rle(levels))

    # Monochrome with an empty header palette: 0 is black, 1 white.
    bits = b''
    for row in read_ppm('two.ppm'):
        value = sum(1 << (15 - x) for x, p in enumerate(row) if p == (250, 240, 10))
        bits += struct.pack('>H', value)
    write('mono.pcx', header(1, 1, 2) + rle(bits))


if __name__ == '__main__':
    write_references()
    make_tool_fixtures()
    make_hand_fixtures()
