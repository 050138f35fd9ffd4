#!/usr/bin/env python3
"""Writes the metafile fixtures byte by byte (run in this folder); README.md says what each draws."""
import struct

# ---- WMF -------------------------------------------------------------------------------------------


def wmf_record(function, *words, data=b""):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words) + data
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def colorref(r, g, b):
    return [(g << 8) | r, b]  # two words, low first


def wmf(records, objects, bbox=None, inch=96):
    records = list(records) + [wmf_record(0x0000)]
    body = b"".join(records)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, objects,
                         max(len(r) // 2 for r in records), 0)
    if bbox is None:
        return header + body
    placeable = struct.pack("<IH4hHI", 0x9AC6CDD7, 0, *bbox, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


def pen(style, width, rgb):
    return wmf_record(0x02FA, style, width, 0, *colorref(*rgb))


def brush(style, rgb, hatch=0):
    return wmf_record(0x02FC, style, *colorref(*rgb), hatch)


def select(index):
    return wmf_record(0x012D, index)


def rectangle(left, top, right, bottom):
    return wmf_record(0x041B, bottom, right, top, left)


def window(org, ext):
    return [wmf_record(0x020B, org[1], org[0]), wmf_record(0x020C, ext[1], ext[0])]


NULL_PEN = pen(5, 0, (0, 0, 0))


def filled(rgb):
    """A null pen and a solid brush of the colour, in slots 0 and 1."""
    return [NULL_PEN, select(0), brush(0, rgb), select(1)]


def dib24(rows_top_down):
    """A packed bottom-up 24-bit DIB."""
    height, width = len(rows_top_down), len(rows_top_down[0])
    stride = (width * 3 + 3) // 4 * 4
    bits = b""
    for row in reversed(rows_top_down):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        bits += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 0, 0, 0, 0)
    return header + bits


def font(height, face, weight=400):
    name = face.encode("latin-1")[:31].ljust(32, b"\0")
    fields = struct.pack("<5h8B", height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0)
    return wmf_record(0x02FB, data=fields + name)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


write("rect.wmf", wmf(filled((0, 0, 255)) + [rectangle(2, 3, 12, 8)], 2, bbox=(0, 0, 20, 10)))

write("outline.wmf", wmf(window((0, 0), (10, 8)) + [
    pen(0, 1, (0, 0, 0)), select(0), brush(0, (0, 255, 0)), select(1), rectangle(1, 1, 9, 7)], 2))

write("clip_save.wmf", wmf(filled((255, 0, 0)) + [
    wmf_record(0x001E),                          # SaveDC
    wmf_record(0x0416, 12, 12, 4, 4),            # IntersectClipRect 4,4,12,12
    wmf_record(0x0415, 8, 8, 6, 6),              # ExcludeClipRect 6,6,8,8
    rectangle(0, 0, 16, 16),
    wmf_record(0x0127, 0xFFFF),                  # RestoreDC -1
    brush(0, (0, 0, 255)), select(2), rectangle(0, 0, 2, 2)], 3, bbox=(0, 0, 16, 16)))

write("mapping.wmf", wmf([wmf_record(0x0103, 8)] + window((0, 0), (1000, 500)) + filled((0, 128, 0)) +
                         [rectangle(250, 100, 500, 400)], 2, bbox=(0, 0, 1000, 500), inch=1000))

write("flipped.wmf", wmf([wmf_record(0x0103, 8)] + window((0, 10), (20, -10)) + filled((0, 0, 0)) +
                         [rectangle(0, 0, 5, 2)], 2, bbox=(0, 0, 20, 10)))

triangle = struct.pack("<6h", 0, 0, 20, 0, 0, 10)
write("polygon.wmf", wmf(filled((255, 128, 0)) + [wmf_record(0x0324, 3, data=triangle)], 2, bbox=(0, 0, 20, 10)))

# Two squares in one poly-polygon, the second inside the first: alternate fill leaves a hole, winding fills it.
squares = struct.pack("<16h", 0, 0, 10, 0, 10, 10, 0, 10, 3, 3, 7, 3, 7, 7, 3, 7)
write("polypolygon.wmf", wmf(filled((0, 0, 0)) + [wmf_record(0x0106, 1), wmf_record(0x0538, 2, 4, 4, data=squares),
                                                  wmf_record(0x0106, 2), wmf_record(0x020F, 0, -12),
                                                  wmf_record(0x0538, 2, 4, 4, data=squares)], 2,
                             bbox=(0, 0, 22, 10)))

pixels = dib24([[(255, 0, 0), (0, 255, 0)], [(0, 0, 255), (255, 255, 255)]])
write("stretch_dib.wmf", wmf([wmf_record(0x0F43, 0x0020, 0x00CC, 0, 2, 2, 0, 0, 8, 8, 2, 2, data=pixels)], 0,
                             bbox=(0, 0, 12, 12)))

write("rop.wmf", wmf(filled((255, 0, 0)) + [rectangle(0, 0, 8, 4), wmf_record(0x0104, 7),  # R2_XORPEN
                                            brush(0, (0, 0, 255)), select(2), rectangle(4, 0, 12, 4)], 3,
                     bbox=(0, 0, 12, 4)))

write("text.wmf", wmf([font(-20, "DejaVu Sans"), select(0), wmf_record(0x0102, 1), wmf_record(0x012E, 0),
                       wmf_record(0x0521, 5, data=b"Hello\0" + struct.pack("<hh", 10, 10))], 1,
                      bbox=(0, 0, 100, 40)))

# Shapes for the comparison with libwmf; pens are wide enough that edges dominate little.
rich = [wmf_record(0x0103, 8)] + window((0, 0), (200, 150)) + [
    pen(0, 3, (0, 0, 128)), select(0), brush(0, (255, 200, 0)), select(1),
    wmf_record(0x0418, 130, 90, 10, 10),                       # Ellipse 10,10,90,130
    brush(0, (0, 160, 80)), select(2),
    wmf_record(0x061C, 20, 20, 70, 190, 10, 100),              # RoundRect 100,10,190,70 corner 20
    brush(0, (200, 0, 0)), select(3),
    wmf_record(0x081A, 60, 190, 140, 190, 140, 190, 80, 100),   # Pie box 100,80,190,140
    wmf_record(0x0325, 4, data=struct.pack("<8h", 20, 140, 60, 100, 100, 140, 140, 100)),
]
write("shapes.wmf", wmf(rich, 4, bbox=(0, 0, 200, 150)))

# ---- EMF -------------------------------------------------------------------------------------------


def emr(kind, data=b""):
    assert len(data) % 4 == 0
    return struct.pack("<II", kind, 8 + len(data)) + data


def emf(records, frame_pixels, handles):
    """One reference pixel per millimetre, so the frame in hundredths of a millimetre is 100 per pixel."""
    records = list(records) + [emr(14, struct.pack("<III", 0, 0, 20))]
    width, height = frame_pixels
    body = b"".join(records)
    header_size = 88
    size = header_size + len(body)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, header_size, 0, 0, width - 1, height - 1,
                         0, 0, (width - 1) * 100, (height - 1) * 100, 0x464D4520, 0x10000, size,
                         len(records) + 1, handles, 0, 0, 0, 0, 1000, 1000, 1000, 1000)
    return header + body


def emf_brush(index, rgb):
    return emr(39, struct.pack("<IIII", index, 0, rgb[0] | rgb[1] << 8 | rgb[2] << 16, 0))


def emf_select(index):
    return emr(37, struct.pack("<I", index))


def emf_rect(left, top, right, bottom):
    return emr(43, struct.pack("<4i", left, top, right, bottom))


EMF_NULL_PEN = emf_select(0x80000008)

write("world.emf", emf([emf_brush(1, (0, 0, 255)), emf_select(1), EMF_NULL_PEN,
                        emr(35, struct.pack("<6f", 2, 0, 0, 2, 0, 0)), emf_rect(1, 1, 5, 4)], (40, 20), 2))

write("mapping.emf", emf([emr(17, struct.pack("<I", 8)), emr(9, struct.pack("<ii", 100, 100)),
                          emr(11, struct.pack("<ii", 40, 20)), emf_brush(1, (0, 128, 0)), emf_select(1),
                          EMF_NULL_PEN, emf_rect(50, 0, 100, 50)], (40, 20), 2))

path_points = struct.pack("<4i4i", 2, 2, 18, 2, 18, 8, 2, 8)
write("path_clip.emf", emf([
    emr(59),                                                   # BeginPath
    emr(27, struct.pack("<ii", 4, 2)), emr(54, struct.pack("<ii", 16, 2)),
    emr(54, struct.pack("<ii", 16, 8)), emr(54, struct.pack("<ii", 4, 8)), emr(61), emr(60),
    emr(67, struct.pack("<I", 5)),                             # SelectClipPath RGN_COPY
    emf_brush(1, (255, 0, 255)), emf_select(1), EMF_NULL_PEN, emf_rect(0, 0, 20, 10)], (20, 10), 2))

# MoveTo, then PolyBezierTo16 with its controls on the line: a straight line from the current position.
write("bezier16.emf", emf([emr(27, struct.pack("<ii", 0, 5)),
                           emr(88, struct.pack("<4iI", 0, 0, 0, 0, 3) + struct.pack("<6h", 7, 5, 14, 5, 20, 5))],
                          (21, 11), 1))

logfont = struct.pack("<5i8B", -20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + "DejaVu Sans".encode("utf-16-le").ljust(64, b"\0")
text_record = struct.pack("<4iIff", 0, 0, 0, 0, 1, 1.0, 1.0) + struct.pack("<iiIII4iI", 50, 30, 2, 76, 0, 0, 0, 0, 0, 0)
write("text.emf", emf([emr(82, struct.pack("<I", 1) + logfont), emf_select(1), emr(18, struct.pack("<I", 1)),
                       emr(22, struct.pack("<I", 24 | 6)), emr(84, text_record + "Hi".encode("utf-16-le"))],
                      (100, 40), 2))
