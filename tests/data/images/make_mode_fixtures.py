#!/usr/bin/env python3
"""Writes two 8x8 pictures in modes that must be converted before most writers:
rgba16.png  16-bit RGBA PNG: left half opaque red (65535, 0, 0), right half fully transparent;
cmyk.tif    uncompressed CMYK TIFF (8-bit, no profile): left half pure magenta+yellow (C0 M255 Y255 K0,
            a red), right half K255 (black).
Standard library only.
"""
import os
import struct
import zlib

W = H = 8


def png_rgba16():
    rows = bytearray()
    for y in range(H):
        rows.append(0)
        for x in range(W):
            rows += struct.pack(">HHHH", 65535, 0, 0, 65535) if x < W // 2 else struct.pack(">HHHH", 0, 0, 0, 0)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", W, H, 16, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")


def tiff_cmyk():
    pixels = bytearray()
    for y in range(H):
        for x in range(W):
            pixels += bytes((0, 255, 255, 0)) if x < W // 2 else bytes((0, 0, 0, 255))
    entries = [  # tag, type (3 SHORT, 4 LONG), count, value
        (256, 3, 1, W), (257, 3, 1, H), (258, 3, 4, None), (259, 3, 1, 1), (262, 3, 1, 5),
        (273, 4, 1, None), (277, 3, 1, 4), (278, 3, 1, H), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    data_offset = bits_offset + 8
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            out += struct.pack("<HHII", tag, kind, count, bits_offset)
        elif tag == 273:
            out += struct.pack("<HHII", tag, kind, count, data_offset)
        elif kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHHH", 8, 8, 8, 8)
    return bytes(out + pixels)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rgba16.png"), "wb") as f:
        f.write(png_rgba16())
    with open(os.path.join(here, "cmyk.tif"), "wb") as f:
        f.write(tiff_cmyk())
