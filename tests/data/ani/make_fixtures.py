#!/usr/bin/env python3
"""Writes the ANI fixtures of this folder (see README.md) from the RIFF layout; run it here. The icon
frames come from ../ico/make_fixtures.py."""
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep ../ico free of a cache folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'ico'))
import make_fixtures as ico  # noqa: E402


def chunk(kind, data):
    """A RIFF chunk, padded to an even size."""
    return kind + struct.pack('<I', len(data)) + data + b'\0' * (len(data) % 2)


def riff(chunks):
    body = b'ACON' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def header(frames, steps, flags):
    """'anih': size, frames, steps, width, height, bits, planes (0 for icon frames), jiffies, flags."""
    return chunk(b'anih', struct.pack('<9I', 36, frames, steps, 0, 0, 0, 0, 10, flags))


def frames(*icon_files):
    return chunk(b'LIST', b'fram' + b''.join(chunk(b'icon', f) for f in icon_files))


ICON_FLAG, SEQUENCE_FLAG = 1, 2


def sequenced():
    """Two frames shown in the order 1, 0, 1: the first step is the masked 1-bit cursor."""
    solid = ico.icon_file([(3, 2, ico.dib(24, ico.solid(3, 2, ico.TEAL), ico.clear_mask(3, 2)))])
    cursor = ico.cursor()
    return riff([header(2, 3, ICON_FLAG | SEQUENCE_FLAG),
                 chunk(b'rate', struct.pack('<3I', 10, 20, 10)),
                 chunk(b'seq ', struct.pack('<3I', 1, 0, 1)),
                 chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Seq\0\0')),
                 frames(solid, cursor)])


def plain():
    """No sequence: the first frame shows, a 3 × 1 32-bit icon with alpha 255, 128 and 0, stored with an
    odd size (a trailing byte) so that the frame list needs a pad byte; before it an odd-sized and an
    empty chunk."""
    row = [ico.TEAL + (255,), ico.PLUM + (128,), ico.OLIVE + (0,)]
    first = ico.icon_file([(3, 1, ico.dib(32, [row], ico.clear_mask(3, 1)))]) + b'\0'
    second = ico.icon_file([(5, 3, ico.masked_rgb24())])
    return riff([chunk(b'junk', b'odd'), header(2, 2, ICON_FLAG), chunk(b'zero', b''), frames(first, second)])


def info_first():
    """A 'LIST' 'INFO' with odd-sized (padded) strings before 'anih', as many cursors in use have it; then
    'seq ' (1, 0), 'rate' and the frames of sequenced(), so the 9 × 2 1-bit cursor shows."""
    solid = ico.icon_file([(3, 2, ico.dib(24, ico.solid(3, 2, ico.TEAL), ico.clear_mask(3, 2)))])
    info = chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Arrow') + chunk(b'IART', b'Licytex'))
    return riff([info, header(2, 2, ICON_FLAG | SEQUENCE_FLAG), chunk(b'seq ', struct.pack('<2I', 1, 0)),
                 chunk(b'rate', struct.pack('<2I', 10, 10)), frames(solid, ico.cursor())])


def missized_list():
    """info_first() with its INFO list declaring 2 bytes more than its strings hold, as a cursor of a public
    test suite has it: the header's id starts 2 bytes before the list's declared end."""
    solid = ico.icon_file([(3, 2, ico.dib(24, ico.solid(3, 2, ico.TEAL), ico.clear_mask(3, 2)))])
    info = chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Arrow') + chunk(b'IART', b'Licytex'))
    info = info[:4] + struct.pack('<I', len(info) - 8 + 2) + info[8:]
    return riff([info, header(2, 2, ICON_FLAG | SEQUENCE_FLAG), chunk(b'seq ', struct.pack('<2I', 1, 0)),
                 chunk(b'rate', struct.pack('<2I', 10, 10)), frames(solid, ico.cursor())])


def main():
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    ico.write('sequenced.ani', sequenced())
    ico.write('plain.ani', plain())
    ico.write('info_first.ani', info_first())
    ico.write('missized_list.ani', missized_list())


if __name__ == '__main__':
    sys.exit(main())
