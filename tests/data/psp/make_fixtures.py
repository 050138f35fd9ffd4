#!/usr/bin/env python3
"""Writes the PSP fixtures of this folder byte by byte (run it from anywhere): no tool at hand writes the format.

The files follow Jasc's published block layout: a 32-byte signature, the major and minor version, then blocks, each
"~BK\\0", its id and its length (version 3 also names the length of its first chunk); from version 4 on every chunk
starts with its own length. Most fixtures decode to a reference picture of ../bmp (see its README); layered.pam,
written here, is the merge of layered.psp's layers computed below.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURE = b'Paint Shop Pro Image File\n\x1a'.ljust(32, b'\0')

IMAGE_ATTRIBUTES, PALETTE, LAYER_BANK, LAYER, CHANNEL = 0, 2, 3, 4, 5
COMPOSITE_IMAGE, COMPOSITE_BANK, COMPOSITE_ATTRIBUTES = 9, 16, 17
NONE, RLE, LZ77 = 0, 1, 2
IMAGE_BITMAP, TRANSPARENCY_MASK = 0, 1
FULL_COMPOSITE, THUMBNAIL = 0, 1


def read_ppm(name):
    """Rows of (r, g, b) of a reference picture in ../bmp."""
    with open(os.path.join(HERE, '..', 'bmp', name), 'rb') as f:
        _, width, height, _, data = f.read().split(maxsplit=4)
    width, height = int(width), int(height)
    pixels = [tuple(data[3 * i:3 * i + 3]) for i in range(width * height)]
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def block(version, block_id, chunks, sub_blocks=b''):
    if version == 3:
        first = b''.join(chunks)
        body = first + sub_blocks
        return b'~BK\0' + struct.pack('<HII', block_id, len(first), len(body)) + body
    body = b''.join(struct.pack('<I', len(chunk) + 4) + chunk for chunk in chunks) + sub_blocks
    return b'~BK\0' + struct.pack('<HI', block_id, len(body)) + body


def run_length(data):
    """Runs of 3 or more as a count above 128 and the byte; the rest copied after a count of at most 128."""
    out, literal, i = bytearray(), bytearray(), 0

    def flush():
        if literal:
            out.extend(bytes([len(literal)]) + literal)
            literal.clear()
    while i < len(data):
        run = 1
        while i + run < len(data) and data[i + run] == data[i] and run < 127:
            run += 1
        if run >= 3:
            flush()
            out.extend(bytes([128 + run, data[i]]))
            i += run
            continue
        literal.append(data[i])
        i += 1
        if len(literal) == 128:
            flush()
    flush()
    return bytes(out)


def packed_rows(rows, bits, pad):
    """Samples of fewer than 8 bits packed from the top bit; rows padded to 4 bytes when stored uncompressed."""
    out = bytearray()
    for row in rows:
        line = bytearray((len(row) * bits + 7) // 8)
        for x, value in enumerate(row):
            line[x * bits // 8] |= value << (8 - bits - x * bits % 8)
        if pad:
            line.extend(bytes(-len(line) % 4))
        out.extend(line)
    return bytes(out)


def channel(version, compression, rows, bits, bitmap_type, channel_type):
    raw = packed_rows(rows, bits, compression == NONE)
    stored = {NONE: raw, RLE: run_length(raw), LZ77: zlib.compress(raw)}[compression]
    info = struct.pack('<IIHH', len(stored), len(raw), bitmap_type, channel_type)
    return block(version, CHANNEL, [info], stored)


def colour_channels(version, compression, pixels, depth, palette=None, alpha=None):
    """The channels of one bitmap: red, green, blue, or indexes into the palette (grey levels when there is none)."""
    if depth == 24:
        planes = [[[p[c] for p in row] for row in pixels] for c in range(3)]
        out = b''.join(channel(version, compression, planes[c], 8, IMAGE_BITMAP, c + 1) for c in range(3))
    else:
        indexes = [[palette.index(p) if palette else p[0] for p in row] for row in pixels]
        out = channel(version, compression, indexes, depth, IMAGE_BITMAP, 0)
    if alpha:
        out += channel(version, compression, alpha, 8, TRANSPARENCY_MASK, 0)
    return out


def image_attributes(version, width, height, compression, depth, greyscale, layers):
    fields = struct.pack('<iidBHHHIBIiH', width, height, 72.0, 1, compression, depth, 1, 1 << min(depth, 24),
                         greyscale, 0, 0, layers)
    if version >= 5:
        fields += struct.pack('<I', 1)  # graphic contents: raster layers
    return block(version, IMAGE_ATTRIBUTES, [fields])


def palette_block(version, colours):
    entries = b''.join(bytes((b, g, r, 0)) for r, g, b in colours)
    return block(version, PALETTE, [struct.pack('<I', len(colours))], entries)


def rect(left, top, right, bottom):
    return struct.pack('<iiii', left, top, right, bottom)


def layer(version, name, placed, saved, opacity, visible, channels, bitmaps):
    after_name = bytes([1]) + rect(*placed) + rect(*saved) + bytes([opacity, 0, 1 if visible else 0, 0, 0])
    after_name += rect(*placed) + rect(*saved) + bytes(3) + struct.pack('<H', 5) + bytes(40)
    counts = struct.pack('<HH', bitmaps, channels.count(b'~BK\0'))
    if version == 3:
        return block(version, LAYER, [name.ljust(256, b'\0') + after_name + counts], channels)
    return block(version, LAYER, [struct.pack('<H', len(name)) + name + after_name, counts], channels)


def whole_layer(version, pixels, channels):
    size = (0, 0, len(pixels[0]), len(pixels))
    return layer(version, b'Background', size, size, 255, True, channels, 1)


def composite(version, kind, depth, compression, pixels, channels):
    attributes = struct.pack('<iiHHHIH', len(pixels[0]), len(pixels), depth, compression, 1, 1 << depth, kind)
    image = block(version, COMPOSITE_IMAGE, [struct.pack('<HH', 1, channels.count(b'~BK\0'))], channels)
    return block(version, COMPOSITE_ATTRIBUTES, [attributes]) + image


def psp_file(name, version, width, height, compression, depth, blocks, greyscale=0, layers=1):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(SIGNATURE + struct.pack('<HH', version, 0))
        f.write(image_attributes(version, width, height, compression, depth, greyscale, layers) + b''.join(blocks))


def distinct(pixels):
    return sorted({p for row in pixels for p in row})


def write_composite():
    """The full-size composite of colors.ppm, after a thumbnail and before a layer that shows something else."""
    version, colors, other = 5, read_ppm('colors.ppm'), read_ppm('sixteen.ppm')
    thumbnail = [row[:4] for row in other[:2]]
    bank = block(version, COMPOSITE_BANK, [struct.pack('<I', 2)],
                 composite(version, THUMBNAIL, 24, RLE, thumbnail, colour_channels(version, RLE, thumbnail, 24)) +
                 composite(version, FULL_COMPOSITE, 24, RLE, colors, colour_channels(version, RLE, colors, 24)))
    layers = block(version, LAYER_BANK, [], whole_layer(version, other, colour_channels(version, RLE, other, 24)))
    psp_file('composite.psp', version, 13, 5, RLE, 24, [bank, layers])


def write_grey():
    """A greyscale picture whose composite is stored uncompressed, its rows padded."""
    version, grey = 6, read_ppm('grey.ppm')
    bank = block(version, COMPOSITE_BANK, [struct.pack('<I', 1)],
                 composite(version, FULL_COMPOSITE, 8, NONE, grey, colour_channels(version, NONE, grey, 8)))
    layers = block(version, LAYER_BANK, [], whole_layer(version, grey, colour_channels(version, NONE, grey, 8)))
    ramp = [(g, g, g) for g in range(256)]
    psp_file('grey.psp', version, 13, 5, NONE, 8, [palette_block(version, ramp), bank, layers], greyscale=1)


def write_paletted(name, version, picture, depth, compression):
    """A single layer of palette indexes; the palette follows the layers, as it may."""
    pixels = read_ppm(picture)
    colours = distinct(pixels)
    channels = colour_channels(version, compression, pixels, depth, palette=colours)
    layers = block(version, LAYER_BANK, [], whole_layer(version, pixels, channels))
    psp_file(name, version, 13, 5, compression, depth, [layers, palette_block(version, colours)])


def mask_level(x, y):
    return [255, 0, 128, 64, 200, 30][(x + 2 * y) % 6]


def over(fg, alpha, bg):
    """The merge rule for straight alpha: the foreground weighs alpha, the background what its alpha leaves."""
    if alpha == 0:
        return bg
    front, back = alpha * 255, bg[3] * (255 - alpha)
    total = front + back
    mix = [(f * front + b * back + total // 2) // total for f, b in zip(fg, bg[:3])]
    return tuple(mix) + ((total + 127) // 255,)


def write_layered():
    """A background missing its last row, a masked half-opaque layer placed by both its rectangles, a layer with
    no channels (as a vector layer) and a hidden one on top; layered.pam is their merge."""
    version, colors, sixteen, two = 4, read_ppm('colors.ppm'), read_ppm('sixteen.ppm'), read_ppm('two.ppm')
    background = [row for row in colors[:4]]
    placed, saved, opacity = (4, 1, 13, 5), (1, 0, 7, 4), 200
    middle = [row[:6] for row in sixteen[:4]]
    mask = [[mask_level(x, y) for x in range(6)] for y in range(4)]
    layers = [
        layer(version, b'Background', (0, 0, 13, 5), (0, 0, 13, 4), 255, True,
              colour_channels(version, LZ77, background, 24), 1),
        layer(version, b'Masked', placed, saved, opacity, True,
              colour_channels(version, LZ77, middle, 24, alpha=mask), 2),
        layer(version, b'Vector', (0, 0, 13, 5), (0, 0, 13, 5), 255, True, b'', 0),
        layer(version, b'Hidden', (0, 0, 13, 5), (0, 0, 13, 5), 255, False, colour_channels(version, LZ77, two, 24), 1),
    ]
    psp_file('layered.psp', version, 13, 5, LZ77, 24, [block(version, LAYER_BANK, [], b''.join(layers))], layers=4)

    canvas = [[(0, 0, 0, 0)] * 13 for _ in range(5)]
    for y in range(4):
        for x in range(13):
            canvas[y][x] = over(background[y][x], 255, canvas[y][x])
    left, top = placed[0] + saved[0], placed[1] + saved[1]
    for y in range(4):
        for x in range(6):
            alpha = (mask[y][x] * opacity + 127) // 255
            canvas[top + y][left + x] = over(middle[y][x], alpha, canvas[top + y][left + x])
    header = b'P7\nWIDTH 13\nHEIGHT 5\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
    with open(os.path.join(HERE, 'layered.pam'), 'wb') as f:
        f.write(header + bytes(c for row in canvas for p in row for c in p))


if __name__ == '__main__':
    write_composite()
    write_grey()
    write_paletted('pal8_v3.psp', 3, 'colors.ppm', 8, NONE)
    write_paletted('pal4.psp', 4, 'sixteen.ppm', 4, RLE)
    write_paletted('mono.psp', 6, 'two.ppm', 1, LZ77)
    write_layered()
