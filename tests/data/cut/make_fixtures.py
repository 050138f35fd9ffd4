#!/usr/bin/env python3
"""Writes the Dr. Halo fixtures byte by byte from the published layout, with the reference picture (PPM)
each must decode to. Run from this folder: python3 make_fixtures.py"""
import struct

MAX_PACKET = 127


def encode_line(indices):
    """Runs of three or more as run packets, everything else as literal packets, at most 127 pixels each."""
    packets = bytearray()
    literal = []
    i = 0

    def flush():
        for start in range(0, len(literal), MAX_PACKET):
            chunk = literal[start:start + MAX_PACKET]
            packets.append(len(chunk))
            packets.extend(chunk)
        literal.clear()

    while i < len(indices):
        run = 1
        while i + run < len(indices) and indices[i + run] == indices[i] and run < MAX_PACKET:
            run += 1
        if run >= 3:
            flush()
            packets.extend([0x80 | run, indices[i]])
            i += run
        else:
            literal.append(indices[i])
            i += 1
    flush()
    packets.append(0)  # end of line
    return struct.pack('<H', len(packets)) + packets


def cut_file(rows):
    data = bytearray(struct.pack('<HHH', len(rows[0]), len(rows), 0))
    for row in rows:
        data += encode_line(row)
    return data


def pal_file(colors, max_levels, subtype=0):
    """Header, then R, G, B words; an entry that would straddle a 512-byte block starts the next block."""
    header = b'AH' + struct.pack('<HHBBHHHHHH', 0xE3, 0, 0x0A, subtype, 0, 0, len(colors) - 1, *max_levels)
    header += b'Dr. Halo' + bytes(12)
    data = bytearray(header)
    for color in colors:
        if len(data) % 512 + 6 > 512:
            data += bytes(512 - len(data) % 512)
        data += struct.pack('<HHH', *color)
    return data


def scaled(level, maximum):
    return (level * 255 + maximum // 2) // maximum


def ppm(rows, colors):
    data = bytearray(b'P6\n%d %d\n255\n' % (len(rows[0]), len(rows)))
    for row in rows:
        for index in row:
            data += bytes(colors[index])
    return data


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


# 256 colours of 8-bit levels over four blocks; odd width, runs and literals mixed.
pal8_colors = [((i * 7) % 256, (255 - i) % 256, (i * 45 + 3) % 256) for i in range(256)]
pal8_rows = [[(x * 19 + y * 31) % 256 if x % 5 else y * 50 for x in range(13)] + [200, 200, 200] for y in range(5)]
write('pal8.cut', cut_file(pal8_rows))
write('pal8.pal', pal_file(pal8_colors, (255, 255, 255)))
write('pal8.ppm', ppm(pal8_rows, pal8_colors))

# 16 colours of 6-bit VGA levels; lines of 300 pixels, longer than one packet holds.
vga_colors = [(i * 4, 63 - i * 4, (i * 21) % 64) for i in range(16)]
vga_rows = [[(x // 40 + y) % 16 for x in range(260)] + [(x + y) % 16 for x in range(40)] for y in range(3)]
write('vga.cut', cut_file(vga_rows))
write('vga.pal', pal_file(vga_colors, (63, 63, 63)))
write('vga.ppm', ppm(vga_rows, [tuple(scaled(c, 63) for c in color) for color in vga_colors]))

# No palette beside it: index i shows grey level i.
grey_rows = [[(x * 16 + y) % 256 for x in range(16)] for y in range(16)]
write('grey.cut', cut_file(grey_rows))
write('grey.ppm', ppm(grey_rows, [(i, i, i) for i in range(256)]))
