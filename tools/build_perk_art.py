#!/usr/bin/env python3
"""Draws the qPerk face pictures as RGB PNG files.

Usage: build_perk_art.py OUTPUT_DIR

perkbanner.png (981 x 248): hand drums on a warm stage under an olive wall; perksidebar.png
(296 x 359): a conga pair seen close in the sidebar's foot; perkthumb.png (64 x 58): a generic hit
for families of no known kind; perkfamily0.png to perkfamily5.png (133 x 91): congas, djembe,
bongos, cajon, shaker and tambourine, in the order of the fixed families. Computed per pixel, so
the pictures are the same on every build.
"""
import math
import os
import sys

from build_drums_art import ellipse as inside
from build_reverb_art import mix, noise, png

OLIVE = (41, 57, 42)
OLIVE_LIGHT = (92, 112, 78)
GLOW = (214, 178, 112)
FLOOR = (84, 64, 46)
WOOD = (150, 88, 44)
WOOD_DARK = (74, 40, 22)
SKIN = (226, 210, 176)
SKIN_DARK = (170, 146, 108)
METAL = (196, 186, 160)
BRASS = (206, 168, 82)
ROPE = (214, 200, 160)
TILE = (226, 222, 206)


def head(u, v, cx, cy, rx, ry):
    """A drum head seen slightly from above, lit from the upper left; None outside."""
    d = inside(u, v, cx, cy, rx, ry)
    if d > 1.0:
        return None
    if d > 0.8:
        return METAL
    shade = 1.0 - 0.3 * inside(u, v, cx - rx * 0.35, cy - ry * 0.35, rx * 1.4, ry * 1.4)
    return tuple(c * max(0.72, shade) for c in mix(SKIN_DARK, SKIN, 0.7))


def barrel(u, v, cx, top, rx, depth, aspect, bulge=0.12, foot=0.78, base=WOOD, hoops=True):
    """A tapering wooden drum: a head at the top, a shell that swells and narrows to its foot."""
    ry = rx * aspect
    cap = head(u, v, cx, top, rx, ry)
    if cap is not None:
        return cap
    t = (v - top) / depth
    if not 0.0 <= t <= 1.0:
        return None
    half = rx * (1.0 + bulge * math.sin(math.pi * t)) * (1.0 - (1.0 - foot) * t)
    if abs(u - cx) > half and inside(u, v, cx, top + depth, half, half * aspect) > 1.0:
        return None
    side = (u - cx) / half
    if abs(side) > 1.0:
        side = math.copysign(1.0, side)
    light = 0.5 + 0.5 * math.cos((side + 0.3) * 1.3)
    colour = mix(WOOD_DARK, base, light)
    grain = 0.5 + 0.5 * math.sin(u * 420.0 + math.sin(v * 40.0) * 3.0)
    colour = mix(colour, WOOD_DARK, grain * 0.12)
    if hoops and (abs(t - 0.06) < 0.018 or abs(t - 0.94) < 0.018):
        colour = mix(METAL, (90, 84, 70), 1.0 - light)
    return colour


def stage(u, v, horizon):
    """An olive wall with a warm spot, a wooden floor from the horizon down."""
    spot = math.exp(-(((u - 0.55) / 0.4) ** 2 + ((v - 0.3) / 0.5) ** 2))
    colour = mix(OLIVE, GLOW, spot * 0.55)
    if v > horizon:
        plank = 0.5 + 0.5 * math.sin(u * 70.0 + math.floor(v * 16.0) * 2.3)
        colour = mix(FLOOR, mix(FLOOR, GLOW, 0.35), plank * 0.4 + spot * 0.4)
    return tuple(c + (noise(u * 173.0, v * 91.0) - 0.5) * 5.0 for c in colour)


def first(*layers):
    for layer in layers:
        hit = layer()
        if hit is not None:
            return hit
    return None


def banner(u, v):
    # 981 x 248 is about four to one: ellipses are squashed by that in u.
    a = 248.0 / 981.0
    hit = first(
        lambda: barrel(u, v, 0.16, 0.30, 0.055, 0.62, 0.28 / a),
        lambda: barrel(u, v, 0.27, 0.36, 0.052, 0.56, 0.28 / a, base=(170, 100, 50)),
        lambda: barrel(u, v, 0.40, 0.50, 0.07, 0.40, 0.26 / a, bulge=0.05, foot=0.45),
        lambda: bongos(u, v, 0.58, 0.52, 0.035, a),
        lambda: cajon(u, v, 0.70, 0.34, 0.085, 0.6),
        lambda: tambourine(u, v, 0.86, 0.62, 0.06, 0.06 / a * 0.4),
    )
    return hit if hit is not None else stage(u, v, 0.72)


def bongos(u, v, cx, top, rx, a):
    ry = rx * 0.28 / a
    return first(
        lambda: barrel(u, v, cx - rx * 1.1, top, rx, 0.3, ry / rx, bulge=0.0, foot=0.85),
        lambda: barrel(u, v, cx + rx * 1.25, top + 0.02, rx * 1.2, 0.3, ry / rx, bulge=0.0, foot=0.85),
        lambda: (WOOD_DARK if abs(v - top - 0.12) < 0.03 and abs(u - cx) < rx * 0.5 else None),
    )


def cajon(u, v, x, top, width, height):
    if not (x <= u <= x + width and top <= v <= top + height):
        return None
    s = (u - x) / width
    t = (v - top) / height
    colour = mix((188, 134, 80), (122, 80, 44), t * 0.6 + abs(s - 0.4) * 0.5)
    grain = 0.5 + 0.5 * math.sin(s * 60.0 + math.sin(t * 9.0) * 2.0)
    colour = mix(colour, WOOD_DARK, grain * 0.1)
    hole = inside(s, t, 0.5, 0.72, 0.16, 0.12)
    if hole <= 1.0:
        return (28, 20, 14)
    if s < 0.04 or s > 0.96 or t < 0.03 or t > 0.97:
        return WOOD_DARK
    return colour


def tambourine(u, v, cx, cy, rx, ry):
    d = inside(u, v, cx, cy, rx, ry)
    if d > 1.0:
        return None
    if d < 0.7:
        return tuple(c * (0.86 + 0.14 * (1.0 - d)) for c in SKIN)
    angle = math.atan2((v - cy) / ry, (u - cx) / rx)
    jingle = math.cos(angle * 8.0) > 0.6
    return BRASS if jingle else WOOD


def shaker(u, v, cx, cy, rx, ry):
    d = inside(u, v, cx, cy, rx, ry)
    if d <= 1.0:
        band = abs(u - cx) < rx * 0.12
        colour = mix((200, 120, 40), (120, 60, 24), d)
        return ROPE if band else colour
    if abs(v - cy) < ry * 0.14 and cx + rx * 0.9 < u < cx + rx * 2.4:
        return WOOD_DARK
    return None


def sidebar(u, v):
    a = 359.0 / 296.0
    hit = first(
        lambda: barrel(u, v, 0.36, 0.18, 0.22, 0.74, 0.3 / a, foot=0.7),
        lambda: barrel(u, v, 0.74, 0.3, 0.2, 0.62, 0.3 / a, foot=0.7, base=(170, 100, 50)),
    )
    return hit if hit is not None else stage(u, v, 0.8)


def thumb(u, v):
    # A struck head with rings of sound round it.
    d = math.hypot(u - 0.5, (v - 0.5) * 58.0 / 64.0)
    if d < 0.26:
        return head(u, v, 0.5, 0.5, 0.26, 0.26 * 64.0 / 58.0) or SKIN
    ring = 0.5 + 0.5 * math.cos(d * 60.0)
    return mix(OLIVE, OLIVE_LIGHT, ring * max(0.0, 1.0 - d * 1.6))


def family(kind):
    a = 91.0 / 133.0

    def paint(u, v):
        hits = {
            "congas": lambda: first(lambda: barrel(u, v, 0.36, 0.2, 0.14, 0.72, 0.3 / a),
                                    lambda: barrel(u, v, 0.64, 0.26, 0.13, 0.66, 0.3 / a, base=(170, 100, 50))),
            "djembe": lambda: first(lambda: barrel(u, v, 0.5, 0.18, 0.24, 0.4, 0.28 / a, bulge=0.0, foot=0.4,
                                                   hoops=False),
                                    lambda: barrel(u, v, 0.5, 0.55, 0.1, 0.38, 0.2, bulge=0.0, foot=1.6,
                                                   hoops=False)),
            "bongo": lambda: bongos(u, v, 0.45, 0.3, 0.16, a),
            "cajon": lambda: cajon(u, v, 0.3, 0.1, 0.4, 0.82),
            "shaker": lambda: shaker(u, v, 0.38, 0.5, 0.2, 0.3),
            "tambourine": lambda: tambourine(u, v, 0.5, 0.5, 0.3, 0.3 / a),
        }
        hit = hits[kind]()
        if hit is not None:
            return hit
        return mix(TILE, (196, 190, 170), v * 0.8)

    return paint


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "perkbanner.png"), 981, 248, banner)
    png(os.path.join(out, "perksidebar.png"), 296, 359, sidebar)
    png(os.path.join(out, "perkthumb.png"), 64, 58, thumb)
    for index, kind in enumerate(["congas", "djembe", "bongo", "cajon", "shaker", "tambourine"]):
        png(os.path.join(out, "perkfamily%d.png" % index), 133, 91, family(kind))


if __name__ == "__main__":
    main()
