#!/usr/bin/env python3
"""Writes the TIFF fixtures of this folder (run it from anywhere).

Files are made by the libtiff tools (ppm2tiff, tiffcp, tiffset, fax2tiff) and ImageMagick 6 (`convert`) from small
pictures this script draws; the two CCITT modified Huffman files and the ThunderScan file, which no tool
writes, are assembled byte by byte from the published code tables.
"""
import os
import random
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = tempfile.mkdtemp()


def out(name):
    return os.path.join(HERE, name)


def tmp(name):
    return os.path.join(WORK, name)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)


def draw_sources():
    rng = random.Random(7)
    noise = bytes(rng.randrange(256) for _ in range(13 * 9 * 3))
    write(tmp('colors.ppm'), b'P6\n13 9\n255\n' + noise)
    # Colours that are multiples of 5 and alphas that are multiples of 51 premultiply and divide back exactly.
    rgba = bytearray()
    for _ in range(13 * 9):
        rgba += bytes([5 * rng.randrange(52) for _ in range(3)] + [51 * rng.randrange(6)])
    write(tmp('alpha.pam'), b'P7\nWIDTH 13\nHEIGHT 9\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' + rgba)
    deep = bytes(rng.randrange(256) for _ in range(13 * 9 * 8))
    write(tmp('deep.ppm'), b'P6\n13 9\n65535\n' + deep[:13 * 9 * 6])
    write(tmp('deep.pgm'), b'P5\n13 9\n65535\n' + deep[:13 * 9 * 2])
    write(tmp('deep.pam'), b'P7\nWIDTH 13\nHEIGHT 9\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n' + deep)
    wide = bytearray()
    for y in range(21):
        for x in range(37):
            wide += bytes([x * 7, y * 12, (x * y) % 256])
    write(tmp('wide.ppm'), b'P6\n37 21\n255\n' + wide)
    ramp = bytes((x * 20 + y * 3) % 256 for y in range(9) for x in range(13))
    write(tmp('ramp.pgm'), b'P5\n13 9\n255\n' + ramp)
    bits = bytearray()
    for y in range(20):
        row = [((x // (y % 5 + 1)) + y) % 3 == 0 for x in range(40)]
        bits += bytes(sum(row[x + i] << (7 - i) for i in range(8)) for x in range(0, 40, 8))
    write(tmp('page.pbm'), b'P4\n40 20\n' + bits)


def convert(source, name, *options):
    run('convert', tmp(source), *options, out(name))


def tiffcp(source, name, *options):
    run('tiffcp', *options, source if os.path.isabs(source) else out(source), out(name))


def first_strip(path):
    """The bytes of the only strip of a little-endian TIFF."""
    data = open(path, 'rb').read()
    (ifd,) = struct.unpack_from('<I', data, 4)
    (count,) = struct.unpack_from('<H', data, ifd)
    fields = {}
    for i in range(count):
        tag, kind, n, value = struct.unpack_from('<HHII', data, ifd + 2 + 12 * i)
        fields[tag] = value
    return data[fields[273]:fields[273] + fields[279]]


def patch_compression(source, name, code):
    """The file with the value of its Compression field replaced (a little-endian file by tiffcp)."""
    data = bytearray(open(out(source), 'rb').read())
    (ifd,) = struct.unpack_from('<I', data, 4)
    (count,) = struct.unpack_from('<H', data, ifd)
    for i in range(count):
        entry = ifd + 2 + 12 * i
        if struct.unpack_from('<H', data, entry)[0] == 259:
            struct.pack_into('<H', data, entry + 8, code)
    write(out(name), data)


def tiff(name, width, height, entries, strips):
    """A little-endian TIFF with the given (tag, type, values) entries and strips, the directory last."""
    strips_at = 8
    body = b''.join(strips)
    ifd = strips_at + len(body) + len(body) % 2
    offsets, position = [], strips_at
    for strip in strips:
        offsets.append(position)
        position += len(strip)
    entries = entries + [(256, 3, [width]), (257, 3, [height]), (273, 4, offsets),
                         (279, 4, [len(s) for s in strips])]
    entries.sort()
    sizes = {3: 2, 4: 4}
    extra_at = ifd + 2 + 12 * len(entries) + 4
    directory, extra = b'', b''
    for tag, kind, values in entries:
        packed = b''.join(struct.pack('<H' if kind == 3 else '<I', v) for v in values)
        if len(packed) <= 4:
            directory += struct.pack('<HHI', tag, kind, len(values)) + packed.ljust(4, b'\0')
        else:
            directory += struct.pack('<HHII', tag, kind, len(values), extra_at + len(extra))
            extra += packed
    data = b'II*\0' + struct.pack('<I', ifd) + body + b'\0' * (len(body) % 2)
    write(out(name), data + struct.pack('<H', len(entries)) + directory + b'\0\0\0\0' + extra)


# T.4 modified Huffman terminating codes for the run lengths the bilevel pattern below needs.
WHITE_CODES = {0: '00110101', 1: '000111', 2: '0111', 3: '1000', 4: '1011', 5: '1100', 6: '1110', 7: '1111',
               8: '10011'}
BLACK_CODES = {0: '0000110111', 1: '010', 2: '11', 3: '10', 4: '011', 5: '0011', 6: '0010', 7: '00011',
               8: '000101'}
# libtiff reads up to 13 bits ahead of a code and, in the word-aligned variant, skips what it holds past a row
# modulo 16 bits: rows are chosen so that their padding is longer than that look-ahead.
MH_ROWS = ['..##.#...#######.######', '#..#....#######.....###', '....########.#.######..',
           '.#..##...###....#####..', '....#######.....#######']


def runs(row):
    """Alternating white and black run lengths, starting with white (possibly 0)."""
    lengths, colour, length = [], '.', 0
    for pixel in row:
        if pixel != colour:
            lengths.append(length)
            colour, length = pixel, 0
        length += 1
    return lengths + [length]


def modified_huffman(alignment_bits):
    """Each row's codes, padded with zero bits to the alignment (8: CCITTRLE, 16: CCITTRLEW)."""
    data = b''
    for row in MH_ROWS:
        bits = ''.join((WHITE_CODES if i % 2 == 0 else BLACK_CODES)[n] for i, n in enumerate(runs(row)))
        bits += '0' * (-len(bits) % alignment_bits)
        data += int(bits, 2).to_bytes(len(bits) // 8, 'big')
    return data


def bilevel_entries(compression):
    return [(258, 3, [1]), (259, 3, [compression]), (262, 3, [0]), (277, 3, [1]), (278, 3, [len(MH_ROWS)])]


def thunderscan_row(row):
    """ThunderScan codes: runs of the last value, packed 2-bit and 3-bit deltas, raw values. libtiff loses a run
    that ends its row, so the last pixel of a row is never part of a run."""
    codes, last, i = b'', 0, 0
    while i < len(row):
        run = 0
        while i + run < len(row) - 1 and row[i + run] == last and run < 63:
            run += 1
        if run >= 2:
            codes += bytes([run])
            i += run
            continue
        small = [row[j] - row[j - 1] if j else row[0] - last for j in range(i, min(i + 3, len(row)))]
        if len(small) == 3 and all(abs(d) <= 1 for d in small):
            codes += bytes([0x40 | sum({0: 0, 1: 1, -1: 3}[d] << (4 - 2 * k) for k, d in enumerate(small))])
            i, last = i + 3, row[i + 2]
        elif len(small) >= 2 and all(abs(d) <= 3 for d in small[:2]):
            codes += bytes([0x80 | sum((d & 7) << (3 - 3 * k) for k, d in enumerate(small[:2]))])
            i, last = i + 2, row[i + 1]
        else:
            codes += bytes([0xC0 | row[i]])
            i, last = i + 1, row[i]
    return codes


def ycbcr_blocks(ppm, width, height):
    """Pixels of a P6 as YCbCr (ITU-R BT.601, full range) in 2x2 blocks: four Y, then the mean Cb and Cr."""
    data = open(ppm, 'rb').read().split(maxsplit=4)[4]
    def pixel(x, y):
        x, y = min(x, width - 1), min(y, height - 1)
        r, g, b = data[3 * (y * width + x):3 * (y * width + x) + 3]
        return (0.299 * r + 0.587 * g + 0.114 * b, -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                0.5 * r - 0.418688 * g - 0.081312 * b + 128)
    def byte(value):
        return max(0, min(255, round(value)))
    blocks = b''
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            quad = [pixel(x + dx, y + dy) for dy in (0, 1) for dx in (0, 1)]
            blocks += bytes([byte(p[0]) for p in quad] + [byte(sum(p[c] for p in quad) / 4) for c in (1, 2)])
    return blocks


THUNDER_ROWS = [[0, 0, 0, 0, 5, 6, 7, 6, 9, 12, 3, 3, 3],
                [15, 14, 13, 12, 12, 12, 12, 12, 11, 9, 1, 0, 2],
                [7, 7, 8, 8, 9, 10, 13, 15, 15, 15, 15, 15, 15],
                [1, 4, 1, 4, 1, 4, 2, 3, 2, 3, 0, 0, 8]]


def check_decodes_to(name, rows):
    """ImageMagick must read the hand-made file as the grey levels it was made from."""
    grey = subprocess.run(['convert', out(name), '-depth', '8', 'gray:-'], check=True, capture_output=True).stdout
    assert grey == bytes(level for row in rows for level in row), name


def main():
    draw_sources()
    run('ppm2tiff', '-c', 'none', tmp('colors.ppm'), out('rgb8.tif'))
    tiffcp('rgb8.tif', 'rgb8-bigendian.tif', '-B')
    tiffcp('rgb8.tif', 'rgb8-packbits.tif', '-c', 'packbits', '-r', '4')
    tiffcp('rgb8.tif', 'rgb8-deflate.tif', '-c', 'zip:2', '-r', '4')
    patch_compression('rgb8-deflate.tif', 'rgb8-old-deflate.tif', 32946)
    tiffcp('rgb8.tif', 'rgb8-jpeg.tif', '-c', 'jpeg:90')
    tiffcp('rgb8.tif', 'rgb8-separate.tif', '-p', 'separate')
    run('ppm2tiff', '-c', 'none', tmp('wide.ppm'), tmp('wide.tif'))
    tiffcp(tmp('wide.tif'), 'rgb8-tiles.tif', '-c', 'zip:2', '-t', '-w', '16', '-l', '16')
    convert('colors.ppm', 'rgb8-bottom-left.tif', '-orient', 'bottom-left', '-compress', 'none')
    for orientation in range(2, 9):
        name = 'rgb8-orientation-%d.tif' % orientation
        tiffcp('rgb8.tif', name)
        run('tiffset', '-s', '274', str(orientation), out(name))
    convert('deep.ppm', 'rgb16.tif', '-compress', 'zip')
    convert('alpha.pam', 'rgba8.tif', '-compress', 'none')
    convert('alpha.pam', 'rgba8-associated.tif', '-define', 'tiff:alpha=associated', '-compress', 'none')
    convert('deep.pam', 'rgba16.tif', '-compress', 'zip')
    convert('colors.ppm', 'cmyk8.tif', '-colorspace', 'CMYK', '-compress', 'none')
    run('ppm2tiff', '-c', 'none', tmp('ramp.pgm'), out('grey8.tif'))
    convert('ramp.pgm', 'grey8-min-is-white.tif', '-define', 'quantum:polarity=min-is-white', '-compress', 'none')
    for depth in ('2', '4'):
        convert('ramp.pgm', 'grey%s.tif' % depth, '-depth', depth, '-compress', 'none')
    convert('deep.pgm', 'grey16.tif', '-compress', 'none')
    convert('colors.ppm', 'palette8.tif', '-type', 'palette', '-compress', 'none')
    convert('colors.ppm', 'palette4.tif', '-colors', '16', '-type', 'palette', '-compress', 'none')
    convert('colors.ppm', 'palette2.tif', '-colors', '4', '-type', 'palette', '-compress', 'rle')
    convert('colors.ppm', 'palette1.tif', '-colors', '2', '-type', 'palette', '-compress', 'none')
    run('ppm2tiff', '-c', 'none', tmp('page.pbm'), tmp('page.tif'))
    tiffcp(tmp('page.tif'), 'bilevel.tif')
    tiffcp(tmp('page.tif'), 'g3-1d.tif', '-c', 'g3:1d')
    tiffcp(tmp('page.tif'), 'g3-2d.tif', '-c', 'g3:2d:fill')
    tiffcp(tmp('page.tif'), tmp('page-g3.tif'), '-c', 'g3:1d:fill')
    write(tmp('page.g3'), first_strip(tmp('page-g3.tif')))
    run('fax2tiff', '-M', '-A', '-X', '40', '-o', out('page.fax'), tmp('page.g3'))
    tiff('mh.tif', len(MH_ROWS[0]), len(MH_ROWS), bilevel_entries(2), [modified_huffman(8)])
    tiff('mh-word.tif', len(MH_ROWS[0]), len(MH_ROWS), bilevel_entries(32771), [modified_huffman(16)])
    thunder = [(258, 3, [4]), (259, 3, [32809]), (262, 3, [1]), (277, 3, [1]), (278, 3, [len(THUNDER_ROWS)])]
    tiff('thunderscan.tif', len(THUNDER_ROWS[0]), len(THUNDER_ROWS), thunder,
         [b''.join(thunderscan_row(row) for row in THUNDER_ROWS)])
    levels = [[255 if pixel == '.' else 0 for pixel in row] for row in MH_ROWS]
    check_decodes_to('mh.tif', levels)
    check_decodes_to('mh-word.tif', levels)
    check_decodes_to('thunderscan.tif', [[17 * value for value in row] for row in THUNDER_ROWS])
    ycbcr = [(258, 3, [8, 8, 8]), (259, 3, [1]), (262, 3, [6]), (277, 3, [3]), (278, 3, [9]), (530, 3, [2, 2])]
    tiff('ycbcr.tif', 13, 9, ycbcr, [ycbcr_blocks(tmp('colors.ppm'), 13, 9)])
    tiffcp('rgb8.tif', 'two-pages.tif')
    run('tiffcp', '-a', out('grey8.tif'), out('two-pages.tif'))
    tiffcp('rgb8.tif', 'lzw.tif', '-c', 'lzw')
    tiffcp(tmp('page.tif'), 'g4.tif', '-c', 'g4')
    tiffcp('rgb8.tif', 'zstd.tif', '-c', 'zstd')


if __name__ == '__main__':
    main()
