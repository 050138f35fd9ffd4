#!/usr/bin/env python3
"""Writes the Autodesk Animator and Animator Pro fixtures byte by byte from the published layouts, with the
reference picture (PPM) each must decode to. Run from this folder: python3 make_fixtures.py"""
import struct

WIDTH, HEIGHT = 7, 5


def picture():
    """Indices that touch both ends of the palette and differ from their neighbours."""
    return bytes((x * 37 + y * 101 + (255 if (x, y) == (6, 4) else 0)) % 256 for y in range(HEIGHT) for x in range(WIDTH))


def ppm(pixels, colors):
    data = bytearray(b'P6\n%d %d\n255\n' % (WIDTH, HEIGHT))
    for index in pixels:
        data += bytes(colors[index])
    return data


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def animator(pixels, palette6):
    header = struct.pack('<HHHhhBBI', 0x9119, WIDTH, HEIGHT, 0, 0, 8, 0, len(pixels)) + bytes(16)
    return header + bytes(level for color in palette6 for level in color) + pixels


def chunk(kind, body):
    if len(body) % 2:
        body += b'\0'  # chunks keep an even length
    return struct.pack('<IH', 6 + len(body), kind) + body


def animator_pro(chunks):
    body = b''.join(chunks)
    header = struct.pack('<IHHHhhIB', 64 + len(body), 0x9500, WIDTH, HEIGHT, 0, 0, 0, 8) + bytes(45)
    return header + body


pixels = picture()

# Animator: 6-bit VGA levels, 63 shown as 255.
palette6 = [(i % 64, 63 - i % 64, (i * 5) % 64) for i in range(256)]
write('animator.cel', animator(pixels, palette6))
write('animator.ppm', ppm(pixels, [tuple((c * 255 + 31) // 63 for c in color) for color in palette6]))

# Animator Pro: 8-bit levels in a palette chunk (after a version word), then a pixel chunk.
palette8 = [((i * 3) % 256, (i * 7 + 1) % 256, 255 - i) for i in range(256)]
palette_chunk = chunk(0, struct.pack('<H', 0) + bytes(level for color in palette8 for level in color))
write('pro.pic', animator_pro([palette_chunk, chunk(1, pixels)]))
write('pro.ppm', ppm(pixels, palette8))

# Animator Pro with an unknown chunk first and the palette after the pixels.
write('pro_palette_last.pic', animator_pro([chunk(7, b'skip me'), chunk(1, pixels), palette_chunk]))
