#!/usr/bin/env python3
"""Draws qChoir's artwork as RGB PNG files.

Usage: build_choir_art.py OUTPUT_DIR

atlas.png (1448 x 1086): a dusk-blue ground; at (720, 160), 500 x 256, rows of singers' heads as
soft pale discs under an arch of light with sound waves rising; at (282, 436), 104 x 94, a round
emblem of three stacked waves.
The face's pictures: banner.png (1131 x 258), the choir in a lit nave, dark on the left where the
title sits; footer.png (218 x 63), a band of waves; spaceicon.png (58 x 47), an arched hall; and
card0.png ... card8.png (100 x 99), Full Choir, the four registers as one to four figures of a
height that falls with the voice, and the four vowel packs as the wave each vowel draws.
Computed per pixel from a few shapes, the same on every build.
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


def banner(u, v):
    """The nave: arches of light over three rows of singers, fading to dusk on the left."""
    colour = mix(SLATE, DUSK, v * 0.9)
    for k in range(5):
        cx = 0.5 + k * 0.12
        d = math.hypot((u - cx) * 3.0, (v - 0.55) * 1.2)
        fade = max(0.0, min(1.0, (0.62 - v) / 0.12))
        if 0.34 < d < 0.38:
            colour = mix(colour, GOLD, 0.35 * fade * (1.0 - abs(d - 0.36) / 0.02))
    glow = max(0.0, 0.5 - math.hypot((u - 0.75) * 1.6, (v - 0.2) * 1.4))
    colour = mix(colour, GOLD, glow)
    # Rows of singers from the back: a head over robed shoulders, each row nearer and larger.
    for row, (cy, r, count) in enumerate(((0.56, 0.045, 16), (0.7, 0.055, 13), (0.86, 0.065, 11))):
        step = 0.55 / count
        if u > 0.42:
            k = math.floor((u - 0.42) / step)
            cx = 0.42 + (k + 0.5 + 0.15 * math.sin(k * 2.3 + row)) * step
            shade = 0.3 + 0.2 * row
            robe = math.hypot((u - cx) * 4.4 / 1.9, (v - cy - 2.6 * r) / 1.5)
            if robe < r and v > cy + 1.2 * r:
                colour = mix(mix(PALE, SLATE, 0.55 - 0.1 * row), colour, (robe / r) ** 4)
            d = math.hypot((u - cx) * 4.4, v - cy)
            if d < r:
                colour = mix(PALE, colour, (d / r) ** 3 * shade)
    return colour


def footer(u, v):
    colour = mix(DUSK, SLATE, 0.3 + 0.4 * v)
    for i in range(3):
        w = abs(v - 0.5 - 0.25 * math.sin(u * 9.0 + i * 1.7) * math.sin(u * 3.1))
        if w < 0.04:
            colour = mix(colour, GOLD if i == 1 else PALE, 0.6 * (1.0 - w / 0.04))
    return colour


def space_icon(u, v):
    colour = mix(SLATE, DUSK, v)
    d = math.hypot((u - 0.5) * 1.2, v - 0.95)
    if 0.62 < d < 0.7 or (0.42 < d < 0.47 and v > 0.3):
        colour = mix(colour, PALE, 0.8)
    if v > 0.88:
        colour = mix(colour, GOLD, 0.5)
    return colour


def figures(count, height):
    def figure(u, v):
        colour = mix(SLATE, DUSK, v)
        for k in range(count):
            cx = (k + 0.5) / count
            top = 1.0 - height
            head = math.hypot((u - cx) * 2.0, v - (top + 0.1))
            body = math.hypot((u - cx) * 1.3, (v - 1.0) * 0.9)
            if head < 0.07 or (body < 0.26 and v > top + 0.2):
                colour = mix(colour, PALE, 0.85)
        return colour
    return figure


def vowel(freq, amp, shape):
    def wave(u, v):
        colour = mix(DUSK, SLATE, 0.4 + 0.6 * abs(u - 0.5))
        y = 0.5 + amp * math.sin(u * freq * math.pi) * (math.sin(u * math.pi) ** shape)
        w = abs(v - y)
        if w < 0.035:
            colour = mix(colour, GOLD, 1.0 - w / 0.035)
        return colour
    return wave


CARDS = (figures(5, 0.7), figures(1, 0.8), figures(2, 0.7), figures(3, 0.6), figures(4, 0.5),
         vowel(6.0, 0.32, 1), vowel(2.0, 0.3, 2), vowel(12.0, 0.12, 1), vowel(3.0, 0.22, 3))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "atlas.png"), WIDTH, HEIGHT, atlas)
    png(os.path.join(out, "banner.png"), 1131, 258, banner)
    png(os.path.join(out, "footer.png"), 218, 63, footer)
    png(os.path.join(out, "spaceicon.png"), 58, 47, space_icon)
    for i, card in enumerate(CARDS):
        png(os.path.join(out, "card%d.png" % i), 100, 99, card)


if __name__ == "__main__":
    main()
