#!/usr/bin/env python3
"""Writes the SGI fixtures of this folder (run it from anywhere).

Most decode to the reference pictures in ../bmp (see its README); deep.ppm (16 bits a sample) with its 8-bit
reduction deep8.ppm, grey_alpha.pam and row.pgm are written here.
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


def run(*command, stdout=None, stdin=None):
    subprocess.run(command, check=True, cwd=HERE, stdout=stdout, stdin=stdin, stderr=subprocess.DEVNULL)


def to_file(name, *command, stdin=None):
    with open(path(name), 'wb') as out:
        run(*command, stdout=out, stdin=stdin)


def read_ppm(name):
    """Pixels of a P6 written by ../bmp/make_fixtures.py, rows top down."""
    with open(picture(name), 'rb') as f:
        _, width, height, _, data = f.read().split(maxsplit=4)
    width, height = int(width), int(height)
    pixels = [tuple(data[3 * i:3 * i + 3]) for i in range(width * height)]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def deep(x, y, channel):
    """16-bit samples, most of them between two 8-bit levels, so that the reduction must round."""
    return (x * 4099 + y * 13001 + channel * 20011 + 77) % 65536


def grey_alpha(x, y):
    g = (x * 19 + y * 40) % 256
    return g, [0, 255, 128, 64, 200][y] if x % 2 else (x * 20) % 256


def row_level(x):
    return (x * 37 + 5) % 256


def write_references():
    samples = [deep(x, y, c) for y in range(H) for x in range(W) for c in range(3)]
    with open(path('deep.ppm'), 'wb') as f:
        f.write(b'P6\n%d %d\n65535\n' % (W, H) + struct.pack('>%dH' % len(samples), *samples))
    to_file('deep8.ppm', 'pamdepth', '255', 'deep.ppm')
    header = b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n' % (W, H)
    with open(path('grey_alpha.pam'), 'wb') as f:
        f.write(header + bytes(c for y in range(H) for x in range(W) for c in grey_alpha(x, y)))
    with open(path('row.pgm'), 'wb') as f:
        f.write(b'P5\n%d 1\n255\n' % W + bytes(row_level(x) for x in range(W)))


def make_tool_fixtures():
    for compression, suffix in (('None', ''), ('RLE', '_rle')):
        run('convert', picture('colors.ppm'), '-compress', compression, 'sgi:rgb%s.sgi' % suffix)
        run('convert', picture('alpha.pam'), '-compress', compression, 'sgi:rgba%s.sgi' % suffix)
    run('convert', picture('grey.ppm'), '-type', 'Grayscale', '-compress', 'None', 'sgi:grey.sgi')
    run('convert', picture('colors.ppm'), '-depth', '16', '-compress', 'None', 'sgi:rgb16.sgi')
    with open(picture('grey.ppm'), 'rb') as grey:
        to_file('grey_rle.sgi', 'sh', '-c', 'ppmtopgm | pnmtosgi -rle', stdin=grey)
    to_file('rgb_rle_netpbm.sgi', 'pnmtosgi', '-rle', picture('colors.ppm'))
    to_file('deep16_rle.sgi', 'pnmtosgi', '-rle', 'deep.ppm')


def header(dimension, width, height, channels, storage=1, bytes_per_sample=1):
    fields = struct.pack('>HBBHHHHII', 474, storage, bytes_per_sample, dimension, width, height, channels, 0, 255)
    return fields.ljust(512, b'\0')


def rle(samples):
    """Runs of three or more equal samples, literals between them, a zero count at the end."""
    out, i = b'', 0
    while i < len(samples):
        run_length = 1
        while i + run_length < len(samples) and samples[i + run_length] == samples[i] and run_length < 127:
            run_length += 1
        if run_length >= 3:
            out += bytes([run_length, samples[i]])
            i += run_length
            continue
        start = i
        while i < len(samples) and i - start < 127 and samples[i:i + 3] != bytes([samples[i]]) * 3:
            i += 1
        out += bytes([0x80 | (i - start)]) + samples[start:i]
    return out + b'\0'


def run_length_file(name, dimension, lines, line_order):
    """lines: the encoded lines in table order; line_order: the order they are stored in the file. Lines that
    are equal are stored once and shared by their table entries."""
    stored, offsets = b'', {}
    data_start = 512 + 8 * len(lines)
    for index in line_order:
        if lines[index] not in offsets:
            offsets[lines[index]] = data_start + len(stored)
            stored += lines[index]
    starts = [offsets[line] for line in lines]
    lengths = [len(line) for line in lines]
    height = len(lines) // (2 if dimension == 3 else 1)
    table = struct.pack('>%dI' % len(lines), *starts) + struct.pack('>%dI' % len(lines), *lengths)
    with open(path(name), 'wb') as f:
        f.write(header(dimension, W, height, 2 if dimension == 3 else 1) + table + stored)


def make_hand_fixtures():
    # Grey and alpha; lines stored in reverse order of the tables.
    grey = [bytes(grey_alpha(x, y)[0] for x in range(W)) for y in reversed(range(H))]
    alpha = [bytes(grey_alpha(x, y)[1] for x in range(W)) for y in reversed(range(H))]
    lines = [rle(line) for line in grey + alpha]
    run_length_file('grey_alpha_rle.sgi', 3, lines, reversed(range(len(lines))))

    # Rows 0 and 1 and rows 2 and 3 of this grey picture are equal: their table entries share one stored line.
    rows = [bytes((x * 50 + (y // 2) * 90) % 256 for x in range(W)) for y in reversed(range(H - 1))]
    run_length_file('shared_lines.sgi', 2, [rle(row) for row in rows], range(len(rows)))
    with open(path('shared_lines.pgm'), 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (W, H - 1) + b''.join(reversed(rows)))

    # A single row; the height field is ignored at dimension 1.
    with open(path('row.sgi'), 'wb') as f:
        f.write(header(1, W, 7, 1, storage=0) + bytes(row_level(x) for x in range(W)))


if __name__ == '__main__':
    write_references()
    make_tool_fixtures()
    make_hand_fixtures()
