#!/usr/bin/env python3
"""Draws the qSynth face's seven pictures as RGB PNG files.

Usage: build_qsynth_art.py OUTPUT_DIR

herowave.png (1983 x 326): glowing oscillator traces crossing a deep display, brightest towards the
right where the preset text leaves room; preset0.png .. preset5.png (170 x 75): one small scene per
card position, each a different trace and palette. Everything is computed per pixel from a few
curves, so the pictures are the same on every build.
"""
import math
import os
import sys

from build_reverb_art import mix, noise, png

NIGHT = (10, 16, 26)
DEEP = (16, 34, 48)
TEAL = (64, 196, 182)
VIOLET = (146, 110, 232)
AMBER = (238, 176, 92)
ROSE = (226, 108, 138)
ICE = (170, 220, 246)


def glow(distance, width):
    """A soft line: 1 on the curve, falling off over a few widths."""
    return math.exp(-(distance / width) ** 2)


def add(colour, light, amount):
    return tuple(c + l * amount for c, l in zip(colour, light))


def hero(u, v):
    # Backdrop: a night display lifting towards the lower right, with faint scan lines.
    base = mix(NIGHT, DEEP, 0.35 + 0.65 * u * (1.0 - 0.5 * v))
    base = mix(base, NIGHT, 0.18 * (0.5 + 0.5 * math.sin(v * 326 * math.pi / 2.0)))
    # A grid like a scope's graticule, faint.
    gx = abs(((u * 24.0) % 1.0) - 0.5)
    gy = abs(((v * 6.0) % 1.0) - 0.5)
    base = add(base, TEAL, 0.05 * (glow(0.5 - gx, 0.02) + glow(0.5 - gy, 0.03)))
    # Three traces: a slow sine, a detuned partner and a sharper harmonic ripple.
    envelope = 0.35 + 0.65 * u
    y1 = 0.52 + 0.24 * envelope * math.sin(u * 9.0 + 0.6)
    y2 = 0.50 + 0.20 * envelope * math.sin(u * 9.7 + 1.9)
    y3 = 0.55 + 0.10 * envelope * math.sin(u * 31.0) * math.sin(u * 4.0 + 0.3)
    colour = base
    colour = add(colour, TEAL, 0.95 * glow(v - y1, 0.012) + 0.35 * glow(v - y1, 0.06))
    colour = add(colour, VIOLET, 0.8 * glow(v - y2, 0.010) + 0.3 * glow(v - y2, 0.07))
    colour = add(colour, ICE, 0.55 * glow(v - y3, 0.006) + 0.15 * glow(v - y3, 0.03))
    # A bloom where the traces meet the right edge.
    bloom = glow(math.hypot((u - 0.82) * 1.6, (v - 0.5) * 0.9), 0.32)
    colour = add(colour, TEAL, 0.22 * bloom)
    # Specks of light, like dust on the glass.
    if noise(u * 1983.0, v * 326.0) > 0.9975:
        colour = add(colour, ICE, 0.5 * u)
    return colour


def card(palette, shape):
    top, light, accent = palette

    def paint(u, v):
        base = mix(NIGHT, top, 0.25 + 0.55 * (1.0 - v))
        if shape == 0:  # a wide pad: two breathing sines
            y = 0.5 + 0.22 * math.sin(u * 7.0) * math.sin(u * 2.0 + 0.8)
        elif shape == 1:  # a lead: a bright saw
            y = 0.78 - 0.56 * ((u * 3.0) % 1.0)
        elif shape == 2:  # warm: a slow rounded hump
            y = 0.62 - 0.28 * math.sin(u * math.pi) ** 2
        elif shape == 3:  # keys: a decaying ring
            y = 0.5 + 0.36 * math.exp(-3.0 * u) * math.sin(u * 40.0)
        elif shape == 4:  # bass: a square with soft corners
            y = 0.5 + 0.26 * math.tanh(6.0 * math.sin(u * 4.0 * math.pi))
        else:  # texture: noise riding a sine
            y = 0.5 + 0.2 * math.sin(u * 9.0) + 0.08 * (noise(math.floor(u * 60.0), 3.0) - 0.5)
        colour = add(base, light, 0.9 * glow(v - y, 0.035) + 0.3 * glow(v - y, 0.16))
        colour = add(colour, accent, 0.25 * glow(math.hypot(u - 0.8, v - 0.25), 0.25))
        # A soft vignette keeps the edges calm against the card.
        edge = min(u, 1.0 - u, v * 2.0, (1.0 - v) * 2.0)
        return mix(NIGHT, colour, 0.55 + 0.45 * min(1.0, edge * 6.0))

    return paint


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: build_qsynth_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "herowave.png"), 1983, 326, hero)
    palettes = [
        ((40, 60, 96), TEAL, VIOLET),
        ((70, 40, 90), ROSE, AMBER),
        ((84, 60, 40), AMBER, ROSE),
        ((30, 66, 84), ICE, TEAL),
        ((36, 44, 70), VIOLET, TEAL),
        ((40, 76, 70), TEAL, ICE),
    ]
    for i, palette in enumerate(palettes):
        png(os.path.join(out, "preset%d.png" % i), 170, 75, card(palette, i))


if __name__ == "__main__":
    main()
