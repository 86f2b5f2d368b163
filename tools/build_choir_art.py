#!/usr/bin/env python3
"""Draws qChoir's artwork atlas as one RGB PNG file.

Usage: build_choir_art.py OUTPUT_DIR

atlas.png (1448 x 1086): a dusk-blue ground; at (720, 160), 500 x 256, rows of singers' heads as
soft pale discs under an arch of light with sound waves rising; at (282, 436), 104 x 94, a round
emblem of three stacked waves. Computed per pixel from a few shapes, the same on every build.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_reverb_art import mix, png  # noqa: E402

WIDTH, HEIGHT = 1448, 1086
DUSK = (16, 28, 44)
SLATE = (38, 62, 84)
PALE = (224, 216, 198)
GOLD = (222, 188, 122)


def choir(x, y):
    """The banner: singers in three rows, lit from above."""
    u, v = x / 500.0, y / 256.0
    colour = mix(SLATE, DUSK, v)
    glow = max(0.0, 0.6 - math.hypot((u - 0.5) * 1.4, (v - 0.1) * 1.8))
    colour = mix(colour, GOLD, glow * 0.8)
    for row, (cy, r, count) in enumerate(((0.52, 0.05, 9), (0.68, 0.06, 8), (0.86, 0.07, 7))):
        step = 1.0 / count
        k = math.floor(u / step)
        cx = (k + 0.5) * step
        d = math.hypot((u - cx) * 2.0, v - cy)
        if d < r:
            colour = mix(PALE, colour, (d / r) ** 3 * (0.3 + 0.2 * row))
    wave = abs(v - 0.3 - 0.06 * math.sin(u * 18.0) * math.sin(u * 3.1))
    if wave < 0.008:
        colour = mix(colour, PALE, 0.7 * (1.0 - wave / 0.008))
    return colour


def emblem(x, y):
    """The small emblem: a disc with three waves."""
    u, v = x / 104.0 - 0.5, y / 94.0 - 0.5
    d = math.hypot(u, v)
    colour = mix(SLATE, DUSK, d * 2.0)
    if d < 0.42:
        for i in range(3):
            w = abs(v - (i - 1) * 0.16 - 0.05 * math.sin(u * 20.0 + i))
            if w < 0.02:
                colour = mix(colour, GOLD, 1.0 - w / 0.02)
    return colour


def atlas(u, v):
    x, y = u * (WIDTH - 1), v * (HEIGHT - 1)
    if 720 <= x < 1220 and 160 <= y < 416:
        return choir(x - 720, y - 160)
    if 282 <= x < 386 and 436 <= y < 530:
        return emblem(x - 282, y - 436)
    return mix(DUSK, SLATE, v * 0.5)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "atlas.png"), WIDTH, HEIGHT, atlas)


if __name__ == "__main__":
    main()
