#!/usr/bin/env python3
"""Writes the ICO and CUR fixtures of this folder (see README.md); run it here. Needs ImageMagick 6.

Also a module: ../ani/make_fixtures.py builds its frames with dib() and icon_file().
"""
import os
import struct
import subprocess
import sys

CONVERT = '/usr/bin/convert'


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def write_pam(name, width, height, pixels):
    header = 'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (width, height)
    write(name, header.encode() + b''.join(bytes(p) for p in pixels))


def packed_rows(rows, depth):
    """Rows (top first) of values packed depth bits each, leftmost highest, stored bottom-up, each padded
    to 4 bytes."""
    out = b''
    for row in reversed(rows):
        if depth == 24:
            data = b''.join(bytes((b, g, r)) for r, g, b in row)
        elif depth == 32:
            data = b''.join(bytes((b, g, r, a)) for r, g, b, a in row)
        else:
            bits = ''.join(format(v, '0%db' % depth) for v in row)
            bits += '0' * (-len(bits) % 8)
            data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        out += data + b'\0' * (-len(data) % 4)
    return out


def dib(depth, rows, mask, palette=(), colors_used=None):
    """A BITMAPINFOHEADER icon image: colour rows (palette indices, (r, g, b) or (r, g, b, a)), the AND
    mask rows of 0 and 1, and the colour table."""
    width, height = len(rows[0]), len(rows)
    if colors_used is None:
        colors_used = len(palette)
    header = struct.pack('<IiiHHIIiiII', 40, width, 2 * height, 1, depth, 0, 0, 0, 0, colors_used, 0)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + packed_rows(rows, depth) + packed_rows(mask, 1)


def icon_file(images, kind=1, directory=None):
    """An ICO (kind 1) or CUR (kind 2) file of (width, height, image bytes); directory optionally gives
    each entry's 8 leading directory bytes instead of the honest ones."""
    offset = 6 + 16 * len(images)
    head = struct.pack('<HHH', 0, kind, len(images))
    body = b''
    for i, (width, height, data) in enumerate(images):
        lead = directory[i] if directory else struct.pack('<BBBBHH', width % 256, height % 256, 0, 0, 1, 32)
        head += lead + struct.pack('<II', len(data), offset + len(body))
        body += data
    return head + body


def solid(width, height, value):
    return [[value] * width for _ in range(height)]


def clear_mask(width, height):
    return solid(width, height, 0)


# The colours the masked fixtures use; IcoTest and AniTest name the same ones.
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
TEAL, OLIVE, PLUM = (0, 128, 128), (128, 128, 0), (142, 69, 133)


def masked_rgb24():
    """5 × 3, 24 bits: each row shows all mask cases: colour (mask 0), black under the mask (the
    background), colour under the mask (background XOR colour)."""
    rows = [[TEAL, BLACK, OLIVE, BLACK, PLUM],
            [BLACK, PLUM, TEAL, OLIVE, BLACK],
            [OLIVE, TEAL, BLACK, PLUM, WHITE]]
    mask = [[0, 1, 1, 0, 0],
            [1, 0, 0, 1, 1],
            [0, 0, 1, 1, 1]]
    return dib(24, rows, mask)


def masked_mono():
    """The classic cursor: 1 bit, black and white, every pairing of colour and mask bit; 9 wide so
    that the rows span two bytes."""
    rows = [[0, 1, 0, 1, 0, 1, 0, 1, 1],
            [1, 1, 0, 0, 1, 1, 0, 0, 0]]
    mask = [[0, 0, 1, 1, 0, 0, 1, 1, 1],
            [1, 1, 1, 1, 0, 0, 0, 0, 1]]
    return dib(1, rows, mask, [BLACK, WHITE])


def unused_alpha32():
    """3 × 2, 32 bits with every alpha byte 0: the mask decides."""
    rows = [[TEAL + (0,), BLACK + (0,), OLIVE + (0,)],
            [PLUM + (0,), WHITE + (0,), TEAL + (0,)]]
    mask = [[0, 1, 1],
            [0, 0, 1]]
    return dib(32, rows, mask)


def table24():
    """2 × 2, 24 bits with a 3-colour table that the pixels come after."""
    return dib(24, [[TEAL, OLIVE], [PLUM, WHITE]], clear_mask(2, 2), [(1, 2, 3), (4, 5, 6), (7, 8, 9)])


def choice():
    """Five images: the shown one is the first 4 × 4 24-bit image (teal), ahead of a 4-bit, an 8-bit
    and a later 24-bit one of the same size, and of a 2 × 2 one whose directory claims 256 × 256."""
    def paletted(depth, color):
        return dib(depth, solid(4, 4, 1), clear_mask(4, 4), [BLACK, color])
    images = [(4, 4, paletted(4, PLUM)),
              (4, 4, dib(24, solid(4, 4, TEAL), clear_mask(4, 4))),
              (0, 0, dib(32, solid(2, 2, WHITE + (255,)), clear_mask(2, 2))),
              (4, 4, dib(24, solid(4, 4, OLIVE), clear_mask(4, 4))),
              (4, 4, paletted(8, PLUM))]
    return icon_file(images)


def cursor():
    """The 1-bit cursor as a CUR file: hot spot (4, 1) where icons keep planes and depth."""
    return icon_file([(9, 2, masked_mono())], kind=2, directory=[struct.pack('<BBBBHH', 9, 2, 2, 0, 4, 1)])


def sources():
    """16 × 16 pictures for ImageMagick: 2 opaque colours; 12 colours and transparency; 100 colours and
    transparency; varied colours with every alpha level."""
    two, few, many, alpha = [], [], [], []
    for y in range(16):
        for x in range(16):
            hole = (x + y) % 7 == 0
            two.append((255, 255, 255, 255) if (x // 4 + y // 4) % 2 else (20, 40, 200, 255))
            few.append((0, 0, 0, 0) if hole else ((x % 4) * 80, (y % 3) * 120, 60, 255))
            many.append((0, 0, 0, 0) if hole else (x % 10 * 25, y % 10 * 25, 90, 255))
            alpha.append((x * 16, y * 16, 200 - x * y % 150, 0 if hole else (x * 17 + y * 3) % 256))
    for name, pixels in (('two', two), ('few', few), ('many', many), ('alpha', alpha)):
        write_pam(name + '.pam', 16, 16, pixels)


def imagemagick_fixtures():
    sources()
    commands = [
        ['two.pam', '-alpha', 'off', '-type', 'Palette', 'pal1.ico'],
        ['few.pam', '-type', 'PaletteAlpha', 'pal4.ico'],
        ['many.pam', '-type', 'PaletteAlpha', 'pal8.ico'],
        ['alpha.pam', '-define', 'icon:auto-resize=16,24,20', 'alpha32.ico'],
        ['alpha.pam', '-filter', 'point', '-define', 'icon:auto-resize=16,256', 'png256.ico'],
    ]
    for args in commands:
        subprocess.run([CONVERT] + args, check=True)
    for name in ('two', 'few', 'many', 'alpha'):
        os.remove(name + '.pam')


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    imagemagick_fixtures()
    write('rgb24_mask.ico', icon_file([(5, 3, masked_rgb24())]))
    write('mono_mask.ico', icon_file([(9, 2, masked_mono())]))
    write('unused_alpha32.ico', icon_file([(3, 2, unused_alpha32())]))
    write('table24.ico', icon_file([(2, 2, table24())]))
    write('choice.ico', choice())
    write('cursor.cur', cursor())


if __name__ == '__main__':
    sys.exit(main())
