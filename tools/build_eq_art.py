#!/usr/bin/env python3
"""Draws the Corvane EQ face's three pictures as RGB PNG files.

Usage: build_eq_art.py OUTPUT_DIR

banner.png (2100 x 210): rolling hills under a dusk sky; tree.png (210 x 152): a lone tree against
the same sky; interior.png (585 x 108): a warm room seen through a blur. Computed per pixel, so
the pictures are the same on every build.
"""
import math
import os
import sys

from build_reverb_art import mix, noise, png

DUSK = (38, 44, 40)
SKY = (122, 132, 104)
HILL = (44, 58, 38)
FAR_HILL = (82, 96, 70)
WARM = (150, 104, 58)
AMBER = (214, 160, 92)


def sky(u, v):
    return mix(SKY, DUSK, v * 0.8 + 0.1 * math.sin(u * 3.0))


def banner(u, v):
    base = sky(u, v)
    far = 0.45 + 0.08 * math.sin(u * 9.0) + 0.05 * math.sin(u * 23.0 + 1.0)
    near = 0.62 + 0.1 * math.sin(u * 5.0 + 2.0) + 0.04 * math.sin(u * 31.0)
    if v > far:
        base = mix(FAR_HILL, HILL, (v - far) * 1.5)
    if v > near:
        base = mix(HILL, DUSK, (v - near) * 1.8)
    grain = (noise(u * 211.0, v * 37.0) - 0.5) * 8.0
    return tuple(c + grain for c in base)


def tree(u, v):
    base = sky(u, v)
    trunk = abs(u - 0.5) < 0.025 + 0.02 * v and v > 0.55
    crown = math.hypot((u - 0.5) * 1.3, v - 0.4) < 0.3 + 0.03 * math.sin(u * 40.0 + v * 25.0)
    if trunk or crown:
        base = mix(HILL, DUSK, v * 0.6)
    if v > 0.9:
        base = mix(base, HILL, 0.8)
    return base


def interior(u, v):
    base = mix(WARM, DUSK, v * 0.9)
    for k, (x, y) in enumerate(((0.18, 0.35), (0.47, 0.3), (0.8, 0.4))):
        glow = math.exp(-((u - x) ** 2 * 30.0 + (v - y) ** 2 * 12.0))
        base = mix(base, AMBER, glow * (0.8 - 0.15 * k))
    return base


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "banner.png"), 2100, 210, banner)
    png(os.path.join(out, "tree.png"), 210, 152, tree)
    png(os.path.join(out, "interior.png"), 585, 108, interior)


if __name__ == "__main__":
    main()
