#!/usr/bin/env python3
"""Writes the EPS fixtures of this folder (run it from anywhere): DOS EPS binary files assembled from a few
lines of PostScript and TIFF previews that tiffcp makes of ../tiff/rgb8.tif."""
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE = os.path.join(HERE, '..', 'tiff', 'rgb8.tif')
WORK = tempfile.mkdtemp()

POSTSCRIPT = b'''%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 13 9
%%EndComments
0 0 1 setrgbcolor 0 0 13 9 rectfill
showpage
%%EOF
'''
# A placeable-metafile key and a few bytes: readers of this header never look inside the WMF preview.
WMF = bytes.fromhex('d7cdc69a0000000000000d000900600000000000')
HEADER_SIZE = 30


def preview(compression):
    target = os.path.join(WORK, compression + '.tif')
    subprocess.run(['tiffcp', '-c', compression, PICTURE, target], check=True)
    return open(target, 'rb').read()


def dos_eps(name, sections):
    """sections: (kind, bytes) in file order, kind one of 'ps', 'wmf', 'tiff'."""
    places = {'ps': (0, 0), 'wmf': (0, 0), 'tiff': (0, 0)}
    body, position = b'', HEADER_SIZE
    for kind, data in sections:
        places[kind] = (position, len(data))
        body += data
        position += len(data)
    header = b'\xc5\xd0\xd3\xc6' + b''.join(struct.pack('<II', *places[k]) for k in ('ps', 'wmf', 'tiff'))
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(header + b'\xff\xff' + body)


def main():
    packbits = preview('packbits')
    dos_eps('tiff-preview.eps', [('ps', POSTSCRIPT), ('tiff', packbits)])
    dos_eps('tiff-first.eps', [('tiff', packbits), ('wmf', WMF), ('ps', POSTSCRIPT)])
    dos_eps('wmf-preview.eps', [('ps', POSTSCRIPT), ('wmf', WMF)])
    dos_eps('lzw-preview.eps', [('ps', POSTSCRIPT), ('tiff', preview('lzw'))])
    with open(os.path.join(HERE, 'plain.eps'), 'wb') as f:
        f.write(POSTSCRIPT)


if __name__ == '__main__':
    main()
