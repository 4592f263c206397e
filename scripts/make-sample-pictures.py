#!/usr/bin/env python3
"""Draws the pictures of the shipped Lumi-card samples (res/data/samples/pictures).

Plain Python: shapes and gradients written as PNG files, so the pictures are our
own and can be made again at any time:  python3 scripts/make-sample-pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "data", "samples", "pictures")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def offer_banner(x, y, w=320, h=120):
    base = mix((240, 120, 20), (200, 40, 60), x / w)
    if (x + y) // 14 % 4 == 0:
        base = mix(base, (255, 255, 255), 0.25)
    cx, cy, r = 260, 60, 42
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        return (255, 220, 60) if (x - cx) ** 2 + (y - cy) ** 2 <= (r - 5) ** 2 else (255, 255, 255)
    return base


def offer_coupon(x, y, w=160, h=80):
    edge = x < 4 or y < 4 or x >= w - 4 or y >= h - 4
    dashed = (x == 10 or x == w - 11 or y == 10 or y == h - 11) and (x + y) // 5 % 2 == 0
    if edge:
        return (200, 40, 60)
    if dashed:
        return (120, 120, 120)
    return mix((255, 250, 235), (255, 235, 200), y / h)


def event_header(x, y, w=320, h=140):
    base = mix((20, 40, 110), (60, 110, 200), y / h)
    for i in range(14):
        cx = (i * 73) % w
        cy = (i * 41) % h
        r = 6 + i % 5 * 3
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return [(250, 200, 50), (240, 90, 120), (120, 220, 160), (255, 255, 255)][i % 4]
    return base


def hours_clock(x, y, size=96):
    c = size / 2
    d = math.hypot(x - c, y - c)
    if d > c - 1:
        return (255, 255, 255)
    if d > c - 7:
        return (40, 120, 90)
    # The hands: ten past nine.
    ang = math.atan2(y - c, x - c)
    for hand_ang, length, width in ((math.pi, c * 0.5, 4), (-math.pi / 2 + math.pi / 3, c * 0.75, 3)):
        dx, dy = math.cos(hand_ang), math.sin(hand_ang)
        along = (x - c) * dx + (y - c) * dy
        across = abs(-(x - c) * dy + (y - c) * dx)
        if 0 <= along <= length and across <= width / 2:
            return (30, 30, 30)
    for k in range(12):
        a = k * math.pi / 6
        tx, ty = c + math.cos(a) * (c - 14), c + math.sin(a) * (c - 14)
        if math.hypot(x - tx, y - ty) <= 2.5:
            return (40, 120, 90)
    del ang
    return (245, 250, 245)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "offer-banner.png"), 320, 120, offer_banner)
    write_png(os.path.join(OUT, "offer-coupon.png"), 160, 80, offer_coupon)
    write_png(os.path.join(OUT, "event-header.png"), 320, 140, event_header)
    write_png(os.path.join(OUT, "hours-clock.png"), 96, 96, hours_clock)


if __name__ == "__main__":
    main()
