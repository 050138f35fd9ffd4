#!/usr/bin/env python3
"""Writes the PSD fixtures of this folder (run it from anywhere); it needs ImageMagick 6 (`convert`).

Every fixture decodes to a reference picture of ../bmp, ../sgi or ../pcx (see their READMEs), or to one that
ImageMagick decodes and this script writes here. Files that ImageMagick can make are made by it; the rest are written byte by byte.
"""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(HERE, name)


def picture(relative):
    return os.path.join(HERE, '..', relative)


def convert(source, *options):
    subprocess.run(('convert', picture(source)) + options, check=True, cwd=HERE)


def matted(level, alpha):
    return (level * alpha + 255 * (255 - alpha) + 127) // 255


def write_matted(source, target):
    """The picture's colours blended onto white by their alpha, as Photoshop stores a transparent flattened picture;
    ImageMagick writes the colours it is given."""
    with open(picture(source), 'rb') as f:
        data = f.read()
    body = data.index(b'ENDHDR\n') + len(b'ENDHDR\n')
    depth = int(data.split(b'DEPTH ')[1].split()[0])
    samples = bytearray(data[body:])
    for start in range(0, len(samples), depth):
        alpha = samples[start + depth - 1]
        for i in range(start, start + depth - 1):
            samples[i] = matted(samples[i], alpha)
    with open(target, 'wb') as f:
        f.write(data[:body] + bytes(samples))


def make_tool_fixtures():
    convert('bmp/colors.ppm', '-compress', 'RLE', 'psd:rgb_rle.psd')
    convert('bmp/colors.ppm', '-compress', 'None', 'psd:rgb_raw.psd')
    convert('bmp/colors.ppm', '-depth', '16', '-compress', 'RLE', 'psd:rgb16_rle.psd')
    convert('sgi/deep.ppm', '-compress', 'None', 'psd:deep16.psd')
    with tempfile.TemporaryDirectory() as folder:
        rgba, grey_alpha = os.path.join(folder, 'rgba.pam'), os.path.join(folder, 'grey_alpha.pam')
        write_matted('bmp/alpha.pam', rgba)
        write_matted('sgi/grey_alpha.pam', grey_alpha)
        convert(rgba, '-compress', 'RLE', 'psd:rgba_rle.psd')
        convert(grey_alpha, '-compress', 'None', 'psd:grey_alpha.psd')
    convert('bmp/grey.ppm', '-type', 'Grayscale', '-compress', 'RLE', 'psd:grey_rle.psd')
    convert('bmp/colors.ppm', '-type', 'Palette', '-compress', 'None', 'psd:pal8.psd')
    convert('bmp/colors.ppm', '-colorspace', 'CMYK', '-compress', 'None', 'psd:cmyk.psd')


def first_image(fixture, reference):
    """The flattened picture as ImageMagick reads it (the first image; the layers follow)."""
    subprocess.run(('convert', 'psd:%s[0]' % fixture, '-colorspace', 'sRGB', '-depth', '8', reference), check=True,
                   cwd=HERE)


def unmatted(level, alpha):
    return level if alpha == 0 else max(level + alpha - 255, 0) * 255 // alpha


def write_unmatted_grey_alpha():
    """What grey_alpha.psd holds with the white taken out again; ImageMagick misreads the alpha of grey files."""
    with open(picture('sgi/grey_alpha.pam'), 'rb') as f:
        data = f.read()
    body = data.index(b'ENDHDR\n') + len(b'ENDHDR\n')
    pairs = [(data[i], data[i + 1]) for i in range(body, len(data), 2)]
    samples = bytes(s for level, alpha in pairs for s in (unmatted(matted(level, alpha), alpha), alpha))
    with open(path('grey_alpha.pam'), 'wb') as f:
        f.write(data[:body] + samples)


def make_references():
    first_image('rgba_rle.psd', 'pam:rgba.pam')
    write_unmatted_grey_alpha()


def read_pgm(relative):
    with open(picture(relative), 'rb') as f:
        _, width, height, _, data = f.read().split(maxsplit=4)
    return int(width), int(height), data


def packed_bits(levels):
    """One bitmap row: black (0) sets a bit, the first pixel in the top bit, padded to whole bytes."""
    row = bytearray((len(levels) + 7) // 8)
    for x, level in enumerate(levels):
        if level == 0:
            row[x // 8] |= 0x80 >> (x % 8)
    return bytes(row)


def write_mono():
    """Bitmap mode (1 bit, one channel) of ../pcx/mono.pgm, raw rows; no tool at hand writes this mode."""
    width, height, levels = read_pgm('pcx/mono.pgm')
    header = b'8BPS' + struct.pack('>H6xHIIHH', 1, 1, height, width, 1, 0)
    sections = struct.pack('>IIIH', 0, 0, 0, 0)
    rows = b''.join(packed_bits(levels[y * width:(y + 1) * width]) for y in range(height))
    with open(path('mono.psd'), 'wb') as f:
        f.write(header + sections + rows)


if __name__ == '__main__':
    make_tool_fixtures()
    make_references()
    write_mono()
