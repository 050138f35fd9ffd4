#!/usr/bin/env python3
"""Writes the small-file fixtures into this folder: files of at most 100 kB that state pictures of hundreds of
megapixels in codings that legitimately take no more bytes than that. Run it again after changing it; heif-enc and
avifenc encode the one tile the HEIC and AVIF grids repeat."""

import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 16384


def write(name, data):
    assert len(data) <= 100_000, (name, len(data))
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


# ---------------------------------------------------------------- PNG, and the containers of a PNG or its deflate data


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def black_png(width, height, bits=1, colour_type=0):
    """Grey of one bit a pixel unless told otherwise; every row filtered with 'none': a deflate stream of zeros."""
    channels = 3 if colour_type == 2 else 1
    rows = zlib.compress(bytes((1 + width * bits * channels // 8) * height), 9)
    header = struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", rows) + png_chunk(b"IEND", b"")


def ico_holding(png):
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 1, len(png), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + png


def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + b"\0" * (len(data) % 2)


def ani_holding(ico):
    header = struct.pack("<9I", 36, 1, 1, 0, 0, 0, 0, 10, 1)  # one frame, one step, frames are ICO files
    body = b"ACON" + riff_chunk(b"anih", header) + riff_chunk(b"LIST", b"fram" + riff_chunk(b"icon", ico))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def black_tiff(width, height):
    """One bit a pixel, black is zero, one deflate strip."""
    strip = zlib.compress(bytes(width // 8 * height), 9)
    tags = [
        (256, 4, width),  # ImageWidth
        (257, 4, height),  # ImageLength
        (258, 3, 1),  # BitsPerSample
        (259, 3, 8),  # Compression: deflate
        (262, 3, 1),  # PhotometricInterpretation: black is zero
        (273, 4, 8),  # StripOffsets: right after the file header
        (277, 3, 1),  # SamplesPerPixel
        (278, 4, height),  # RowsPerStrip
        (279, 4, len(strip)),  # StripByteCounts
    ]
    directory = struct.pack("<H", len(tags))
    for tag, kind, value in tags:
        directory += struct.pack("<HHII", tag, kind, 1, value) if kind == 4 else struct.pack("<HHIHH", tag, kind, 1,
                                                                                            value, 0)
    directory += struct.pack("<I", 0)
    padding = b"\0" * (len(strip) % 2)
    return b"II*\0" + struct.pack("<I", 8 + len(strip) + len(padding)) + strip + padding + directory


def eps_holding(tiff):
    postscript = b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 16 16\n"
    header = struct.pack("<7IH", 0xC6D3D0C5, 30, len(postscript), 0, 0, 30 + len(postscript), len(tiff), 0xFFFF)
    return header + postscript + tiff


# ---------------------------------------------------------------- GIF: LZW of zeros that never clears its table


class BitWriter:
    """Least significant bit first, as GIF and lossless WebP pack their codes."""

    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        self.value |= value << self.count
        self.count += bits

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def lzw_of_zeros(pixels):
    """Index 0 for every pixel at a code size of 2: each code stands for one zero more than the last, until the
    table is full; from then on every code is the longest string, 4091 zeros, which the table keeps."""
    clear, end, first = 4, 5, 6
    out = BitWriter()
    # The decoder's state: a code's width grows once the codes read pass the table's reach.
    state = {"running": first, "bits": 3, "reach": 8}

    def emit(code):
        out.put(code, state["bits"])
        if code == clear:
            state.update(running=first, bits=3, reach=8)
            return
        if state["running"] < 4097:
            state["running"] += 1
            if state["running"] > state["reach"] and state["bits"] < 12:
                state["reach"] <<= 1
                state["bits"] += 1

    emit(clear)
    length, code, done = 1, 0, 0  # the next code and the zeros it stands for
    while done < pixels:
        taken = min(length, pixels - done)
        emit(code if taken == length else (0 if taken == 1 else first + taken - 2))
        done += taken
        if code == 0:
            code = first
        elif code < 4095:
            code += 1
        length = code - first + 2
    emit(end)
    data = out.bytes()
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return bytes([2]) + blocks + b"\0"


def black_gif(width, height):
    screen = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) + bytes(3) + b"\xff" * 3
    descriptor = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    return screen + descriptor + lzw_of_zeros(width * height) + b";"


# ---------------------------------------------------------------- lossless WebP of one-symbol prefix codes


def flat_webp(width, height):
    """Every prefix code holds one symbol, so no pixel costs a bit: opaque black."""
    bits = BitWriter()
    bits.put(0x2F, 8)
    bits.put(width - 1, 14)
    bits.put(height - 1, 14)
    bits.put(0, 1)  # no alpha
    bits.put(0, 3)  # version
    bits.put(0, 1)  # no transform
    bits.put(0, 1)  # no colour cache
    bits.put(0, 1)  # no meta prefix codes
    for symbol in (0, 0, 0, 255, 0):  # green, red, blue, alpha, distance
        bits.put(1, 1)  # a simple code
        bits.put(0, 1)  # of one symbol
        wide = symbol > 1
        bits.put(int(wide), 1)
        bits.put(symbol, 8 if wide else 1)
    body = b"WEBP" + riff_chunk(b"VP8L", bits.bytes())
    return b"RIFF" + struct.pack("<I", len(body)) + body


# ---------------------------------------------------------------- HEIC and AVIF grids of one tile


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", version << 24 | flags) + payload)


def find_box(data, kind):
    """The first box of that type, its header included, wherever it is nested."""
    at = data.index(kind) - 4
    return data[at:at + struct.unpack(">I", data[at:at + 4])[0]]


def encoded_tile(command, extension, tile):
    """The file an encoder writes of the tile; command gives its arguments for a source and a target path."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "tile.png")
        target = os.path.join(folder, "tile." + extension)
        with open(source, "wb") as out:
            out.write(tile)
        subprocess.run(command(source, target), check=True, capture_output=True)
        with open(target, "rb") as data:
            return data.read()


def grid_file(brand, coding, config_kind, encoded, columns, rows):
    """A primary grid item whose every cell refers to the one coded tile (item 2)."""
    config = find_box(encoded, config_kind)
    tile_side = struct.unpack(">I", find_box(encoded, b"ispe")[12:16])[0]
    tile_data = find_box(encoded, b"mdat")[8:]
    grid = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, tile_side * columns, tile_side * rows)

    def ispe(width, height):
        return full_box(b"ispe", 0, 0, struct.pack(">II", width, height))

    properties = box(b"ipco", config + ispe(tile_side, tile_side) + ispe(tile_side * columns, tile_side * rows))
    # The grid has its size (property 3); the tile its coding's setup, which must be understood (1), and its size (2).
    associations = struct.pack(">IHBB", 2, 1, 1, 3) + struct.pack(">HBBB", 2, 2, 0x81, 2)
    item_info = full_box(b"iinf", 0, 0,
                         struct.pack(">H", 2) + full_box(b"infe", 2, 0, struct.pack(">HH", 1, 0) + b"grid\0") +
                         full_box(b"infe", 2, 1, struct.pack(">HH", 2, 0) + coding + b"\0"))
    references = full_box(b"iref", 0, 0,
                          box(b"dimg", struct.pack(">HH", 1, columns * rows) + struct.pack(">H", 2) * columns * rows))

    def meta(tile_offset):
        locations = full_box(b"iloc", 1, 0, struct.pack(">BBH", 0x44, 0x00, 2) +
                             struct.pack(">HHHHII", 1, 1, 0, 1, 0, len(grid)) +
                             struct.pack(">HHHHII", 2, 0, 0, 1, tile_offset, len(tile_data)))
        return full_box(b"meta", 0, 0,
                        full_box(b"hdlr", 0, 0, bytes(4) + b"pict" + bytes(13)) +
                        full_box(b"pitm", 0, 0, struct.pack(">H", 1)) + locations + item_info + references +
                        box(b"iprp", properties + full_box(b"ipma", 0, 0, associations)) + box(b"idat", grid))

    file_type = box(b"ftyp", brand + bytes(4) + b"mif1" + brand)
    head = file_type + meta(0)
    head = file_type + meta(len(head) + 8)
    return head + box(b"mdat", tile_data)


def main():
    png = black_png(SIDE, SIDE)
    write("black-1bit.png", png)
    write("black-1bit-png.ico", ico_holding(png))
    write("black-1bit-png.ani", ani_holding(ico_holding(png)))
    tiff = black_tiff(SIDE, SIDE)
    write("black-1bit-deflate.tif", tiff)
    write("black-1bit-deflate-preview.eps", eps_holding(tiff))
    write("black-lzw-zeros.gif", black_gif(SIDE, 15000))
    write("black-lossless.webp", flat_webp(SIDE, SIDE))
    tile = black_png(1024, 1024, 8, 2)  # what the encoders take
    heic = encoded_tile(lambda source, target: ["heif-enc", "-q", "10", source, "-o", target], "heic", tile)
    write("grid-15x15-one-tile.heic", grid_file(b"heic", b"hvc1", b"hvcC", heic, 15, 15))
    avif = encoded_tile(lambda source, target: ["avifenc", source, target], "avif", tile)
    write("grid-15x15-one-tile.avif", grid_file(b"avif", b"av01", b"av1C", avif, 15, 15))
    tiny = encoded_tile(lambda source, target: ["heif-enc", "-q", "10", source, "-o", target], "heic",
                        black_png(64, 64, 8, 2))
    write("grid-40x40-tiny-tile.heic", grid_file(b"heic", b"hvc1", b"hvcC", tiny, 40, 40))


if __name__ == "__main__":
    main()
