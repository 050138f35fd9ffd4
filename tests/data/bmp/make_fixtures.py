#!/usr/bin/env python3
"""Writes the reference pictures and the BMP fixtures of this folder (run it from anywhere).

The reference pictures (*.ppm, *.pam) are what the fixtures must decode to; tga/ uses them too.
Files that ImageMagick or netpbm can make are made by them; the rest are written byte by byte.
"""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 13, 5  # odd width: every bit depth needs row padding


def path(name):
    return os.path.join(HERE, name)


def grid(colour):
    return [colour(x, y) for y in range(H) for x in range(W)]


def expand5(v):
    return (v * 255 + 15) // 31


def colors(x, y):
    if y == 1 and x < 6:
        return (200, 30, 40)
    if y == 3 and x >= 4:
        return (10, 220, 90)
    if y == 4:
        return ((x // 3) * 60, 255 - (x // 3) * 50, 128)
    return ((x * 19 + y * 50) % 256, (x * 7 + y * 91) % 256, (255 - x * 13 - y * 17) % 256)


def sixteen(x, y):
    table = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
             (128, 64, 32), (17, 34, 51)]
    return table[(x // 2 + y * 3) % len(table)]


def two(x, y):
    return (250, 240, 10) if (x + y) % 3 == 0 or x > 10 else (5, 20, 120)


def rgb555_values(x, y):
    return ((x * 3 + y) % 32, (x * 5 + y * 7) % 32, (31 - x * 2 - y) % 32)


def rgb555(x, y):
    return tuple(expand5(v) for v in rgb555_values(x, y))


def grey(x, y):
    g = 0 if y == 2 and x < 7 else (x * 19 + y * 40) % 256
    return (g, g, g)


def alpha(x, y):
    return colors(x, y) + ([0, 255, 128, 64, 200][y] if x % 2 else (x * 20) % 256,)


def write_ppm(name, colour):
    with open(path(name), 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (W, H) + bytes(c for p in grid(colour) for c in p))


def write_pam(name, colour):
    header = b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (W, H)
    with open(path(name), 'wb') as f:
        f.write(header + bytes(c for p in grid(colour) for c in p))


def run(*command):
    subprocess.run(command, check=True, cwd=HERE, stderr=subprocess.DEVNULL)


def bmp(name, width, height, bpp, rows, compression=0, header_size=40, masks=None, palette=(), colours_used=0):
    """rows: the file's pixel data rows in file order (bottom-up unless height < 0), unpadded."""
    if compression in (1, 2):
        data = rows
    else:
        stride = (abs(width) * bpp + 31) // 32 * 4
        data = b''.join(r + bytes(stride - len(r)) for r in rows)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack('<IiiHHIIiiII', header_size, width, height, 1, bpp, compression, len(data), 2835, 2835,
                       colours_used, 0)
    after = b''
    if masks is not None:
        packed = struct.pack('<%dI' % len(masks), *masks)
        if header_size == 40:
            after = packed
        else:
            info += packed
    info += bytes(header_size - len(info))
    offset = 14 + len(info) + len(after) + len(table)
    with open(path(name), 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + info + after + table + data)


def bottom_up(colour, pack):
    return [b''.join(pack(colour(x, y), x) for x in range(W)) for y in reversed(range(H))]


def u32(v):
    return struct.pack('<I', v)


def make_reference_pictures():
    write_ppm('colors.ppm', colors)
    write_ppm('sixteen.ppm', sixteen)
    write_ppm('two.ppm', two)
    write_ppm('rgb555.ppm', rgb555)
    write_ppm('grey.ppm', grey)
    write_pam('alpha.pam', alpha)


def make_tool_fixtures():
    run('convert', 'two.ppm', '-type', 'Palette', 'BMP3:pal1.bmp')
    run('convert', 'sixteen.ppm', '-type', 'Palette', 'BMP3:pal4.bmp')
    run('convert', 'colors.ppm', '-type', 'Palette', '-compress', 'None', 'BMP3:pal8.bmp')
    run('convert', 'colors.ppm', '-type', 'Palette', '-compress', 'RLE', 'BMP3:rle8.bmp')
    run('convert', 'colors.ppm', '-type', 'TrueColor', 'BMP3:rgb24.bmp')
    run('convert', 'alpha.pam', '-define', 'bmp3:alpha=true', 'BMP3:argb32.bmp')
    run('convert', 'alpha.pam', 'BMP:v5_argb32.bmp')
    run('convert', 'colors.ppm', 'BMP2:core24.bmp')
    run('convert', 'colors.ppm', '-type', 'Palette', 'BMP2:core8.bmp')
    with open(path('core4.bmp'), 'wb') as out:
        subprocess.run(['ppmtobmp', '-os2', '-bpp', '4', 'sixteen.ppm'], check=True, cwd=HERE, stdout=out,
                       stderr=subprocess.DEVNULL)


def make_hand_fixtures():
    top_down = [b''.join(bytes((b, g, r)) for r, g, b in (colors(x, y) for x in range(W))) for y in range(H)]
    bmp('topdown24.bmp', W, -H, 24, top_down)

    # The top bit of a 5-5-5 pixel is unused: set it on every other pixel.
    def pack555(x, y):
        r, g, b = rgb555_values(x, y)
        return struct.pack('<H', (x % 2) << 15 | r << 10 | g << 5 | b)
    bmp('rgb555.bmp', W, H, 16, [b''.join(pack555(x, y) for x in range(W)) for y in reversed(range(H))])

    def rgba_word(red_shift, green_shift, blue_shift, alpha_shift):
        return lambda p, x: u32(p[0] << red_shift | p[1] << green_shift | p[2] << blue_shift | p[3] << alpha_shift)
    bmp('v4_rgba32.bmp', W, H, 32, bottom_up(alpha, rgba_word(0, 8, 16, 24)), compression=3, header_size=108,
        masks=(0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000))
    # No alpha mask: the alpha is the byte the colour masks leave free, here the lowest.
    bmp('bitfields32.bmp', W, H, 32, bottom_up(alpha, rgba_word(24, 16, 8, 0)), compression=3,
        masks=(0xFF000000, 0x00FF0000, 0x0000FF00))

    # 10 bits per channel, garbage in the two top bits; the expected pixels are in the test.
    tens = [[(0, 1023, 512), (100, 1000, 3), (1023, 0, 0)], [(3, 3, 3), (512, 511, 1), (0, 0, 1023)]]
    rows = [b''.join(u32((i + 1) << 30 | r << 20 | g << 10 | b) for i, (r, g, b) in enumerate(row)) for row in tens]
    bmp('v2_rgb10.bmp', 3, 2, 32, list(reversed(rows)), compression=3, header_size=52,
        masks=(0x3FF00000, 0x000FFC00, 0x000003FF))

    # A 4-bit alpha mask in the top byte, whose low half holds garbage; expected pixels in BmpTest.
    nibbles = [[(255, 0, 0, 15), (0, 255, 0, 8), (0, 0, 255, 0)],
               [(10, 20, 30, 1), (200, 100, 50, 12), (255, 255, 255, 15)]]
    rows = [b''.join(u32(a << 28 | 0x5 << 24 | r << 16 | g << 8 | b) for r, g, b, a in row) for row in nibbles]
    bmp('v5_alpha4.bmp', 3, 2, 32, list(reversed(rows)), compression=3, header_size=124,
        masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xF0000000))

    fours = [[0xF0A5, 0x1234, 0x0FFF], [0x8000, 0xA5A5, 0x0F0F]]
    rows = [b''.join(struct.pack('<H', v) for v in row) for row in fours]
    bmp('v3_argb4444.bmp', 3, 2, 16, list(reversed(rows)), compression=3, header_size=56,
        masks=(0x0F00, 0x00F0, 0x000F, 0xF000))

    # Three colours listed; indices 3 and above are beyond the table.
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    rows = [bytes((0, 1, 2, 3, 255)), bytes((2, 1, 0, 4, 1))]
    bmp('short_palette.bmp', 5, 2, 8, list(reversed(rows)), palette=palette, colours_used=3)

    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    rle8 = bytes([
        0x04, 0x01, 0x00, 0x03, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  # row 0: run, odd absolute + pad, end of line
        0x00, 0x04, 0x03, 0x02, 0x01, 0x00, 0x02, 0x03,              # row 1: even absolute, run
        0x00, 0x02, 0x01, 0x01,                                      # delta 1 right, 1 up
        0x01, 0x02, 0x00, 0x00,                                      # row 2: last pixel, end of line
        0x03, 0x00, 0x00, 0x01])                                     # row 3: run, early end of bitmap
    bmp('rle8_delta.bmp', 8, 4, 8, rle8, compression=1, palette=palette, colours_used=4)

    rle4 = bytes([
        0x05, 0x12, 0x02, 0x03, 0x00, 0x00,                          # row 0: odd run, run, end of line
        0x00, 0x03, 0x30, 0x10, 0x00, 0x05, 0x12, 0x30, 0x20, 0x00,  # row 1: absolute 3, absolute 5 + pad
        0x01, 0x30, 0x00, 0x00,                                      # one pixel from a high nibble, end of line
        0x00, 0x02, 0x01, 0x00, 0x03, 0x33, 0x00, 0x01])             # row 2: delta 1 right, run, end of bitmap
    bmp('rle4_delta.bmp', 9, 3, 4, rle4, compression=2, palette=palette, colours_used=4)


def make_bare_fixtures():
    """Bare DIBs, as the clipboard holds them: bitmap files without their 14-byte file header, whose pixels
    already follow the info header, masks and colour table directly."""
    for name in ('pal4', 'short_palette', 'bitfields32', 'v5_argb32'):
        with open(path(name + '.bmp'), 'rb') as f:
            data = f.read()
        with open(path('bare_%s.dib' % name), 'wb') as f:
            f.write(data[14:])


if __name__ == '__main__':
    make_reference_pictures()
    make_tool_fixtures()
    make_hand_fixtures()
    make_bare_fixtures()
