#!/usr/bin/env python3
"""Rebuilds the GIF fixtures: ImageMagick encodes the pictures, a few files are then patched or built by hand."""
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent
WIDTH, HEIGHT = 7, 11
SCREEN_END = 13  # signature and logical screen descriptor


def truth_ppm():
    """Every pixel a different colour: (36x, 20y, 255 - 10(x + y))."""
    pixels = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels += bytes([36 * x, 20 * y, 255 - 10 * (x + y)])
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + pixels


def convert(name, *arguments, frames=("ppm:-",)):
    subprocess.run(["convert", *frames, *arguments, str(HERE / name)], input=truth_ppm(), check=True)


def table_size(packed):
    return 3 * (2 << (packed & 7)) if packed & 0x80 else 0


def first_image_offset(gif):
    """Offset of the first image descriptor, after the global table and any extensions."""
    offset = SCREEN_END + table_size(gif[10])
    while gif[offset] == 0x21:
        offset += 2
        while gif[offset]:
            offset += 1 + gif[offset]
        offset += 1
    assert gif[offset] == 0x2C
    return offset


def local_table_gif(plain):
    """The global table becomes the frame's local one; a two-entry magenta global table is left behind."""
    table = plain[SCREEN_END:SCREEN_END + table_size(plain[10])]
    image = first_image_offset(plain)
    descriptor = bytearray(plain[image:image + 10])
    descriptor[9] |= 0x80 | (plain[10] & 7)
    screen = bytearray(plain[:SCREEN_END])
    screen[10] = (plain[10] & 0xF8) | 0x80
    return bytes(screen) + b"\xff\x00\xff" * 2 + plain[SCREEN_END + len(table):image] + descriptor + table + \
        plain[image + 10:]


def no_table_gif(plain):
    screen = bytearray(plain[:SCREEN_END])
    screen[10] &= 0x7F
    return bytes(screen) + plain[SCREEN_END + table_size(plain[10]):]


def literal_lzw(indexes, min_code_size=2):
    """Every index sent as a literal code, with a clear code before the code width could grow."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    codes = []
    for start in range(0, len(indexes), 2):
        codes += [clear] + indexes[start:start + 2]
    codes.append(end)
    bits = sum(code << (i * (min_code_size + 1)) for i, code in enumerate(codes))
    data = bits.to_bytes((len(codes) * (min_code_size + 1) + 7) // 8, "little")
    return bytes([min_code_size, len(data)]) + data + b"\x00"


def short_table_gif():
    """A 4x1 frame using indexes 0..3 against a two-colour table (red, green)."""
    screen = b"GIF89a" + bytes([4, 0, 1, 0, 0x80, 0, 0]) + b"\xff\x00\x00\x00\xff\x00"
    descriptor = b"\x2c" + bytes([0, 0, 0, 0, 4, 0, 1, 0, 0])
    return screen + descriptor + literal_lzw([0, 1, 2, 3]) + b"\x3b"


def main():
    convert("plain.gif")
    convert("transparent.gif", "-transparent", "rgb(72,20,225)")
    convert("interlaced.gif", "-interlace", "GIF")
    convert("animated.gif", "-delay", "10", "-size", f"{WIDTH}x{HEIGHT}", "xc:red", "-loop", "0")
    convert("offset.gif", "-page", "12x14+3+2")
    plain = (HERE / "plain.gif").read_bytes()
    (HERE / "local-table.gif").write_bytes(local_table_gif(plain))
    (HERE / "no-table.gif").write_bytes(no_table_gif(plain))
    (HERE / "short-table.gif").write_bytes(short_table_gif())


if __name__ == "__main__":
    main()
