#!/usr/bin/env python3
"""Writes the TGA fixtures of this folder from the reference pictures in ../bmp (run it from anywhere).

Files that ImageMagick or netpbm can make are made by them; the rest are written byte by byte.
"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, '..', 'bmp')


def path(name):
    return os.path.join(HERE, name)


def read_ppm(name):
    """Pixels of a P6 written by ../bmp/make_fixtures.py, rows top down."""
    with open(os.path.join(PICTURES, name), 'rb') as f:
        magic, width, height, maxval, data = f.read().split(maxsplit=4)
    width, height = int(width), int(height)
    pixels = [tuple(data[3 * i:3 * i + 3]) for i in range(width * height)]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def run(*command, stdout=None):
    subprocess.run(command, check=True, cwd=HERE, stdout=stdout, stderr=subprocess.DEVNULL)


def tga(name, image_type, width, height, bits, data, descriptor=0, image_id=b'', map_first=0, map_entries=(),
        map_bits=0):
    colour_map = b''.join(map_entries)
    header = struct.pack('<BBBHHBHHHHBB', len(image_id), 1 if map_bits else 0, image_type, map_first,
                         len(map_entries), map_bits, 0, 0, width, height, bits, descriptor)
    with open(path(name), 'wb') as f:
        f.write(header + image_id + colour_map + data)


def rle(pixels):
    """One run-length stream over the whole picture: packets run across row ends."""
    out, i = b'', 0
    while i < len(pixels):
        run_length = 1
        while i + run_length < len(pixels) and pixels[i + run_length] == pixels[i] and run_length < 128:
            run_length += 1
        if run_length > 1:
            out += bytes([0x80 | (run_length - 1)]) + pixels[i]
        else:
            raw = 1
            while i + raw < len(pixels) and pixels[i + raw] != pixels[i + raw - 1] and raw < 128:
                raw += 1
            if i + raw < len(pixels):
                raw -= 1  # the last one starts the next run
            raw = max(raw, 1)
            out += bytes([raw - 1]) + b''.join(pixels[i:i + raw])
        i += run_length if run_length > 1 else raw
    return out


def bgr(p):
    return bytes((p[2], p[1], p[0]))


def five(v):
    return (v * 31 + 127) // 255  # exact inverse for values that are 5-bit expansions


def pack555(p, attribute):
    r, g, b = (five(c) for c in p)
    return struct.pack('<H', attribute << 15 | r << 10 | g << 5 | b)


def bottom_up(rows):
    return [p for row in reversed(rows) for p in row]


def make_tool_fixtures():
    # ImageMagick 6.9 writes the rows as they are in memory, top row first and left to right, whatever
    # origin the header states (bottom left unless -orient says otherwise); -flip and -flop put them
    # in the order that the stated origin requires.
    colors, alpha, grey = (os.path.join(PICTURES, n) for n in ('colors.ppm', 'alpha.pam', 'grey.ppm'))
    for compression, suffix in (('None', ''), ('RLE', '_rle')):
        run('convert', colors, '-flip', '-compress', compression, 'true24%s.tga' % suffix)
        run('convert', alpha, '-flip', '-compress', compression, 'true32%s.tga' % suffix)
        run('convert', colors, '-flip', '-type', 'Palette', '-compress', compression, 'map24%s.tga' % suffix)
        run('convert', grey, '-flip', '-type', 'Grayscale', '-compress', compression, 'grey%s.tga' % suffix)
    for orientation, order, name in (('TopLeft', [], 'top_left'), ('TopRight', ['-flop'], 'top_right'),
                                     ('BottomRight', ['-flip', '-flop'], 'bottom_right')):
        run('convert', colors, *order, '-orient', orientation, '-compress', 'None', 'origin_%s.tga' % name)
    with open(path('id_rle.tga'), 'wb') as out:
        run('ppmtotga', '-name', 'colors', '-rgb', colors, stdout=out)
    with open(path('map15_rle.tga'), 'wb') as out:
        run('ppmtotga', '-name', 'rgb555', '-cmap16', os.path.join(PICTURES, 'rgb555.ppm'), stdout=out)


def make_hand_fixtures():
    width, height, colors = read_ppm('colors.ppm')
    tga('rle_across_rows.tga', 10, width, height, 24, rle([bgr(p) for p in bottom_up(colors)]))

    # An image ID and a colour map that a true colour image must skip; the attribute bit set on some pixels.
    _, _, rgb555 = read_ppm('rgb555.ppm')
    pixels = [pack555(p, i % 2) for i, p in enumerate(bottom_up(rgb555))]
    tga('rgb555.tga', 2, width, height, 16, b''.join(pixels), image_id=b'skip me', map_bits=24,
        map_entries=[b'\x01\x02\x03'] * 3)

    # Colour maps that start at a first index; 32-bit entries with alpha, 16-bit entries with 16-bit indices.
    table = sorted(set(p for row in colors for p in row))
    first = 10
    entries = [bgr(p) + bytes((i * 5 % 256,)) for i, p in enumerate(table)]
    indices = bytes(first + table.index(p) for p in bottom_up(colors))
    tga('map32_first.tga', 1, width, height, 8, indices, map_first=first, map_entries=entries, map_bits=32)

    table = sorted(set(p for row in rgb555 for p in row))
    first = 1000
    entries = [pack555(p, 1) for p in table]
    indices = [struct.pack('<H', first + table.index(p)) for p in bottom_up(rgb555)]
    tga('map16_first_rle.tga', 9, width, height, 16, rle(indices), map_first=first, map_entries=entries,
        map_bits=16)

    # Grey and alpha, rows top down.
    _, _, grey = read_ppm('grey.ppm')
    pixels = bytes(c for y, row in enumerate(grey) for x, p in enumerate(row) for c in (p[0], (x * 40 + y) % 256))
    tga('grey_alpha16.tga', 3, width, height, 16, pixels, descriptor=0x28)


if __name__ == '__main__':
    make_tool_fixtures()
    make_hand_fixtures()
