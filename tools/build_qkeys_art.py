#!/usr/bin/env python3
"""Draws the qKeys face pictures as RGB PNG files.

Usage: build_qkeys_art.py OUTPUT_DIR

For each of the light and the dark set: layera<set>.png and layerb<set>.png (456 x 178), the two
layer cards (a row of hammers over strings, and a soft pad of bowed waves), and fxspace<set>.png,
fxdelay<set>.png, fxmotion<set>.png and fxcomp<set>.png (720 x 114), the four effect stages (a
vaulted hall, fading echoes, drifting waves and levelled bars). Computed per pixel, so the
pictures are the same on every build.
"""
import math
import os
import sys

from build_reverb_art import mix, noise, png

LIGHT = {"back": (226, 220, 208), "mist": (240, 236, 228), "ink": (84, 116, 104), "accent": (150, 132, 170)}
DARK = {"back": (30, 38, 40), "mist": (54, 64, 66), "ink": (120, 170, 150), "accent": (130, 108, 190)}


def picture(p, seed, shapes):
    """A misty ground under the shapes: shapes(u, v, base) returns the colour with them drawn."""

    def paint(u, v):
        base = shapes(u, v, mix(p["mist"], p["back"], v))
        grain = (noise(u * 211.0 + seed, v * 53.0) - 0.5) * 5.0
        return tuple(c + grain for c in base)

    return paint


def layer_a(p):
    def shapes(u, v, base):
        # Strings running across, hammers rising from below.
        for k in range(6):
            if abs(v - (0.2 + 0.1 * k)) < 0.006:
                base = mix(base, p["ink"], 0.55)
        if 0.35 < (u * 26.0) % 1.0 < 0.65 and v > 0.62 + 0.12 * math.sin(u * 9.0):
            base = mix(base, p["ink"], 0.75)
        return base

    return picture(p, 1.0, shapes)


def waves(p, seed, count, first, gap, sway, frequency, sharpness):
    def shapes(u, v, base):
        for k in range(count):
            centre = first + gap * k + sway * math.sin(u * frequency + k * 2.1)
            base = mix(base, p["accent"], max(0.0, 0.65 - abs(v - centre) * sharpness))
        return base

    return picture(p, seed, shapes)


def fx_space(p):
    def shapes(u, v, base):
        for k in range(5):
            cx = 0.1 + 0.2 * k
            arch = 0.9 - 0.7 * math.sqrt(max(0.0, 1.0 - ((u - cx) / 0.09) ** 2))
            if abs(v - arch) < 0.025 and abs(u - cx) < 0.09:
                base = mix(base, p["ink"], 0.6)
        return base

    return picture(p, 3.0, shapes)


def fx_delay(p):
    def shapes(u, v, base):
        for k in range(7):
            if abs(u - (0.08 + 0.13 * k)) < 0.012 and abs(v - 0.5) < 0.4 * (0.8 ** k):
                base = mix(base, p["ink"], 0.8 * (0.85 ** k))
        return base

    return picture(p, 4.0, shapes)


def fx_comp(p):
    def shapes(u, v, base):
        level = 0.35 + 0.25 * abs(math.sin(int(u * 24.0) * 1.7))
        if (u * 24.0) % 1.0 < 0.7 and v > 1.0 - min(level, 0.55):
            base = mix(base, p["ink"], 0.7)
        if abs(v - 0.45) < 0.01:
            base = mix(base, p["accent"], 0.8)
        return base

    return picture(p, 6.0, shapes)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, palette in (("light", LIGHT), ("dark", DARK)):
        png(os.path.join(out, "layera" + name + ".png"), 456, 178, layer_a(palette))
        png(os.path.join(out, "layerb" + name + ".png"), 456, 178, waves(palette, 2.0, 4, 0.3, 0.15, 0.07, 6.0, 14.0))
        stages = (("space", fx_space(palette)), ("delay", fx_delay(palette)),
                  ("motion", waves(palette, 5.0, 3, 0.5, 0.0, 0.25, 12.0, 18.0)), ("comp", fx_comp(palette)))
        for stage, painter in stages:
            png(os.path.join(out, "fx" + stage + name + ".png"), 720, 114, painter)


if __name__ == "__main__":
    main()
