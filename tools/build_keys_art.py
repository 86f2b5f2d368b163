#!/usr/bin/env python3
"""Draws the Dorvik Keys side pictures as RGB PNG files.

Usage: build_keys_art.py OUTPUT_DIR

sideleftlight.png and sideleftdusk.png (294 x 430) fill the hero's left slot, siderightlight.png
and siderightdark.png (190 x 430) its right slot: soft hills under a daylight or a dusk sky, the
light pair for the light theme, the other pair for the dark ones. Computed per pixel, so the
pictures are the same on every build.
"""
import math
import os
import sys

from build_reverb_art import mix, noise, png

DAY = {"sky": (214, 206, 192), "haze": (236, 230, 220), "hill": (120, 134, 104), "near": (84, 100, 74)}
DUSK = {"sky": (52, 58, 62), "haze": (92, 88, 84), "hill": (40, 52, 44), "near": (26, 34, 30)}


def painter(palette, phase):
    def paint(u, v):
        base = mix(palette["haze"], palette["sky"], v * 1.2)
        far = 0.58 + 0.06 * math.sin(u * 7.0 + phase) + 0.03 * math.sin(u * 19.0 + 2.0 * phase)
        near = 0.74 + 0.05 * math.sin(u * 5.0 + 1.5 + phase) + 0.02 * math.sin(u * 29.0)
        if v > far:
            base = mix(palette["hill"], palette["near"], (v - far) * 2.0)
        if v > near:
            base = mix(palette["near"], palette["sky"], (v - near) * 0.6)
        grain = (noise(u * 173.0 + phase, v * 41.0) - 0.5) * 6.0
        return tuple(c + grain for c in base)

    return paint


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "sideleftlight.png"), 294, 430, painter(DAY, 0.0))
    png(os.path.join(out, "sideleftdusk.png"), 294, 430, painter(DUSK, 0.0))
    png(os.path.join(out, "siderightlight.png"), 190, 430, painter(DAY, 2.0))
    png(os.path.join(out, "siderightdark.png"), 190, 430, painter(DUSK, 2.0))


if __name__ == "__main__":
    main()
