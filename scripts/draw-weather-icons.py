#!/usr/bin/env python3
"""Draws the weather icons of the core's resources (Resources/weather/<code>.png):
simple flat pictures composed of a sun, a moon, a cloud and what falls from it.
Run from the repository root; it rewrites every icon."""

import math
import os
import struct
import zlib

SIZE = 48
CODES = ["clear", "clear-night", "cloudy", "cloudy-night", "dust", "fair", "drizzle", "flurries", "fog",
         "fog-night", "freezing-rain", "frigid", "hail", "hazy", "hazy-night", "heavy-rain", "hurricane",
         "lightning", "mostly-cloudy", "mostly-cloudy-night", "partly-cloudy", "rain", "rain-snow",
         "rain-snow-night", "rain-night", "rain-wind", "showers", "sleet", "sleet-night", "sleet-snow", "smoke",
         "snow", "snow-night", "snow-showers", "snow-wind", "sunny", "tornado", "thunderstorm",
         "thunderstorm-night", "tropical-storm", "wind", "undefined"]

SUN = (250, 190, 40)
MOON = (200, 205, 225)
CLOUD = (160, 170, 185)
RAIN = (60, 120, 220)
SNOW = (120, 190, 240)
BOLT = (250, 210, 30)
GREY = (130, 130, 130)
DUST = (190, 150, 90)


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def plot(self, x, y, color):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = color + (255,)

    def disc(self, cx, cy, r, color, erase=False):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    if erase:
                        self.pixels[y][x] = (0, 0, 0, 0)
                    else:
                        self.plot(x, y, color)

    def line(self, x0, y0, x1, y1, color, width=2):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, color)

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.pixels)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def sun(c, cx, cy, r):
    for k in range(8):
        a = k * math.pi / 4
        c.line(cx + math.cos(a) * (r + 3), cy + math.sin(a) * (r + 3), cx + math.cos(a) * (r + 7),
               cy + math.sin(a) * (r + 7), SUN)
    c.disc(cx, cy, r, SUN)


def moon(c, cx, cy, r):
    c.disc(cx, cy, r, MOON)
    c.disc(cx + r * 0.6, cy - r * 0.4, r * 0.85, None, erase=True)


def cloud(c, dy=0):
    for cx, cy, r in ((17, 24, 8), (27, 20, 10), (35, 26, 7)):
        c.disc(cx, cy + dy, r, CLOUD)
    for x in range(10, 42):
        for y in range(26 + dy, 33 + dy):
            c.plot(x, y, CLOUD)


def drops(c, color, slant=2, count=4):
    for i in range(count):
        x = 13 + i * 7
        c.line(x, 36, x - slant, 43, color)


def flakes(c, count=3):
    for i in range(count):
        x, y = 14 + i * 9, 40
        c.line(x - 3, y, x + 3, y, SNOW, 1.5)
        c.line(x, y - 3, x, y + 3, SNOW, 1.5)


def draw(code):
    c = Canvas()
    night = code.endswith("-night")
    base = code[: -len("-night")] if night else code
    sky = moon if night else sun
    if base in ("clear", "sunny"):
        sky(c, 24, 24, 10)
    elif base in ("partly-cloudy", "mostly-cloudy", "fair"):
        sky(c, 17, 16, 7)
        cloud(c, 4)
    elif base == "cloudy":
        if night:
            moon(c, 17, 14, 7)
        cloud(c)
    elif base in ("rain", "showers", "drizzle", "heavy-rain", "rain-wind"):
        if night:
            moon(c, 36, 10, 6)
        cloud(c, -4)
        drops(c, RAIN, 4 if base == "rain-wind" else 2, 2 if base == "drizzle" else (5 if base == "heavy-rain" else 4))
    elif base in ("snow", "flurries", "snow-showers", "frigid"):
        if night:
            moon(c, 36, 10, 6)
        if base != "frigid":
            cloud(c, -4)
        flakes(c, 2 if base == "flurries" else 3)
        if base == "frigid":
            flakes(c)
            c.disc(24, 20, 6, SNOW)
    elif base in ("sleet", "sleet-snow", "rain-snow", "freezing-rain", "hail"):
        if night:
            moon(c, 36, 10, 6)
        cloud(c, -4)
        drops(c, RAIN, 2, 2)
        if base == "hail":
            c.disc(34, 40, 2.5, SNOW)
            c.disc(40, 40, 2.5, SNOW)
        else:
            flakes(c, 2)
    elif base in ("thunderstorm", "lightning"):
        if night:
            moon(c, 36, 10, 6)
        cloud(c, -4)
        c.line(26, 33, 21, 40, BOLT, 3)
        c.line(21, 40, 27, 40, BOLT, 3)
        c.line(27, 40, 22, 46, BOLT, 3)
        if base == "thunderstorm":
            drops(c, RAIN, 2, 2)
    elif base in ("fog", "hazy", "smoke", "dust"):
        color = {"fog": CLOUD, "hazy": SUN, "smoke": GREY, "dust": DUST}[base]
        if base in ("hazy", "dust"):
            sky(c, 24, 18, 7)
        elif night:
            moon(c, 24, 14, 7)
        for y in (28, 34, 40):
            c.line(9, y, 39, y, color, 3)
    elif base in ("wind", "snow-wind"):
        for y, length in ((16, 30), (24, 36), (32, 24)):
            c.line(8, y, 8 + length, y, CLOUD, 3)
        if base == "snow-wind":
            flakes(c)
    elif base in ("hurricane", "tropical-storm", "tornado"):
        if base == "tornado":
            for i, y in enumerate(range(10, 42, 6)):
                c.line(24 - (16 - i * 3), y, 24 + (16 - i * 3), y, GREY, 3)
        else:
            for k in range(60):
                a = k * 0.25
                r = 3 + k * 0.3
                c.disc(24 + math.cos(a) * r, 24 + math.sin(a) * r, 1.6, RAIN if base == "hurricane" else GREY)
    else:  # undefined
        c.disc(24, 24, 12, CLOUD)
        c.disc(24, 24, 8, None, erase=True)
    return c.png()


def main():
    folder = os.path.join("core", "QMCore", "QMCore", "Resources", "weather")
    os.makedirs(folder, exist_ok=True)
    for code in CODES:
        with open(os.path.join(folder, code + ".png"), "wb") as out:
            out.write(draw(code))


if __name__ == "__main__":
    main()
