#!/usr/bin/env python3
"""Writes the integer RLA fixtures of this folder byte by byte (run it from anywhere); float_fixtures.py makes the
float ones with oiiotool.

Those without a matte decode to ../bmp/colors.ppm (see its README). Those with one store their colours multiplied by
it, as renderers do; oiio_references.py writes what OpenImageIO decodes them to.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..')
HEADER_SIZE = 740
NEW_REVISION = 0xFFFE


def read_netpbm(name):
    """Rows top down of a P6 or a 4-channel P7; samples of 8 or 16 bits; every pixel a tuple of its channels."""
    with open(os.path.join(DATA, name), 'rb') as f:
        data = f.read()
    if data.startswith(b'P7'):
        head, body = data.split(b'ENDHDR\n', 1)
        fields = dict(line.split(b' ', 1) for line in head.split(b'\n')[1:] if b' ' in line)
        width, height, maxval, depth = (int(fields[k]) for k in (b'WIDTH', b'HEIGHT', b'MAXVAL', b'DEPTH'))
    else:
        _, width, height, maxval, body = data.split(maxsplit=4)
        width, height, maxval, depth = int(width), int(height), int(maxval), 3
    size = 2 if maxval > 255 else 1
    samples = [int.from_bytes(body[i * size:(i + 1) * size], 'big') for i in range(width * height * depth)]
    pixels = [tuple(samples[i * depth:(i + 1) * depth]) for i in range(width * height)]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def rle(data):
    """Signed counts: n >= 0 repeats the next byte n + 1 times, n < 0 copies -n bytes; at most 128 either way."""
    out, i = b'', 0
    while i < len(data):
        count = 1
        while i + count < len(data) and data[i + count] == data[i] and count < 128:
            count += 1
        if count >= 2:
            out += struct.pack('>bB', count - 1, data[i])
            i += count
            continue
        start = i
        while i < len(data) and i - start < 128 and data[i:i + 2] != bytes([data[i]]) * 2:
            i += 1
        out += struct.pack('>b', start - i) + data[start:i]
    return out


def channel_record(samples, bits):
    """Wider samples are stored as two byte planes, most significant first, each encoded on its own (OpenImageIO
    refuses runs across them)."""
    if bits > 8:
        encoded = rle(bytes(s >> 8 for s in samples)) + rle(bytes(s & 0xFF for s in samples))
    else:
        encoded = rle(bytes(samples))
    return struct.pack('>H', len(encoded)) + encoded


def header(width, height, colour_bits=8, matte=0, matte_bits=8, aux=0, revision=NEW_REVISION, left=0, bottom=0,
           margin=0):
    """The full window is the active one widened by margin on every side."""
    active = (left, left + width - 1, bottom, bottom + height - 1)
    window = (left - margin, left + width - 1 + margin, bottom - margin, bottom + height - 1 + margin)
    fields = struct.pack('>8h', window[0], window[1], window[2], window[3], *active)
    fields += struct.pack('>5hH', 1, 0 if colour_bits == 8 else 1, 3, matte, aux, revision)
    fields = fields.ljust(28, b'\0') + b'2.2'.ljust(16, b'\0')
    fields = fields.ljust(580, b'\0') + b'rgb'.ljust(32, b'\0')
    if revision == NEW_REVISION:
        fields = fields.ljust(658, b'\0') + struct.pack('>5h', colour_bits, 0, matte_bits, 0, 8)
    return fields.ljust(HEADER_SIZE, b'\0')


def premultiplied(rows, matte_bits):
    """Pixels of 3 colour samples and a matte, the colours multiplied by the matte and rounded."""
    top = (1 << matte_bits) - 1
    return [[tuple((c * p[3] + top // 2) // top for c in p[:3]) + (p[3],) for p in row] for row in rows]


def rla(name, rows, colour_bits=8, matte=0, matte_bits=8, aux=0, top_line_first=False, multiply=True, **window):
    """rows: top down, pixels of 3 colour samples then the matte, which is multiplied in unless told not to; aux
    channels hold a constant."""
    if matte and multiply:
        rows = premultiplied(rows, matte_bits)
    width, height = len(rows[0]), len(rows)
    lines = []
    for row in reversed(rows):  # line 0 is the bottom one
        line = b''.join(channel_record([p[c] for p in row], colour_bits) for c in range(3))
        if matte:
            line += channel_record([p[3] for p in row], matte_bits)
        line += channel_record([7] * width, 8) * aux
        lines.append(line)
    start = HEADER_SIZE + 4 * height
    offsets, stored = [0] * height, b''
    for index in (reversed(range(height)) if top_line_first else range(height)):
        offsets[index] = start + len(stored)
        stored += lines[index]
    head = header(width, height, colour_bits, matte, matte_bits, aux, **window)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(head + struct.pack('>%dI' % height, *offsets) + stored)


def widened(rows):
    return [[tuple(s * 257 for s in p) for p in row] for row in rows]


def main():
    colors = read_netpbm('bmp/colors.ppm')
    alpha = read_netpbm('bmp/alpha.pam')
    rla('rgb.rla', colors)
    rla('rgba.rla', alpha, matte=1)
    # An older file: no bit depths in the header; the active window sits inside a larger full window.
    rla('old_revision.rla', colors, revision=0, left=40, bottom=25, margin=3)
    # Auxiliary channels after the matte; the lines are stored top first, against the order of the table.
    rla('aux_top_first.rpf', alpha, matte=1, aux=2, top_line_first=True)
    # 16-bit colour with an 8-bit matte, and 16-bit colour and matte.
    deep = read_netpbm('sgi/deep.ppm')
    matte = [[(x * 20 + y * 51) % 256 for x in range(len(deep[0]))] for y in range(len(deep))]
    rla('deep16.rla', [[p + (matte[y][x],) for x, p in enumerate(row)] for y, row in enumerate(deep)],
        colour_bits=16, matte=1)
    rla('rgba16.rla', widened(alpha), colour_bits=16, matte=1, matte_bits=16)
    # 10-bit colour, the levels of colors.ppm rounded; and colour and matte of 10 bits.
    rla('rgb10.rla', [[tuple((s * 1023 + 127) // 255 for s in p) for p in row] for row in colors], colour_bits=10)
    matte10 = [[(x * 83 + y * 201) % 1024 for x in range(len(deep[0]))] for y in range(len(deep))]
    rla('deep10.rla', [[tuple(s >> 6 for s in p) + (matte10[y][x],) for x, p in enumerate(row)]
                       for y, row in enumerate(deep)], colour_bits=10, matte=1, matte_bits=10)
    # Stored as they are: no cover, full cover, the faintest one, a colour above its matte, a half-way rounding.
    rla('mattes.rla', [[(9, 200, 0, 0), (10, 20, 30, 255), (1, 0, 1, 1), (200, 100, 50, 150), (64, 63, 1, 128)]],
        matte=1, multiply=False)


if __name__ == '__main__':
    main()
