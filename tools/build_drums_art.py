#!/usr/bin/env python3
"""Draws the qDrums face pictures as RGB PNG files.

Usage: build_drums_art.py OUTPUT_DIR

kitphoto.png (957 x 387): a drum kit on a lit stage; kitcorner.png (137 x 151): a snare seen from
above in the browser column's corner; kitroom.png (98 x 54): a small live room; kitpiece0.png to
kitpiece8.png (61 high): kick, snare, hi-hat, two toms, floor tom, crash, ride and a cowbell, in
the order of the kit-piece buttons. Computed per pixel, so the pictures are the same on every build.
"""
import math
import os
import sys

from build_reverb_art import mix, noise, png

WALL = (58, 52, 46)
GLOW = (196, 160, 108)
FLOOR = (92, 74, 58)
SHELL = (118, 42, 36)
SHELL_DARK = (64, 24, 22)
HEAD = (228, 222, 206)
CHROME = (196, 198, 200)
BRASS = (204, 164, 72)
BRASS_DARK = (132, 98, 40)
TILE = (232, 226, 214)


def ellipse(u, v, cx, cy, rx, ry):
    """Distance measure: below 1 inside the ellipse."""
    return ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2


def drum(u, v, cx, top, rx, depth, base):
    """A drum seen slightly from above: head ellipse, shell below it; None when outside."""
    ry = rx * 0.28
    if ellipse(u, v, cx, top, rx, ry) <= 1.0:
        shade = 1.0 - 0.25 * ellipse(u, v, cx - rx * 0.3, top - ry * 0.3, rx, ry)
        return tuple(c * max(0.7, shade) for c in HEAD)
    bottom = top + depth
    if abs(u - cx) <= rx and top <= v <= bottom or ellipse(u, v, cx, bottom, rx, ry) <= 1.0 and v >= bottom:
        side = (u - cx) / rx
        light = 0.55 + 0.45 * math.cos(side * 1.4)
        colour = mix(SHELL_DARK, base, light)
        if abs(v - top - depth * 0.12) < 0.006 or abs(v - bottom + depth * 0.08) < 0.006:
            colour = CHROME
        return colour
    return None


def cymbal(u, v, cx, cy, rx, aspect=0.16):
    if ellipse(u, v, cx, cy, rx, rx * aspect) <= 1.0:
        ring = math.sqrt(ellipse(u, v, cx, cy, rx, rx * aspect))
        grooves = 0.5 + 0.5 * math.sin(ring * 60.0)
        return mix(BRASS_DARK, BRASS, 0.45 + 0.4 * (1.0 - ring) + 0.15 * grooves)
    return None


def stand(u, v, x, top, bottom):
    if abs(u - x) < 0.0035 and top <= v <= bottom:
        return CHROME
    return None


def kit_photo(u, v):
    # Warm wall with a spot behind the kit, a wooden floor from two thirds down.
    spot = math.exp(-(((u - 0.5) / 0.35) ** 2 + ((v - 0.35) / 0.45) ** 2))
    colour = mix(WALL, GLOW, spot * 0.75)
    if v > 0.68:
        plank = 0.5 + 0.5 * math.sin(u * 90.0 + math.floor(v * 18.0) * 2.1)
        colour = mix(FLOOR, mix(FLOOR, GLOW, 0.3), plank * 0.5 + spot * 0.3)
    layers = [
        lambda: cymbal(u, v, 0.22, 0.28, 0.11),
        lambda: cymbal(u, v, 0.80, 0.24, 0.13),
        lambda: cymbal(u, v, 0.12, 0.50, 0.07, 0.12),
        lambda: drum(u, v, 0.50, 0.50, 0.13, 0.32, SHELL),
        lambda: drum(u, v, 0.40, 0.34, 0.06, 0.10, SHELL),
        lambda: drum(u, v, 0.60, 0.34, 0.065, 0.11, SHELL),
        lambda: drum(u, v, 0.78, 0.56, 0.08, 0.26, SHELL),
        lambda: drum(u, v, 0.25, 0.60, 0.07, 0.09, SHELL),
        lambda: stand(u, v, 0.22, 0.30, 0.90),
        lambda: stand(u, v, 0.80, 0.26, 0.90),
        lambda: stand(u, v, 0.12, 0.51, 0.90),
    ]
    for layer in layers:
        hit = layer()
        if hit is not None:
            colour = hit
            break
    grain = (noise(u * 211.0, v * 97.0) - 0.5) * 5.0
    return tuple(c + grain for c in colour)


def corner(u, v):
    colour = mix((48, 44, 40), (84, 72, 60), v)
    d = ellipse(u, v, 0.62, 0.62, 0.5, 0.46)
    if d <= 1.0:
        colour = tuple(c * (0.82 + 0.18 * (1.0 - d)) for c in HEAD)
        if d > 0.86:
            colour = CHROME
    return tuple(c + (noise(u * 90.0, v * 80.0) - 0.5) * 4.0 for c in colour)


def room(u, v):
    colour = mix((212, 196, 170), (150, 128, 100), v)
    if v > 0.7:
        colour = mix(FLOOR, (120, 96, 72), u)
    for x in (0.2, 0.5, 0.8):
        if abs(u - x) < 0.08 and 0.15 < v < 0.55:
            colour = mix(colour, (90, 80, 70), 0.5)
    hit = drum(u, v, 0.5, 0.62, 0.12, 0.18, SHELL)
    return hit if hit is not None else colour


def piece(kind):
    def paint(u, v):
        hits = {
            "kick": lambda: drum(u, v, 0.5, 0.2, 0.42, 0.6, SHELL),
            "snare": lambda: drum(u, v, 0.5, 0.38, 0.42, 0.3, CHROME),
            "hat": lambda: cymbal(u, v, 0.5, 0.3, 0.44) or cymbal(u, v, 0.5, 0.4, 0.44) or stand(u, v, 0.5, 0.3, 1.0),
            "tom": lambda: drum(u, v, 0.5, 0.3, 0.36, 0.4, SHELL),
            "floor": lambda: drum(u, v, 0.5, 0.18, 0.42, 0.62, SHELL),
            "crash": lambda: cymbal(u, v, 0.5, 0.35, 0.46, 0.2) or stand(u, v, 0.5, 0.35, 1.0),
            "ride": lambda: cymbal(u, v, 0.5, 0.4, 0.48, 0.24) or stand(u, v, 0.5, 0.4, 1.0),
            "bell": lambda: (mix(BRASS_DARK, BRASS, 1.0 - u) if abs(u - 0.5) < 0.12 + 0.22 * v and 0.15 < v < 0.8
                             else None),
        }
        hit = hits[kind]()
        return hit if hit is not None else TILE

    return paint


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "kitphoto.png"), 957, 387, kit_photo)
    png(os.path.join(out, "kitcorner.png"), 137, 151, corner)
    png(os.path.join(out, "kitroom.png"), 98, 54, room)
    pieces = [("kick", 80), ("snare", 76), ("hat", 80), ("tom", 70), ("tom", 72), ("floor", 74), ("crash", 94),
              ("ride", 94), ("bell", 70)]
    for index, (kind, width) in enumerate(pieces):
        png(os.path.join(out, "kitpiece%d.png" % index), width, 61, piece(kind))


if __name__ == "__main__":
    main()
