#!/usr/bin/env python3
"""Writes orient-1.jpg … orient-8.jpg: the same upright 48x32 picture stored in each of the eight EXIF
orientations, with the Orientation tag that turns it upright again.

Upright picture: top-left 16x16 red, top-right 16x16 green, bottom-left 16x16 blue, bottom-right 16x16
white, the rest grey. Every 8x8 block is one colour, so a DC-only baseline JPEG (quantisation 1, 4:4:4)
stores it exactly; that keeps this encoder to the standard library.
"""
import os
import struct

W, H = 48, 32
RED, GREEN, BLUE, WHITE, GREY = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (128, 128, 128)


def upright(x, y):
    left, right, top, bottom = x < 16, x >= W - 16, y < 16, y >= H - 16
    if top and left:
        return RED
    if top and right:
        return GREEN
    if bottom and left:
        return BLUE
    if bottom and right:
        return WHITE
    return GREY


# Stored pixel (x, y) for each orientation, as a function of the upright picture, and the stored size.
STORED = {
    1: ((W, H), lambda x, y: upright(x, y)),
    2: ((W, H), lambda x, y: upright(W - 1 - x, y)),
    3: ((W, H), lambda x, y: upright(W - 1 - x, H - 1 - y)),
    4: ((W, H), lambda x, y: upright(x, H - 1 - y)),
    5: ((H, W), lambda x, y: upright(y, x)),
    6: ((H, W), lambda x, y: upright(W - 1 - y, x)),
    7: ((H, W), lambda x, y: upright(W - 1 - y, H - 1 - x)),
    8: ((H, W), lambda x, y: upright(y, H - 1 - x)),
}

# Standard luminance DC table (ITU T.81 K.3) and a one-symbol AC table holding only end-of-block.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALS = list(range(12))
AC_BITS = [1] + [0] * 15
AC_VALS = [0x00]


def huffman_codes(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def flush(self):
        while self.n:
            self.put(1, 1)
        return bytes(self.out)


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def jpeg(orientation):
    (w, h), pixel = STORED[orientation]
    dc, ac = huffman_codes(DC_BITS, DC_VALS), huffman_codes(AC_BITS, AC_VALS)
    bw, pred = BitWriter(), [0, 0, 0]
    for by in range(h // 8):
        for bx in range(w // 8):
            r, g, b = pixel(bx * 8, by * 8)
            ycc = (0.299 * r + 0.587 * g + 0.114 * b,
                   -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
                   0.5 * r - 0.418688 * g - 0.081312 * b + 128)
            for c in range(3):
                value = max(0, min(255, round(ycc[c])))
                coef = 8 * (value - 128)
                diff, pred[c] = coef - pred[c], coef
                size = abs(diff).bit_length()
                bw.put(*dc[size])
                if size:
                    bw.put(diff if diff > 0 else diff + (1 << size) - 1, size)
                bw.put(*ac[0x00])
    exif = b"Exif\0\0" + b"MM\0*\0\0\0\x08" + struct.pack(">HHHIHHI", 1, 0x0112, 3, 1, orientation, 0, 0)
    data = b"\xFF\xD8" + segment(0xE1, exif)
    data += segment(0xDB, b"\x00" + bytes([1] * 64))
    data += segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + b"".join(struct.pack(">BBB", i + 1, 0x11, 0)
                                                                    for i in range(3)))
    data += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALS))
    data += segment(0xC4, b"\x10" + bytes(AC_BITS) + bytes(AC_VALS))
    data += segment(0xDA, b"\x03" + b"".join(struct.pack(">BB", i + 1, 0x00) for i in range(3)) + b"\x00\x3F\x00")
    return data + bw.flush() + b"\xFF\xD9"


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for n in range(1, 9):
        with open(os.path.join(here, "orient-%d.jpg" % n), "wb") as f:
            f.write(jpeg(n))
