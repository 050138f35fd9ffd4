#!/usr/bin/env python3
"""Rebuilds the HEIC fixtures with heif-enc (libheif-examples) from a crop of ImageMagick's rose; one is then patched."""
import struct
import subprocess
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
# Boxes holding other boxes, and the bytes of their own fields before them.
CONTAINERS = {b"meta": 4, b"iprp": 0, b"ipco": 0}


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def boxes(data, start, end):
    """(type, offset, size) of each box from start to end."""
    while start < end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        yield kind, start, size
        start += size


def find_path(data, path):
    """Offsets of the boxes along path, e.g. [meta, iprp, ipco]."""
    offsets, start, end = [], 0, len(data)
    for kind in path:
        offset, size = next((o, s) for k, o, s in boxes(data, start, end) if k == kind)
        offsets.append(offset)
        start, end = offset + 8 + CONTAINERS.get(kind, 0), offset + size
    return offsets


def grow(data, offset, by):
    size = struct.unpack(">I", data[offset:offset + 4])[0]
    data[offset:offset + 4] = struct.pack(">I", size + by)


def shift_file_extents(data, iloc, by):
    """Moves every extent that points into the file (construction method 0) by `by` bytes."""
    version = data[iloc + 8]
    sizes = data[iloc + 12] << 8 | data[iloc + 13]
    offset_size, length_size, base_size, index_size = sizes >> 12, sizes >> 8 & 15, sizes >> 4 & 15, sizes & 15
    assert version == 1 and index_size == 0 and offset_size == 4
    at = iloc + 14
    count = struct.unpack(">H", data[at:at + 2])[0]
    at += 2
    for _ in range(count):
        # Item ID, construction method, data reference, base offset (left as it is), extent count.
        method = data[at + 3] & 15
        at += 6 + base_size
        extents = struct.unpack(">H", data[at:at + 2])[0]
        at += 2
        for _ in range(extents):
            if method == 0:
                data[at:at + 4] = struct.pack(">I", struct.unpack(">I", data[at:at + 4])[0] + by)
            at += offset_size + length_size


def with_transformations(heic, properties):
    """The file with the property boxes appended to ipco and given to the primary item as essential ones."""
    data = bytearray(heic)
    meta, iprp, ipco = find_path(data, [b"meta", b"iprp", b"ipco"])
    ipma = find_path(data, [b"meta", b"iprp", b"ipma"])[2]
    iloc = find_path(data, [b"meta", b"iloc"])[1]
    pitm = find_path(data, [b"meta", b"pitm"])[1]
    primary = struct.unpack(">H", data[pitm + 12:pitm + 14])[0]
    first_index = sum(1 for _ in boxes(data, ipco + 8, ipco + struct.unpack(">I", data[ipco:ipco + 4])[0])) + 1
    added = b"".join(properties)

    # ipma version 0, flags 0: item ID (16 bits), count, then one byte per association.
    assert data[ipma + 8:ipma + 12] == b"\0\0\0\0"
    at = ipma + 16
    while struct.unpack(">H", data[at:at + 2])[0] != primary:
        at += 3 + data[at + 2]
    associations = bytes(0x80 | (first_index + i) for i in range(len(properties)))
    data[at + 2] += len(properties)
    data[at + 3 + data[at + 2] - len(properties):at + 3 + data[at + 2] - len(properties)] = associations
    grow(data, ipma, len(associations))
    insert_at = ipco + struct.unpack(">I", data[ipco:ipco + 4])[0]
    data[insert_at:insert_at] = added
    grow(data, ipco, len(added))
    for box in (iprp, meta):
        grow(data, box, len(added) + len(associations))
    shift_file_extents(data, iloc, len(added) + len(associations))
    return bytes(data)


def main():
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        src, alpha, deep, premultiplied = work / "src.png", work / "alpha.png", work / "deep.png", work / "pre.png"
        run("convert", "rose:", "-crop", "43x29+12+8", "+repage", str(src))
        run("convert", str(src), "(", "-size", "43x29", "gradient:white-black", ")", "-alpha", "off",
            "-compose", "CopyOpacity", "-composite", str(alpha))
        run("convert", str(src), "-depth", "16", "PNG48:" + str(deep))
        run("convert", str(alpha), "-channel", "RGB", "-fx", "u*u.a", "+channel", str(premultiplied))
        run("heif-enc", "-q", "80", "-o", str(HERE / "photo.heic"), str(src))
        run("heif-enc", "-q", "80", "-o", str(HERE / "alpha.heic"), str(alpha))
        run("heif-enc", "-q", "80", "-b", "10", "-o", str(HERE / "deep.heic"), str(deep))
        lossless = ["-L", "-p", "chroma=444", "--matrix_coefficients=0"]
        run("heif-enc", *lossless, "-o", str(HERE / "straight.heic"), str(alpha))
        run("heif-enc", *lossless, "--premultiplied-alpha", "-o", str(HERE / "premultiplied.heic"), str(premultiplied))
    # A quarter turn anticlockwise (irot 1), then a mirror about the vertical axis (imir 0).
    irot = struct.pack(">I4sB", 9, b"irot", 1)
    imir = struct.pack(">I4sB", 9, b"imir", 0)
    (HERE / "turned.heic").write_bytes(with_transformations((HERE / "photo.heic").read_bytes(), [irot, imir]))


if __name__ == "__main__":
    main()
