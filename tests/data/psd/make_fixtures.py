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


# CIE Lab with the D50 white of Photoshop's Lab mode; sRGB's white is D65, reached by the Bradford adaptation.
D50_WHITE = (0.96422, 1.0, 0.82521)
D65_TO_D50 = ((1.0478112, 0.0228866, -0.0501270), (0.0295424, 0.9904844, -0.0170491),
              (-0.0092345, 0.0150436, 0.7521316))
D50_TO_D65 = ((0.9555766, -0.0230393, 0.0631636), (-0.0282895, 1.0099416, 0.0210077),
              (0.0122982, -0.0204830, 1.3299098))
XYZ_TO_SRGB = ((3.2404542, -1.5371385, -0.4985314), (-0.9692660, 1.8760108, 0.0415560),
               (0.0556434, -0.2040259, 1.0572252))
SRGB_TO_XYZ = ((0.4124564, 0.3575761, 0.1804375), (0.2126729, 0.7151522, 0.0721750),
               (0.0193339, 0.1191920, 0.9503041))
EPSILON = 6 / 29  # where the cube root of Lab turns into a line


def times(matrix, vector):
    return tuple(sum(m * v for m, v in zip(row, vector)) for row in matrix)


def srgb_to_lab_samples(rgb):
    """An sRGB colour as Photoshop's 8-bit Lab samples: L 0..100 over 0..255, a and b offset by 128."""
    linear = [(c / 255 / 12.92) if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
    xyz = times(D65_TO_D50, times(SRGB_TO_XYZ, linear))
    f = [(v / w) ** (1 / 3) if v / w > EPSILON ** 3 else v / w / (3 * EPSILON ** 2) + 4 / 29
         for v, w in zip(xyz, D50_WHITE)]
    lab = (116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2]))
    samples = (lab[0] * 255 / 100, lab[1] + 128, lab[2] + 128)
    return tuple(min(max(round(s), 0), 255) for s in samples)


def lab_samples_to_srgb(samples):
    """What the reader makes of 8-bit Lab samples, worked out here on its own."""
    lightness, a, b = samples[0] * 100 / 255, samples[1] - 128, samples[2] - 128
    fy = (lightness + 16) / 116
    f = (fy + a / 500, fy, fy - b / 200)
    xyz = [w * (t ** 3 if t > EPSILON else 3 * EPSILON ** 2 * (t - 4 / 29)) for t, w in zip(f, D50_WHITE)]
    linear = times(XYZ_TO_SRGB, times(D50_TO_D65, xyz))
    encoded = [12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055 for v in linear]
    return tuple(int(min(max(v, 0.0), 1.0) * 255 + 0.5) for v in encoded)  # halves up, as the reader rounds


def lab_matted(stored, white, alpha):
    return (stored * alpha + white * (255 - alpha) + 127) // 255


def lab_unmatted(level, white, alpha):
    """As the reader takes the white out: rounded down, kept within a byte."""
    return level if alpha == 0 else min(max(level * 255 - white * (255 - alpha), 0) // alpha, 255)


LAB_WHITE = (255, 128, 128)  # L 100, no colour


def read_pam(relative):
    with open(picture(relative), 'rb') as f:
        data = f.read()
    body = data.index(b'ENDHDR\n') + len(b'ENDHDR\n')
    fields = dict(line.split(b' ', 1) for line in data[:body].split(b'\n')[1:-2])
    return int(fields[b'WIDTH']), int(fields[b'HEIGHT']), int(fields[b'DEPTH']), data[body:]


def read_ppm(relative):
    with open(picture(relative), 'rb') as f:
        _, width, height, _, data = f.read().split(maxsplit=4)
    return int(width), int(height), 3, data


def write_lab(name, width, height, pixels, depth):
    """Lab mode (9), raw rows, one plane a channel; 16-bit samples are the 8-bit ones widened (v * 257)."""
    channels = len(pixels[0])
    header = b'8BPS' + struct.pack('>H6xHIIHH', 1, channels, height, width, depth, 9)
    sections = struct.pack('>IIIH', 0, 0, 0, 0)
    sample = (lambda v: bytes((v,))) if depth == 8 else (lambda v: struct.pack('>H', v * 257))
    planes = b''.join(sample(p[c]) for c in range(channels) for p in pixels)
    with open(path(name), 'wb') as f:
        f.write(header + sections + planes)


def write_netpbm(name, width, height, pixels):
    channels = len(pixels[0])
    if channels == 3:
        head = b'P6\n%d %d\n255\n' % (width, height)
    else:
        head = b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n' % (width, height)
    with open(path(name), 'wb') as f:
        f.write(head + bytes(v for p in pixels for v in p))


def write_lab_fixtures():
    """Lab files of ../bmp/colors.ppm (8 and 16 bits), ../bmp/grey.ppm and ../bmp/alpha.pam, with what the reader decodes them to;
    ImageMagick 6 writes no Lab PSD. A transparent picture's samples are blended onto Lab white, as Photoshop
    stores its flattened picture."""
    width, height, _, data = read_ppm('bmp/colors.ppm')
    lab = [srgb_to_lab_samples(data[i:i + 3]) for i in range(0, len(data), 3)]
    write_lab('lab.psd', width, height, lab, 8)
    write_lab('lab16.psd', width, height, lab, 16)
    write_netpbm('lab.ppm', width, height, [lab_samples_to_srgb(p) for p in lab])
    width, height, _, data = read_ppm('bmp/grey.ppm')
    grey = [srgb_to_lab_samples(data[i:i + 3]) for i in range(0, len(data), 3)]
    write_lab('lab_grey.psd', width, height, grey, 8)
    write_netpbm('lab_grey.ppm', width, height, [lab_samples_to_srgb(p) for p in grey])
    width, height, depth, data = read_pam('bmp/alpha.pam')
    stored = []
    for i in range(0, len(data), depth):
        alpha = data[i + 3]
        stored.append(tuple(lab_matted(s, w, alpha) for s, w in zip(srgb_to_lab_samples(data[i:i + 3]), LAB_WHITE))
                      + (alpha,))
    write_lab('lab_alpha.psd', width, height, stored, 8)
    decoded = [lab_samples_to_srgb([lab_unmatted(s, w, p[3]) for s, w in zip(p, LAB_WHITE)]) + (p[3],)
               for p in stored]
    write_netpbm('lab_alpha.pam', width, height, decoded)


if __name__ == '__main__':
    make_tool_fixtures()
    make_references()
    write_mono()
    write_lab_fixtures()
