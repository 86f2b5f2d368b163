#!/usr/bin/env python3
"""Builds the application's strip scenes ("appshellprofiler1_json") from the strip tables.

Usage: build_app_scenes.py TABLE_DIR FONT_DIR OUTPUT_JSON

TABLE_DIR holds styles.tsv (named styles per theme), icons.tsv (SVG markup by name) and one
node table per strip. A text without an explicit box ("text@x y w h") is measured in its
node's font and centred in a BUTTON, or set at the node's left edge ("<" forces the left).
"""
import hashlib
import json
import os
import re
import sys

from fontTools.ttLib import TTFont

THEMES = ["dark", "dorvik", "dorvik-dark"]
STRIPS = [  # list, table, headerBounds, has theme and size
    ("scenes", "header.tsv", [0, 0, 1774, 60], True),
    ("statusScenes", "status.tsv", [328, 853, 1446, 34], True),
    ("browserScenes", "browser.tsv", [8, 64, 312, 819], True),
    ("arrangeToolbarScenes", "toolbar.tsv", [329, 65, 1216, 42], False),
]
NUMBERS = {"fontSize", "fontWeight", "borderWidth", "radius", "opacity", "paddingLeft"}
DEFAULTS = {
    "view": "", "label": "", "action": "", "selected": False, "pressed": False, "icon": "",
    "background": "rgba(0, 0, 0, 0)", "backgroundImage": "none", "borderColour": "rgba(0, 0, 0, 0)",
    "borderWidth": 0, "radius": 0, "shadow": "none", "colour": "", "fontFamily": "",
    "fontWeight": 400, "fontSize": 12, "letterSpacing": "normal", "lineHeight": "normal",
    "textAlign": "start", "opacity": 1, "svg": "", "image": "",
}
BROWSER_EXTRAS = {"role": "", "name": "", "placeholder": "", "placeholderColour": "", "paddingLeft": 0}
FONT_FILES = {
    "mono": "truetype/noto/NotoSansMono-Regular.ttf",
    400: "truetype/noto/NotoSans-Regular.ttf",
    500: "truetype/noto/NotoSans-Medium.ttf",
    700: "truetype/noto/NotoSans-Bold.ttf",
}
SYMBOL_FILES = ["truetype/noto/NotoSansSymbols-Regular.ttf", "truetype/noto/NotoSansSymbols2-Regular.ttf",
                "truetype/noto/NotoSansMath-Regular.ttf"]


def unescape(text):
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)


def rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                yield line.split("\t")


class Measure:
    def __init__(self, font_dir):
        self.font_dir, self.fonts = font_dir, {}

    def face(self, rel):
        if rel not in self.fonts:
            font = TTFont(os.path.join(self.font_dir, rel))
            self.fonts[rel] = (font.getBestCmap(), font["hmtx"], font["head"].unitsPerEm)
        return self.fonts[rel]

    def width(self, text, node):
        weight = node["fontWeight"]
        key = "mono" if "Mono" in node["fontFamily"] else (700 if weight >= 700 else 500 if weight >= 500 else 400)
        chain = [FONT_FILES[key]] + SYMBOL_FILES
        total = 0.0
        for ch in text:
            for rel in chain:
                cmap, hmtx, upem = self.face(rel)
                if ord(ch) in cmap:
                    total += hmtx[cmap[ord(ch)]][0] / upem * node["fontSize"]
                    break
        return round(total, 4)


def load_styles(path):
    styles = {}
    for cells in rows(path):
        name, field, values = cells[0], cells[1], cells[2:]
        values = values if len(values) == 3 else values[:1] * 3
        parsed = [float(v) if field in NUMBERS else v for v in values]
        parsed = [int(v) if isinstance(v, float) and v.is_integer() else v for v in parsed]
        styles.setdefault(name, []).append((field, parsed))
    return styles


def build_node(cells, theme, styles, icons, measure, browser):
    cells = cells + [""] * (10 - len(cells))
    index, parent, tag, classes, bounds, style_names, label, view, texts, extra = cells[:10]
    node = {"index": int(index), "parent": int(parent), "tag": tag, "classes": classes}
    node.update(DEFAULTS)
    if browser:
        node.update(BROWSER_EXTRAS)
    for name in ["base"] + [s for s in style_names.split(",") if s]:
        for field, values in styles[name]:
            node[field] = values[theme]
    node["bounds"] = [float(v) if "." in v else int(v) for v in bounds.split()]
    node["label"], node["view"] = label, view
    for pair in filter(None, extra.split(";")):
        key, value = pair.split("=", 1)
        if key == "svg":
            node["svg"] = icons[value]
        elif key in ("selected", "pressed"):
            node[key] = value == "1"
        else:
            node[key] = float(value) if key in NUMBERS else value
    node["texts"] = [text_entry(unescape(t), node, measure) for t in texts.split("|") if t]
    return node


def text_entry(spec, node, measure):
    x, y, w, h = node["bounds"]
    text, _, box = spec.partition("@")
    left = text.endswith("<")
    text = text.rstrip("<")
    if box:
        return {"text": text, "bounds": [float(v) if "." in v else int(v) for v in box.split()]}
    tw = measure.width(text, node)
    th = round(node["fontSize"] * 1.36, 4)
    if node["tag"] == "BUTTON" and not left:
        tx = x + (w - tw) / 2
    else:
        tx = x + (10 if left else 0)
    return {"text": text, "bounds": [round(tx, 4), round(y + (h - th) / 2, 4), tw, th]}


def main():
    table_dir, font_dir, output = sys.argv[1:4]
    styles = load_styles(os.path.join(table_dir, "styles.tsv"))
    icons = {cells[0]: cells[1] for cells in rows(os.path.join(table_dir, "icons.tsv"))}
    measure = Measure(font_dir)
    tables = ["styles.tsv", "icons.tsv"] + [t for _, t, _, _ in STRIPS]
    digests = {}
    for table in tables:
        with open(os.path.join(table_dir, table), "rb") as f:
            digests["resources/header/" + table] = hashlib.sha256(f.read()).hexdigest()
    reference = {"schema": "corvane-app-header-reference/1", "referenceFiles": digests}
    for key, table, header_bounds, full in STRIPS:
        table_rows = list(rows(os.path.join(table_dir, table)))
        scenes = []
        for theme, theme_name in enumerate(THEMES):
            scene = {"theme": theme_name, "size": [1774, 887]} if full else {}
            scene["headerBounds"] = header_bounds
            scene["nodes"] = [build_node(c, theme, styles, icons, measure, key == "browserScenes")
                              for c in table_rows]
            scenes.append(scene)
        reference[key] = scenes
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(reference, f, ensure_ascii=False, separators=(",", ":"))
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
