#!/usr/bin/env python3
"""Builds the qBass face's layout description and its amp picture.

Usage: build_qbass_art.py OUTPUT_DIR

drawing-layout.json: one complete element set per theme ("dark", "dorvik", "dorvik-dark") on the
1448 x 1086 design canvas, written out from the compact tables below; the Dorvik themes move some
elements by a unit. amp-cab.png (372 x 158): an amp head on a cabinet, rasterised from a few vector
shapes with 2 x 2 supersampling, so every build draws the
same picture.
"""
import json
import math
import os
import sys

from build_reverb_art import png

CANVAS = [1448, 1086]

# Colours per theme: surfaces, ink, accents, lines. Written in the three colour text forms the
# face reads: "rgb()", "rgba()" and "color(srgb ...)".
PALETTES = {
    "dark": {
        "panel": "rgb(27, 34, 40)", "raised": "rgba(36, 45, 53, 1)", "ink": "rgb(226, 232, 236)",
        "muted": "rgb(128, 142, 152)", "accent": "color(srgb 0.149 0.757 0.71)",
        "selected": "rgba(38, 193, 181, 0.16)", "line": "rgb(43, 54, 62)", "line2": "rgb(50, 64, 75)",
        "arc": "rgb(38, 193, 181)", "track": "rgb(44, 55, 64)", "body": "rgb(33, 41, 48)",
        "pointer": "rgb(236, 240, 242)", "shadow": "rgba(0, 0, 0, 0.55)",
    },
    "dorvik": {
        "panel": "rgb(246, 244, 239)", "raised": "rgba(255, 255, 255, 1)", "ink": "rgb(34, 38, 42)",
        "muted": "rgb(118, 122, 126)", "accent": "color(srgb 0.78 0.318 0.2)",
        "selected": "rgba(199, 81, 51, 0.14)", "line": "rgb(214, 210, 202)", "line2": "rgb(204, 199, 190)",
        "arc": "rgb(199, 81, 51)", "track": "rgb(222, 218, 210)", "body": "rgb(250, 249, 246)",
        "pointer": "rgb(40, 44, 48)", "shadow": "rgba(0, 0, 0, 0.18)",
    },
    "dorvik-dark": {
        "panel": "rgb(35, 36, 39)", "raised": "rgba(45, 46, 50, 1)", "ink": "rgb(232, 230, 226)",
        "muted": "rgb(140, 138, 134)", "accent": "color(srgb 0.878 0.42 0.29)",
        "selected": "rgba(224, 107, 74, 0.18)", "line": "rgb(56, 57, 61)", "line2": "rgb(62, 63, 68)",
        "arc": "rgb(224, 107, 74)", "track": "rgb(58, 59, 64)", "body": "rgb(42, 43, 47)",
        "pointer": "rgb(240, 238, 234)", "shadow": "rgba(0, 0, 0, 0.6)",
    },
}

REGIONS = [
    ("header", (0, 0, 1448, 90), (0, 0, 1, 0)),
    ("sources", (12, 100, 268, 700), (1, 1, 1, 1)),
    ("output", (290, 100, 88, 660), (1, 1, 1, 1)),
    ("preset", (390, 100, 634, 70), (1, 1, 1, 1)),
    ("bass-engine", (390, 178, 634, 384), (1, 1, 0, 1)),
    ("performance", (390, 562, 634, 214), (0, 1, 1, 1)),
    ("rhythm", (1036, 100, 400, 234), (1, 1, 1, 1)),
    ("amp-fx", (1036, 346, 400, 430), (1, 1, 1, 1)),
    ("playing-options", (290, 790, 1146, 44), (1, 1, 0, 1)),
    ("wheels", (12, 844, 256, 222), (0, 0, 0, 0)),
    ("fretboard", (280, 834, 1156, 232), (1, 1, 1, 1)),
]

# index, id, caption, min, max, value, ring size, ring position (x, y)
KNOBS = [
    ("qbass.parameter.output", "Volume", -60, 12, 0, 64, (302, 470)),
    ("qbass.unmapped.drive", "Drive", 0, 100, 48, 112, (417, 236)),
    ("qbass.unmapped.body", "Body", 0, 100, 50, 112, (569, 236)),
    ("qbass.unmapped.punch", "Punch", 0, 100, 45, 112, (721, 236)),
    ("qbass.unmapped.tone", "Tone", 0, 100, 50, 112, (873, 236)),
    ("qbass.unmapped.attack", "Attack", 0, 100, 50, 88, (429, 630)),
    ("qbass.unmapped.release", "Release", 0, 100, 36, 88, (581, 630)),
    ("qbass.unmapped.noise", "Noise", 0, 100, 50, 88, (733, 630)),
    ("qbass.unmapped.width", "Width", 0, 100, 47, 88, (885, 630)),
    ("qbass.unmapped.swing", "Swing", 0, 100, 20, 44, (1372, 150)),
    ("qbass.unmapped.comp", "Comp", 0, 100, 38, 88, (1061, 618)),
    ("qbass.unmapped.saturate", "Saturate", 0, 100, 50, 88, (1190, 618)),
    ("qbass.unmapped.room", "Room", 0, 100, 48, 88, (1319, 618)),
]

STAR, CHEVRON = "\u2606", "\u2304"
SOURCES = ["Electric", "Picked", "Slap", "Synth", "Sub"]
PRESET_ROWS = ["Finger Deep", "Round Wound", "Motown Thumb", "Studio Clean", "Pick Punch", "Slap Pop",
               "Sub Octave", "Synth Pluck", "Dub Warm", "Fuzz Drive", "Flat Tape", "Bright Pick"]

# Icon paths in a 0..30 box: electric bass, pick, hand, wave, bars.
ICONS = [
    "M6 24 L18 12 L21 9 L24 6 L26 8 L23 11 L20 14 L8 26 Z M9 19 A3 3 0 1 1 11 21 Z",
    "M15 4 C22 4 26 7 26 11 C26 17 19 24 15 27 C11 24 4 17 4 11 C4 7 8 4 15 4 Z",
    "M8 27 L8 13 L11 13 L11 5 L14 5 L14 13 L16 4 L19 4 L18 13 L21 6 L24 7 L21 17 L22 27 Z",
    "M3 15 C6 6 9 6 12 15 C15 24 18 24 21 15 C24 6 27 6 28 12 L28 16 C27 11 25 11 22 18 "
    "C19 27 14 27 11 18 C8 10 6 10 4 17 Z",
    "M5 24 L9 24 L9 14 L5 14 Z M12 24 L16 24 L16 8 L12 8 Z M19 24 L23 24 L23 11 L19 11 Z",
]


# Rough advances of the interface font in ems, enough to centre a label the way the mock-up
# placed it: the face draws every text from its box's left edge.
ADVANCES = {**{c: 0.55 for c in "abcdeghknopqsuvxyz"}, **{c: 0.26 for c in "fijlrt"}, "m": 0.86, "w": 0.78,
            **{c: 0.66 for c in "ABCDEFGHJKLNOPQRSTUVXYZ"}, "I": 0.33, "M": 0.9, "W": 0.92,
            **{c: 0.57 for c in "0123456789<>"}, " ": 0.26, ".": 0.27, "/": 0.37, "%": 0.82, "&": 0.7,
            "-": 0.32, "+": 0.57}


def text_width(text, size, spacing=0.0):
    return sum(ADVANCES.get(c, 0.6) * size + spacing for c in text)


def rect(x, y, w, h):
    return [round(float(x), 2), round(float(y), 2), round(float(w), 2), round(float(h), 2)]


def note_name(note):
    return ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"][note % 12]


class Theme:
    def __init__(self, name):
        self.name = name
        self.c = PALETTES[name]
        # The Dorvik themes draw a heavier frame, so some inner elements sit one unit lower.
        self.shift = 0 if name == "dark" else 1
        self.buttons, self.texts, self.guides = [], [], []

    def button(self, role, text, bounds, selected=False, **flags):
        entry = {
            "id": ("qbass.button." + role.lower().replace(" ", "-")) if role else "",
            "text": text, "bounds": rect(*bounds), "disabled": bool(role), "unmapped": role,
            "selected": selected,
            "background": self.c["selected"] if selected else "rgba(0, 0, 0, 0)",
            "foreground": self.c["accent"] if selected else self.c["ink"],
            "backgroundImage": "none",
        }
        for flag in ("step", "preset", "plain", "presetField", "category", "tab", "sourceSearch", "ampTab"):
            entry[flag] = bool(flags.get(flag, False))
        self.buttons.append(entry)
        index = len(self.buttons) - 1
        if text:
            x, y, w, h = bounds
            size = flags.get("size", 13)
            inset = flags.get("inset")
            label = flags.get("label", text)
            # Inset labels start at the inset; the others are centred as the mock-up drew them.
            left = x + inset if inset is not None else x + (w - text_width(label, size)) / 2
            width = flags.get("width", w - inset if inset is not None else text_width(label, size) + 2)
            # A stacked label (the rate over its chevron) takes the button's whole height.
            top, tall = (y + 1, h - 2) if flags.get("stacked") else (y + (h - size * 1.3) / 2, size * 1.3)
            self.text(f"qbass.text.button.{index}", text, (left, top, width, tall), size,
                      600, "selected" if selected else "text", self.c["accent"] if selected else self.c["ink"],
                      owner_button=index)
        return index

    def text(self, tid, text, bounds, size, weight, role, colour, owner_button=-1, owner_knob=-1,
             value=False, display=False, spacing=0.0):
        x, y, w, h = bounds
        self.texts.append({
            "id": tid, "text": text, "bounds": rect(x, y, w, h), "size": size, "weight": weight,
            "display": display, "role": role, "letterSpacing": spacing, "foreground": colour,
            "ownerButton": owner_button, "ownerKnob": owner_knob, "value": value,
            "baseline": round(y + h * 0.78, 2), "baselineValid": True,
        })

    def guide(self, kind, bounds, **flags):
        entry = {"kind": kind, "bounds": rect(*bounds)}
        for flag in ("meterWell", "meter", "presetField", "wheel", "lamp"):
            entry[flag] = bool(flags.get(flag, False))
        self.guides.append(entry)

    def build(self):
        c, s = self.c, self.shift
        # Header tabs; the first (the library) is the only one that is not wired later.
        tabs = [("", "Library"), ("Engine", "Engine"), ("Artics", "Artics"), ("FX page", "FX"),
                ("Settings", "Settings")]
        for i, (role, text) in enumerate(tabs):
            self.button(role, text, (860 + i * 112, 28, 104, 34), selected=(i == 0), tab=True)
        self.button("Source search", "", (24, 112, 244, 36), sourceSearch=True)
        for i, name in enumerate(SOURCES):
            self.button("Source selection", name, (24, 184 + 32 * i, 244, 32), selected=(i == 0), inset=46,
                        category=True)
        for i, name in enumerate(PRESET_ROWS):
            row = self.button("Preset selection", name, (24, 356 + 25 * i, 244, 24), selected=(i == 0), preset=True,
                              inset=10, size=12, width=196)
            # The star in the row's star zone: filled for a favourite, hollow otherwise.
            self.text(f"qbass.text.star.{i}", STAR, (238, 356 + 25 * i, 22, 24), 14, 500, "muted", c["muted"],
                      owner_button=row)
        self.button("Preset selection", "Finger Deep", (407, 112.5 + s, 438, 45), presetField=True, size=15,
                    inset=14)
        self.button("Favourites", "+ Add to Favourites", (24, 676, 244, 32), plain=True, inset=10)
        for i, (role, text) in enumerate([("Previous preset", "<"), ("Favourite preset", STAR),
                                          ("Next preset", ">")]):
            self.button(role, text, (851 + 32 * i, 119 + s, 30, 32), plain=True)
        self.button("A/B compare", "A", (947, 119 + s, 24, 32), selected=True, plain=True)
        self.button("A/B compare", "B", (973, 119 + s, 24, 32), plain=True)
        self.button("Preset options", "...", (999, 119 + s, 20, 32), plain=True)
        for i, (role, text) in enumerate([("Finger", "Finger"), ("Pick", "Pick"), ("Slap", "Slap"),
                                          ("Synth play mode", "Synth")]):
            self.button(role, text, (407 + 112 * i, 190, 104, 28), selected=(i == 0), category=True)
        self.button("Sync", "Sync", (1052, 112, 60, 26), selected=True, category=True)
        self.button("Rhythm Play", "Play", (1118, 112, 56, 26), category=True)
        self.button("Rhythm Stop", "Stop", (1180, 112, 56, 26), category=True)
        # The rate and its chevron stand one above the other.
        self.button("Rhythm rate", "1/8 " + CHEVRON, (1242, 112, 56, 26), category=True, size=11, label="1/16",
                    stacked=True)
        self.button("Rhythm options", "...", (1304, 112, 40, 26), plain=True)
        pattern = "d..d..d....d..d."
        for i in range(16):
            self.button(f"Rhythm step {i + 1}", "", (1052 + 23 * i, 220, 20, 96), selected=pattern[i] != ".",
                        step=True)
        for i, name in enumerate(["Amp", "Cab", "FX"]):
            self.button(name, name, (1052 + 76 * i, 360, 72, 28), selected=(i == 0), ampTab=True)
        self.button("Previous amp preset", "<", (1052, 400, 30, 32), plain=True)
        self.button("Amp preset", "Studio DI", (1086, 400, 296, 32), presetField=True, inset=12)
        self.button("Next amp preset", ">", (1386, 400, 30, 32), plain=True)
        for i, name in enumerate(["Strings", "Frets", "Notes"]):
            self.button(f"{name} view", name, (420 + 84 * i, 798, 80, 28), selected=(i == 0), category=True)
        self.button("4 String", "4 String", (800, 798, 90, 28), selected=True, category=True)
        self.button("5 String", "5 String", (894, 798, 90, 28), category=True)
        self.button("Auto", "Auto", (1240, 798, 80, 28), category=True)
        self.button("MIDI In", "MIDI In", (1326, 798, 96, 28), category=True)

        knobs = []
        for index, (kid, caption, lo, hi, value, ring, (x, y)) in enumerate(KNOBS):
            body = ring * 0.72
            knobs.append({
                "id": kid, "caption": caption, "bounds": rect(x, y, ring, ring + 30),
                "ring": rect(x, y, ring, ring), "body": rect(x + (ring - body) / 2, y + (ring - body) / 2, body, body),
                "min": lo, "max": hi, "value": value, "arc": c["arc"], "track": c["track"], "pointer": c["pointer"],
                "bodyBorder": c["line2"], "trackWidth": "4px" if ring > 50 else "3px",
                "pointerTop": f"{round(body * 0.1, 1)}px", "pointerHeight": f"{round(body * 0.28, 1)}px",
                "pointerWidth": "3px", "pointerOrigin": f"{round(body / 2, 1)}px {round(body / 2, 1)}px",
                "bodyShadows": [{"colour": c["shadow"], "x": 0, "y": 3, "blur": 8, "inset": False},
                                {"colour": "rgba(255, 255, 255, 0.06)", "x": 0, "y": 1, "blur": 0, "inset": True}],
            })
            # The effect knobs' captions sit under their lamps.
            caption_y = 730 if index >= 10 else y + ring + 4
            label = caption.upper()
            centre = x + ring / 2
            width = text_width(label, 11, 0.6)
            self.text(f"qbass.text.knob.{index}", label, (centre - width / 2, caption_y, width, 14), 11, 700,
                      "muted", c["muted"], owner_knob=index, spacing=0.6)
            # The output shows its level in decibels, the swing its amount; the face centres the first.
            if index == 0:
                self.text("qbass.text.value.0", "0 dB", (x - 20, caption_y + 14, ring + 40, 14), 12, 600, "text",
                          c["ink"], owner_knob=index, value=True)
            elif kid.endswith(".swing"):
                # Left of its knob: below it the pattern's steps begin.
                width = text_width("20%", 12)
                self.text("qbass.text.swing", "100%", (x - 8 - width, y + ring / 2 - 7, width + 8, 14), 12, 600,
                          "text", c["ink"], owner_knob=index)

        self.guide("DIV", (303, 156 + s, 9, 280), meterWell=True)
        self.guide("I", (304, 229.3 + s, 7, 205.7), meter=True)
        self.guide("DIV", (318, 156 + s, 9, 280), meterWell=True)
        self.guide("I", (319, 246 + s, 7, 189), meter=True)
        self.guide("bass-preset-field", (407, 112.5 + s, 438, 45), presetField=True)
        self.guide("bass-character-track", (500.3, 504 + s, 370.8, 12))
        self.guide("bass-character-fill", (501.3, 505 + s, 239.7, 10))
        self.guide("bass-character-thumb", (729, 498 + s, 24, 24))
        for x in (1099, 1228, 1357):
            self.guide("bass-lamp", (x, 713, 12, 12), lamp=True)
        for x in (68.8, 132.8):
            self.guide("INPUT", (x, 866, 40, 150), wheel=True)
        for x in (475.3, 554.4, 633.4, 712.4, 831, 949.5, 1028.6, 1107.6, 1186.7):
            self.guide("bass-fret-dot", (x, 923, 12, 12))
        self.guide("bass-string-art", (1344, 880.3, 70, 139.5))

        # Section titles and face-level labels.
        titles = [("SOURCES", 24, 160), ("OUT", 302, 112), ("BASS ENGINE", 407, 166 + 60),
                  ("CHARACTER", 407, 502), ("PERFORMANCE", 407, 590), ("RHYTHM", 1052, 150),
                  ("AMP & FX", 1300, 368), ("PRESETS", 24, 336), ("FRETBOARD", 292, 842),
                  ("PLAY", 296, 806), ("VIEW", 390, 806), ("STRINGS", 744, 806), ("INPUT", 1184, 806),
                  ("PITCH", 60, 1030), ("MOD", 126, 1030), ("PATTERN", 1052, 204), ("RATE", 1242, 142),
                  ("CLEAN", 407, 524), ("AGGRESSIVE", 880, 524)]
        for i, (text, x, y) in enumerate(titles):
            self.text(f"qbass.text.title.{i}", text, (x, y, 200, 14), 11, 700, "muted", c["muted"], spacing=1.2)
        self.text("qbass.text.product", "qBass", (300, 26, 200, 36), 30, 700, "display", c["ink"], display=True)
        self.text("qbass.text.subtitle", "Electric bass instrument", (300, 58, 260, 16), 12, 500, "muted", c["muted"])
        for i, db in enumerate(["0", "-12", "-24", "-48"]):
            self.text(f"qbass.text.meter.{i}", db, (330, 152 + 70 * i, 40, 12), 10, 500, "muted", c["muted"])
        for i, name in enumerate(["G", "D", "A", "E"]):
            self.text(f"qbass.text.string.{i}", name, (296, 861 + 33 * i + 9.5, 20, 14), 12, 700, "text", c["ink"])
        for fret in range(25):
            self.text(f"qbass.text.fret.{fret}", str(fret), (337 + 39.5 * fret, 1006, 39.5, 12), 10, 600, "muted",
                      c["muted"])
        extra = [("LEVEL", 302, 440)]
        while len(self.texts) < 134 and extra:
            text, x, y = extra.pop(0)
            self.text(f"qbass.text.extra.{len(self.texts)}", text, (x, y, 120, 14), 11, 600, "muted", c["muted"])

        notes = []
        for string, open_note in enumerate([43, 38, 33, 28]):
            for fret in range(25):
                notes.append({"id": f"qbass.note.{string}.{fret}",
                              "bounds": rect(337 + 39.5 * fret, 861 + 33 * string, 39.5, 33),
                              "note": open_note + fret, "string": string, "fret": fret, "demo": False})

        icons = [{"bounds": rect(34, 186 + 32 * i, 30, 30), "d": d, "selected": i == 0} for i, d in enumerate(ICONS)]
        rules = [{"bounds": rect(407, 578, 600, 1), "colour": c["line"]},
                 {"bounds": rect(23, 345, 246, 1), "colour": c["line"]},
                 {"bounds": rect(23, 664, 246, 1), "colour": c["line"]},
                 {"bounds": rect(407, 406.5, 239.9, 1), "colour": c["line2"]},
                 {"bounds": rect(767.1, 406.5, 239.9, 1), "colour": c["line2"]}]
        logo = "logo-light.svg" if self.name == "dorvik" else "logo-dark.svg"
        matrix = [1, -0.36397, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
        theme = {
            "regions": [{"id": "qbass.region." + rid, "bounds": rect(*b), "borderWidths": list(w), "class": "panel"}
                        for rid, b, w in REGIONS],
            "buttons": self.buttons, "knobs": knobs, "guides": self.guides, "icons": icons, "text": self.texts,
            "notes": notes,
            "pictures": [{"src": logo, "bounds": rect(28, 16, 262, 58)},
                         {"src": "amp-cab.png", "bounds": rect(1051, 447, 372, 158)}],
            "fretFrame": rect(331, 855, 1000, 144), "rules": rules,
            "stringArt": {"bounds": rect(1344, 880.3, 70, 139.5), "width": 70, "height": 114, "matrix": matrix},
        }
        counts = {"regions": 11, "buttons": 69, "knobs": 13, "guides": 23, "icons": 5, "text": 134, "notes": 100}
        for member, count in counts.items():
            if len(theme[member]) != count:
                raise SystemExit(f"{self.name}: {member} has {len(theme[member])} entries, not {count}")
        return theme


# The amp picture as vector shapes on a 372 x 158 box: (kind, geometry, colour), painted in order.
AMP_SHAPES = [
    ("round", (8, 6, 356, 50, 6), (46, 40, 36)),
    ("round", (14, 12, 344, 38, 4), (28, 24, 22)),
    ("round", (20, 18, 240, 26, 3), (196, 170, 120)),
    ("circle", (282, 31, 9), (210, 210, 204)),
    ("circle", (312, 31, 9), (210, 210, 204)),
    ("circle", (342, 31, 9), (210, 210, 204)),
    ("round", (8, 62, 356, 92, 6), (40, 34, 30)),
    ("round", (16, 70, 340, 76, 3), (22, 20, 19)),
    ("circle", (100, 108, 34), (34, 32, 31)),
    ("circle", (100, 108, 14), (60, 56, 52)),
    ("circle", (272, 108, 34), (34, 32, 31)),
    ("circle", (272, 108, 14), (60, 56, 52)),
]


def inside(shape, x, y):
    kind, g, _ = shape
    if kind == "circle":
        return math.hypot(x - g[0], y - g[1]) <= g[2]
    left, top, w, h, r = g
    cx = min(max(x, left + r), left + w - r)
    cy = min(max(y, top + r), top + h - r)
    return left <= x <= left + w and top <= y <= top + h and math.hypot(x - cx, y - cy) <= r


def amp_pixel(u, v):
    x, y = u * 372.0, v * 158.0
    total = [0.0, 0.0, 0.0]
    for sy in range(2):
        for sx in range(2):
            px, py = x + (sx - 0.5) * 0.25, y + (sy - 0.5) * 0.25
            colour = (0, 0, 0)
            alpha = 0.0
            for shape in AMP_SHAPES:
                if inside(shape, px, py):
                    colour, alpha = shape[2], 1.0
            for i in range(3):
                total[i] += colour[i] * alpha
    return tuple(t / 4.0 for t in total)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    layout = {"canvas": CANVAS, "source": "qbass face tables", "themes": {}}
    for name in ("dark", "dorvik", "dorvik-dark"):
        layout["themes"][name] = Theme(name).build()
    with open(os.path.join(out, "drawing-layout.json"), "w", encoding="utf-8") as f:
        json.dump(layout, f, indent=1)
    png(os.path.join(out, "amp-cab.png"), 372, 158, amp_pixel)


if __name__ == "__main__":
    main()
