#!/usr/bin/env python3
"""Writes the PNG fixtures of PngTest and, beside each, the pixels it must decode to.

Every <name>.png gets a <name>.pam (P7, RGB_ALPHA, 8 bits; alpha 255 where the file has none)
computed here from the samples written, then checked against ImageMagick's independent decoder
(`convert x.png -depth 16 RGBA:-`; netpbm's pngtopam 11.1 would not do: it ignores an RGB tRNS
colour). The PNG bytes are assembled by hand with zlib, rows filtered with each of the five
filter types in turn, so that every colour type, bit depth, tRNS form and Adam7 interlacing can
be chosen exactly. Run from this folder: python3 make_fixtures.py
"""

import random
import struct
import subprocess
import zlib

WIDTH, HEIGHT = 11, 7
GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}

# name, colour type, bit depth, interlaced, tRNS
CASES = [
    ("palette1", PALETTE, 1, False, None),
    ("palette2", PALETTE, 2, False, None),
    ("palette4", PALETTE, 4, False, None),
    ("palette8", PALETTE, 8, False, None),
    ("palette2-trns", PALETTE, 2, False, "palette"),
    ("palette8-trns", PALETTE, 8, False, "palette"),
    ("grey1", GREY, 1, False, None),
    ("grey2", GREY, 2, False, None),
    ("grey4", GREY, 4, False, None),
    ("grey8", GREY, 8, False, None),
    ("grey16", GREY, 16, False, None),
    ("grey2-trns", GREY, 2, False, "colour"),
    ("grey8-trns", GREY, 8, False, "colour"),
    ("grey-alpha8", GREY_ALPHA, 8, False, None),
    ("grey-alpha16", GREY_ALPHA, 16, False, None),
    ("rgb8", RGB, 8, False, None),
    ("rgb16", RGB, 16, False, None),
    ("rgb8-trns", RGB, 8, False, "colour"),
    ("rgb16-trns", RGB, 16, False, "colour"),
    ("rgba8", RGBA, 8, False, None),
    ("rgba16", RGBA, 16, False, None),
    ("grey1-adam7", GREY, 1, True, None),
    ("palette4-adam7", PALETTE, 4, True, None),
    ("rgb16-adam7", RGB, 16, True, None),
    ("rgba8-adam7", RGBA, 8, True, None),
]

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def to_8bit(sample, depth):
    # libpng reduces 16 bits with rounding (v / 257); lower depths stretch to the full range.
    return (sample + 128) // 257 if depth == 16 else sample * 255 // ((1 << depth) - 1)


def random_samples(rng, colour_type, depth):
    top = (1 << depth) - 1
    return [[[rng.randint(0, top) for _ in range(CHANNELS[colour_type])] for _ in range(WIDTH)] for _ in range(HEIGHT)]


def make_palette(rng, depth):
    return [tuple(rng.randint(0, 255) for _ in range(3)) for _ in range(1 << depth)]


def apply_single_colour_trns(rng, samples, depth):
    """Picks a transparent colour, plants it in the picture and returns it."""
    key = list(samples[0][0])
    for _ in range(6):
        samples[rng.randrange(HEIGHT)][rng.randrange(WIDTH)] = list(key)
    if depth == 16:
        # The same high bytes with other low bytes must stay opaque.
        samples[HEIGHT - 1][WIDTH - 1] = [s ^ 1 for s in key]
    return key


def expected_rgba(samples, colour_type, depth, palette, trns):
    out = []
    for row in samples:
        for pixel in row:
            if colour_type == PALETTE:
                r, g, b = palette[pixel[0]]
                a = trns[pixel[0]] if trns is not None and pixel[0] < len(trns) else 255
            else:
                values = [to_8bit(s, depth) for s in pixel]
                grey = colour_type in (GREY, GREY_ALPHA)
                r, g, b = (values[0],) * 3 if grey else values[:3]
                a = values[-1] if colour_type in (GREY_ALPHA, RGBA) else 255
                if trns is not None and list(pixel) == list(trns):
                    a = 0
            out.append((r, g, b, a))
    return out


def pack_row(pixels, depth):
    if depth == 16:
        return b"".join(struct.pack(">" + "H" * len(p), *p) for p in pixels)
    if depth == 8:
        return bytes(s for p in pixels for s in p)
    bits = "".join(format(p[0], "0%db" % depth) for p in pixels)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filter_rows(rows, bytes_per_pixel, first_filter):
    out, previous = b"", bytes(len(rows[0])) if rows else b""
    for index, row in enumerate(rows):
        kind = (first_filter + index) % 5
        filtered = bytearray()
        for i, x in enumerate(row):
            a = row[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            b = previous[i]
            c = previous[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            filtered.append((x - predictor) & 0xFF)
        out += bytes([kind]) + bytes(filtered)
        previous = row
    return out


def image_data(samples, colour_type, depth, interlaced):
    bytes_per_pixel = max(1, CHANNELS[colour_type] * depth // 8)
    if not interlaced:
        return filter_rows([pack_row(row, depth) for row in samples], bytes_per_pixel, 0)
    data = b""
    for number, (x0, y0, dx, dy) in enumerate(ADAM7):
        rows = [pack_row(samples[y][x0::dx], depth) for y in range(y0, HEIGHT, dy)] if x0 < WIDTH else []
        data += filter_rows(rows, bytes_per_pixel, number)
    return data


def png_bytes(samples, colour_type, depth, interlaced, palette, trns):
    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, depth, colour_type, 0, 0, int(interlaced))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if palette:
        out += chunk(b"PLTE", bytes(s for colour in palette for s in colour))
    if trns is not None:
        if colour_type == PALETTE:
            out += chunk(b"tRNS", bytes(trns))
        else:
            out += chunk(b"tRNS", struct.pack(">" + "H" * len(trns), *trns))
    out += chunk(b"IDAT", zlib.compress(image_data(samples, colour_type, depth, interlaced), 9))
    return out + chunk(b"IEND", b"")


def pam_bytes(rgba):
    header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (WIDTH, HEIGHT)
    return header.encode() + bytes(s for pixel in rgba for s in pixel)


def imagemagick_decode(path):
    """RGBA pixels of the PNG as ImageMagick sees them at 16 bits, reduced here like libpng reduces them."""
    command = ["/usr/bin/convert", path, "-depth", "16", "-endian", "MSB", "RGBA:-"]
    raw = subprocess.run(command, check=True, capture_output=True).stdout
    samples = [to_8bit(v, 16) for (v,) in struct.iter_unpack(">H", raw)]
    return [tuple(samples[i:i + 4]) for i in range(0, len(samples), 4)]


def main():
    for number, (name, colour_type, depth, interlaced, trns_kind) in enumerate(CASES):
        rng = random.Random(number)
        samples = random_samples(rng, colour_type, depth)
        palette = make_palette(rng, depth) if colour_type == PALETTE else None
        trns = None
        if trns_kind == "palette":
            trns = [rng.choice([0, 128, 255, rng.randint(1, 254)]) for _ in range(len(palette) * 2 // 3)]
        elif trns_kind == "colour":
            trns = apply_single_colour_trns(rng, samples, depth)
        with open(name + ".png", "wb") as png:
            png.write(png_bytes(samples, colour_type, depth, interlaced, palette, trns))
        expected = expected_rgba(samples, colour_type, depth, palette, trns)
        if imagemagick_decode(name + ".png") != expected:
            raise SystemExit(name + ": ImageMagick decodes other pixels")
        with open(name + ".pam", "wb") as pam:
            pam.write(pam_bytes(expected))


if __name__ == "__main__":
    main()
