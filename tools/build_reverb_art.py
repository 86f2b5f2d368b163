#!/usr/bin/env python3
"""Draws the Corvane Reverb face's three pictures as RGB PNG files.

Usage: build_reverb_art.py OUTPUT_DIR

sidebarart.png (344 x 516): a vaulted hall fading into mist; cardpicture.png (100 x 75): the same
hall seen close; panelstrip.png (38 x 101): reflections fanning down a dark column. Everything is
computed per pixel from a few shapes, so the pictures are the same on every build.
"""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(max(0, min(255, int(round(c)))) for c in pixel(x / (width - 1), y / (height - 1)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path + ".tmp", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                + chunk(b"IEND", b""))
        f.flush()
        os.fsync(f.fileno())
    os.replace(path + ".tmp", path)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(p + (q - p) * t for p, q in zip(a, b))


DEEP = (8, 22, 20)
TEAL = (22, 70, 64)
MIST = (150, 178, 160)
GOLD = (214, 186, 120)


def noise(x, y):
    # Cheap hash noise, stable across platforms.
    n = math.sin(x * 127.1 + y * 311.7) * 43758.5453
    return n - math.floor(n)


def hall(u, v, columns, glow_y):
    """A vaulted nave: arched openings lit from behind, mist rising from the floor."""
    base = mix(DEEP, TEAL, 1.0 - v * 0.9)
    # Light from the far end of the hall.
    d = math.hypot((u - 0.5) * 1.6, (v - glow_y) * 1.1)
    base = mix(base, GOLD, max(0.0, 0.55 - d) * 0.9)
    # Arches: bright openings between dark piers.
    cell = u * columns
    local = cell - math.floor(cell) - 0.5
    crown = 0.28 + 0.1 * abs(math.floor(cell) - columns / 2 + 0.5) / columns
    inside = abs(local) < 0.34 and v > crown - 0.22 * math.sqrt(max(0.0, 0.34 ** 2 - local ** 2)) / 0.34
    if inside and v < 0.78:
        base = mix(base, MIST, 0.28 * (1.0 - abs(local) * 2.0))
    # Floor mist and a little grain.
    base = mix(base, MIST, max(0.0, v - 0.62) * 0.9)
    grain = (noise(u * 53.0, v * 71.0) - 0.5) * 10.0
    return tuple(c + grain for c in base)


def strip(u, v):
    base = mix(DEEP, TEAL, 0.35 + 0.4 * (1.0 - v))
    for k in range(7):
        y = 0.08 + k * 0.13
        line = math.exp(-((v - y - 0.05 * (u - 0.5)) ** 2) / 0.0004)
        base = mix(base, GOLD, line * (0.85 - k * 0.1))
    return base


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "sidebarart.png"), 344, 516, lambda u, v: hall(u, v, 3, 0.45))
    png(os.path.join(out, "cardpicture.png"), 100, 75, lambda u, v: hall(u, v, 2, 0.5))
    png(os.path.join(out, "panelstrip.png"), 38, 101, strip)


if __name__ == "__main__":
    main()
