#!/usr/bin/env python3
"""Writes the simulated ads' pictures: content/resources/QorTestAds/ad_<n>.png.

Each is a flat colour card with a darker frame and n white bars, so the picture on screen tells
which entry the draw chose. Standard library only (zlib, struct); run from the checkout root:
    python3 tools/make_test_ad_pictures.py
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 320, 96
COLOURS = [(0xE5, 0x39, 0x35), (0x1E, 0x88, 0xE5), (0x43, 0xA0, 0x47), (0xFB, 0x8C, 0x00), (0x8E, 0x24, 0xAA)]
OUT = os.path.join("content", "resources", "QorTestAds")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(n, colour):
    dark = tuple(c // 2 for c in colour)
    rows = []
    for y in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for x in range(WIDTH):
            px = colour
            if x < 6 or y < 6 or x >= WIDTH - 6 or y >= HEIGHT - 6:
                px = dark
            else:
                bar = (x - 24) // 24
                if 0 <= bar < n and (x - 24) % 24 < 12 and 24 <= y < HEIGHT - 24:
                    px = (255, 255, 255)
            row += bytes(px) + b"\xff"
        rows.append(bytes(row))
    raw = b"".join(rows)
    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, colour in enumerate(COLOURS):
        path = os.path.join(OUT, "ad_%d.png" % (i + 1))
        with open(path, "wb") as f:
            f.write(picture(i + 1, colour))
        print(path)


if __name__ == "__main__":
    main()
