#!/usr/bin/env python3
"""Builds a product's face scene ("scene_json") and its pictures from the product's face table.

Usage: build_face_scene.py TABLE BRAND_DIR OUTPUT_DIR [--list]

Writes OUTPUT_DIR/scene.json in the scene format the plug-in framework reads, the logos
logolight.svg and logodark.svg (the suite's wordmarks, 614 x 164) and one PNG per picture and
theme, drawn here so the face looks finished without any art files of its own. A table with
display rows also writes displays.json, the description its painter reads: one object per theme
whose members the rows name, a "." in NAME nesting objects and "[N]" naming element N of a list
of objects ("sliders[0].box"). A table with the row "format library" is a face of the effect face library instead: two scenes, each one object
keyed by theme id, paint.json (the surfaces: "layers", "knobs", "roles", "sliders", "meterFill",
"ranges", "mixAlt", "toggles", "variants") and scene.json (the texts: "texts", "knobs",
"targets", "regions", "meters", "mixAltText"). A file whose content is unchanged is not
rewritten, so a build with unchanged tables rebuilds nothing. --list prints the files it would
write, one a line, and writes nothing.

The table is tab-separated; "#" starts a comment line. Rows (options are key=value fields):
  design   WIDTH HEIGHT
  role     THEME NAME R G B [A]                 THEME "dark", "dorvik", "dorvik-dark" or "*"
  surface  ORDER X Y W H FILL RADIUS            border=W:ROLE shadow=X:Y:BLUR:ROLE
                                                gradient=ROLE:ROLE:ANGLE inset control=ID
  picture  ORDER X Y W H NAME TOP BOTTOM        a vertical blend of two roles with a grain
                                                file=FILE (one picture FILE for every theme, drawn
                                                in the first theme's roles, listed in "assets")
                                                clip=X,Y,W,H[:RADIUS] (painted inside that box)
                                                shapes=ROLE:X,Y X,Y ...|ROLE:... (polygons in the
                                                picture's own units filled over the blend in order,
                                                edges smoothed; the picture is then drawn full size)
                                                fit=fill|contain|cover position=CSS (default
                                                "fill", "50% 50%")
  logo     ORDER X Y W H                        the wordmark of the theme; fit= position= as a
                                                picture's
  colours  own                                  inks carry the table's colours and no role, so the
                                                face paints in its own roles, not the theme's tokens
  logos    DARK LIGHT                           the wordmarks' file names (default logodark.svg,
                                                logolight.svg), listed in "assets"
  vector   ORDER TAG ATTRIBUTES FILL STROKE WIDTH   ATTRIBUTES "k=v;k=v"; FILL/STROKE a role or -
  text     ORDER X Y W H TEXT ROLE SIZE WEIGHT  box=X,Y,W,H readout knob=ID owner=ID tag=TAG class=NAME
                                                align=left|centre|right
                                                repeat=N:DX:DY[:FIRST] (N texts, each moved by DX, DY;
                                                "{n}" in TEXT counts FIRST, default 1, onwards)
  knob     ID X Y W H TRACK ARC BODY POINTER    state=PARAM:VALUE:X,Y,W,H name=DISPLAY_NAME
                                                disabled range=POSITION:MINIMUM:MAXIMUM
                                                body=SIZE (a centred SIZE x SIZE face, else half the ring)
                                                bounds=X,Y,W,H (the knob with its caption; else the ring)
  display  ID X Y W H VIEWBOX                   VIEWBOX "x,y,w,h"; font=SIZE selector=TEXT; ID "-" is
                                                none (a display known by its selector); ink=ROLE
                                                its "colour" as CSS text
  target   ID LABEL X Y W H                     disabled input (the "input" role) type=TYPE; ID "-" is
                                                none in the library format
  region   ID X Y W H
  overlay  X Y W H                              the rows up to "end" form the overlay panel
Display rows (each takes themes=THEME,THEME for rows that hold in those themes only; a later row
wins):
  box      NAME X Y W H                         [X, Y, W, H]
  boxes    NAME X Y W H                         appended to the list NAME
  ink      NAME ROLE                            the role's [R, G, B, A]
  style    NAME SIZE WEIGHT ROLE SPACING        {"size", "weight", "fill", "spacing"}
  number   NAME VALUE
  string   NAME TEXT
Any layer or text row takes when=PARAM:V,V; any row of the face or its overlay takes themes=THEME,THEME
(the row holds in those themes only); a surface row takes repeat=N:DX:DY like a text, and a vector
row too (each copy's transform moved by DX, DY); a surface row's pair=DX:DY:FILL follows each copy
with a twin moved by DX, DY in FILL, so copy n and its twin are layers 2n and 2n + 1.

Rows and options of the library format (which needs no design row):
  format   library [own-colours]                own-colours: inks carry the table's colours and no role
  layer rows                                    class=NAME transform=A,B,C,D,E,F bounds=X,Y,W,H
                                                mixalt=INDEX (replaces layer INDEX in "mixAlt")
                                                variant=KEY:N (a layer of variant N of group KEY)
  text rows                                     variant=KEY:N (a recoloured text of that variant)
                                                parameter=ID family=FONT spacing=N (letter spacing)
  knob rows                                     position=P:MIN:MAX disabled ring=WIDTH (drawn by
                                                the framework's knob look: track and arc WIDTH per 100)
                                                body=SIZE bounds=X,Y,W,H as above; pointer=W:H the
                                                controls' pointer size; bodydisabled=ROLE a flat body
                                                while the knob is disabled; bodyshadow=X:Y:BLUR:ROLE
                                                the body's drop shadow
  slider   ID X Y W H FRACTION INK              thumb=W:H vertical
  meter    X Y W H FILL TRACK                 border=W:ROLE also lists it in the paint scene's "meters"
                                                ("well" TRACK, "grid" and "fill" FILL, "border", "borderInk")
  range    ID X Y W H TRACK EDGE THUMB TRACKTOP TRACKHEIGHT THUMBTOP THUMBHEIGHT THUMBLEFT THUMBWIDTH
  toggle   ID LABEL X Y W H OFF ON THUMB        on (declared on) disabled
  variant  KEY X Y W H                          the group's rectangle
  mixtext  INDEX ROLE                           "mixAltText": text INDEX's colour
  slot     ORDER X Y W H NAME                   a layer the product paints live ("kind" "slot")
  graph    A,B,C,D,E,F                          "graph"."transform"; clip=PATH "graph"."clip"."d"
  graphstyle NAME FILL STROKE WIDTH OPACITY FILLOPACITY STROKEOPACITY DASH
                                                "graph"."styles".NAME (FILL/STROKE a role or -);
                                                gradient=ROLE:ROLE spreads the fill and stroke;
                                                size=N a text style's size
  spherestops NAME ROLE:OFFSET[:ALPHA] ...      "graph"."styles"."spheres".NAME, gradient stops
  graphstops NAME STOP ...                      "graph"."styles".NAME (a "." nests: "fans.input"), a list
                                                of {"offset", "opacity"} for OFFSET:OPACITY stops and
                                                {"offset", "ink", "opacity"} for ROLE:OFFSET:OPACITY
  sliderstyle ACCENT TRACK THUMBBORDER THUMBFILL THUMB BORDER HEIGHT [THUMBDISABLED]   "sliderStyle"
  bar      X Y W H FILL                         appended to "bars"."items"
Layer rows take replaces=KEY:VALUE:INDEX (the layer stands in for layer INDEX while the state's
KEY is VALUE: "variants".KEY.VALUE.INDEX) and text rows recolour=KEY:VALUE:INDEX (the text's
colour for text INDEX: the texts' "textVariants", apart from the layers' in a merged face); neither
is listed itself. A text row with recolour=KEY:VALUE:ROLE is listed and gives its own texts ROLE's
colour there.
"""
import json
import os
import random
import re
import struct
import sys
import zlib

THEMES = ["dark", "dorvik", "dorvik-dark"]
LOGOS = {"logolight.svg": "corvane-logo.svg", "logodark.svg": "corvane-logo-dark.svg"}
FONT = '"Noto Sans", sans-serif'
MAX_VARIANTS = 64
RANGE_GEOMETRY = ("trackTop", "trackHeight", "thumbTop", "thumbHeight", "thumbLeft", "thumbWidth")
OPTIONS = {"when", "border", "shadow", "gradient", "control", "box", "knob", "owner", "tag", "repeat", "state",
           "class", "transform", "bounds", "mixalt", "variant", "position", "thumb", "name", "range", "font",
           "themes", "replaces", "recolour", "align", "file", "type", "size", "selector", "parameter", "family",
           "body", "ring", "clip", "pointer", "bodydisabled", "bodyshadow", "spacing", "pair", "ink", "shapes",
           "fit"}
DISPLAY_ROWS = {"box": 5, "boxes": 5, "ink": 2, "style": 5, "number": 2, "string": 2}


class TableError(Exception):
    pass


def rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.strip() and not line.lstrip().startswith("#"):
                yield number, line.split("\t")


def split_options(fields):
    plain, options = [], {}
    for field in fields:
        key, eq, value = field.partition("=")
        if eq and key in OPTIONS:
            options[key] = value
        elif field in ("readout", "disabled", "inset", "on", "input", "vertical"):
            options[field] = True
        else:
            plain.append(field)
    return plain, options


def numbers(fields):
    return [float(f) if "." in f else int(f) for f in fields]


def rect(text):
    return numbers(text.split(","))


class Face:
    def __init__(self, product):
        self.product = product
        self.design = None
        self.roles = {t: {} for t in THEMES}
        self.main = self.new_panel()
        self.overlay = None
        self.library = False
        self.own_colours = False
        self.groups = {}  # variant group key -> rectangle, in table order
        self.pictures = []  # (file, width, height, top rgba, bottom rgba, shapes)
        self.displays = []  # (kind, fields, options) of the display rows, in table order
        self.logos = None  # (dark, light) file names of a "logos" row
        self.assets = []  # the files a "logos" row or file= names, in table order

    @staticmethod
    def new_panel():
        return {"rows": [], "bounds": None}

    def colour(self, theme, role):
        if role not in self.roles[theme]:
            raise TableError("role %s is missing in theme %s" % (role, theme))
        return self.roles[theme][role]

    def ink(self, theme, role):
        # A face of its own colours names no role, so painters take its rgba over the theme's tokens.
        return {"rgba": list(self.colour(theme, role)), "role": "" if self.own_colours else role}

    def css(self, theme, role):
        r, g, b, a = self.colour(theme, role)
        return "rgb(%d, %d, %d)" % (r, g, b) if a == 255 else "rgba(%d, %d, %d, %g)" % (r, g, b, a / 255)


def when_of(options):
    if "when" not in options:
        return {}
    param, _, values = options["when"].partition(":")
    return {"when": {"param": param, "values": [int(v) for v in values.split(",")]}}


def borders(face, theme, options):
    if "border" not in options:
        clear = {"rgba": [0, 0, 0, 0], "role": ""}
        return [{"width": 0, "ink": clear}] * 4
    width, _, role = options["border"].partition(":")
    return [{"width": float(width), "ink": face.ink(theme, role)}] * 4


def build_layer(face, theme, kind, f, options):
    if kind == "surface":
        order, x, y, w, h = numbers(f[:5])
        layer = {"kind": "surface", "order": order, "bounds": [x, y, w, h],
                 "background": face.ink(theme, f[5]), "radius": float(f[6]),
                 "borders": borders(face, theme, options), "shadows": []}
        if "shadow" in options:
            sx, sy, blur, role = options["shadow"].split(":")
            layer["shadows"].append({"x": float(sx), "y": float(sy), "blur": float(blur), "spread": 0,
                                     "inset": bool(options.get("inset")), "ink": face.ink(theme, role)})
        if "gradient" in options:
            a, b, angle = options["gradient"].split(":")
            layer["gradient"] = {"kind": "linear", "angle": float(angle),
                                 "stops": [{"offset": 0, "ink": face.ink(theme, a)},
                                           {"offset": 1, "ink": face.ink(theme, b)}]}
        if "control" in options:
            layer["controlId"] = options["control"]
    elif kind == "picture":
        order, x, y, w, h = numbers(f[:5])
        name = options.get("file") or "%s-%s-%s.png" % (face.product, f[5], theme)
        # Drawn at a quarter of its size each way and stretched: the grain stays fine enough and
        # the embedded file small.
        if all(p[0] != name for p in face.pictures):
            shapes = picture_shapes(face, theme, options.get("shapes", ""))
            size = 1 if shapes else 4
            face.pictures.append((name, max(1, int(w) // size), max(1, int(h) // size), face.colour(theme, f[6]),
                                  face.colour(theme, f[7]), shapes))
        if "file" in options and name not in face.assets:
            face.assets.append(name)
        layer = {"kind": "art", "order": order, "file": name, "bounds": [x, y, w, h],
                 "fit": options.get("fit", "fill"), "position": options.get("position", "50% 50%"), "opacity": 1}
        if "clip" in options:
            box, _, radius = options["clip"].partition(":")
            corner = float(radius or 0)
            layer["clip"] = {"bounds": rect(box), "radii": [corner] * 4}
    elif kind == "slot":
        order, x, y, w, h = numbers(f[:5])
        layer = {"kind": "slot", "order": order, "bounds": [x, y, w, h], "name": f[5]}
    elif kind == "logo":
        order, x, y, w, h = numbers(f[:5])
        dark, light = face.logos or ("logodark.svg", "logolight.svg")
        layer = {"kind": "art", "order": order, "file": light if theme == "dorvik" else dark,
                 "bounds": [x, y, w, h], "position": options.get("position", "50% 50%"), "opacity": 1}
        if "fit" in options:
            layer["fit"] = options["fit"]
    else:
        attributes = dict(pair.split("=", 1) for pair in f[2].split(";") if pair)
        layer = {"kind": "vector", "order": numbers(f[:1])[0], "tag": f[1], "attributes": attributes,
                 "transform": [1, 0, 0, 1, 0, 0],
                 "fill": None if f[3] == "-" else face.ink(theme, f[3]),
                 "stroke": None if f[4] == "-" else face.ink(theme, f[4]),
                 "strokeWidth": float(f[5]), "linecap": "round", "linejoin": "round", "dash": "none",
                 "opacity": 1}
    if "class" in options:
        layer["class"] = options["class"]
    if "transform" in options:
        layer["transform"] = rect(options["transform"])
    if "bounds" in options:
        layer["bounds"] = rect(options["bounds"])
    layer.update(when_of(options))
    return layer


def repeats(options):
    count, dx, dy = (options["repeat"].split(":")[:3] if "repeat" in options else (1, 0, 0))
    return [(n, float(dx) * n, float(dy) * n) for n in range(int(count))]


def first_count(options):
    fields = options.get("repeat", "").split(":")
    return int(fields[3]) if len(fields) > 3 else 1


def moved(layer, dx, dy):
    if "bounds" in layer:
        layer["bounds"] = [layer["bounds"][0] + dx, layer["bounds"][1] + dy] + layer["bounds"][2:]
    if layer["kind"] == "vector":
        layer["transform"] = layer["transform"][:4] + [layer["transform"][4] + dx, layer["transform"][5] + dy]
    return layer


def build_layers(face, theme, kind, f, options):
    layers = []
    for n, dx, dy in repeats(options) if kind in ("surface", "vector") else [(0, 0.0, 0.0)]:
        layers.append(moved(build_layer(face, theme, kind, f, options), dx, dy))
        if kind == "surface" and "pair" in options:
            px, py, fill = options["pair"].split(":")
            twin = moved(build_layer(face, theme, kind, f, options), dx + float(px), dy + float(py))
            twin["background"] = face.ink(theme, fill)
            layers.append(twin)
    return layers


def build_texts(face, theme, f, options):
    return [build_text(face, theme, f, options, n, dx, dy) for n, dx, dy in repeats(options)]


def build_text(face, theme, f, options, n, dx, dy):
    order, x, y, w, h = numbers(f[:5])
    x, y = x + dx, y + dy
    box = rect(options["box"]) if "box" in options else [x - dx, y - dy, w, h]
    box = [box[0] + dx, box[1] + dy, box[2], box[3]]
    text = {"text": f[5].replace("{n}", str(n + first_count(options))), "order": order, "x": x, "y": y, "width": w, "height": h,
            "box": box,
            "colour": face.css(theme, f[6]), "font": options.get("family", FONT), "size": float(f[7]),
            "weight": f[8], "spacing": float(options["spacing"]) if "spacing" in options else 0}
    if options.get("readout"):
        text["readout"] = True
    for key in ("knob", "owner", "tag", "class", "align", "parameter"):
        if key in options:
            text[key] = options[key]
    text.update(when_of(options))
    return text


def knob_record(face, theme, f, ring, body_size=None):
    x, y, w, h = ring
    bw, bh = (body_size, body_size) if body_size is not None else (w / 2, h / 2)
    body = [x + (w - bw) / 2, y + (h - bh) / 2, bw, bh]
    return {"id": f[0], "bounds": list(ring), "ringBounds": list(ring), "knobBounds": body, "trackWidth": 6,
            "track": face.ink(theme, f[5]), "arc": {"width": 6, "ink": face.ink(theme, f[6])}, "ticks": [],
            "body": {"background": face.ink(theme, f[7]), "radius": 0, "borders": borders(face, theme, {}),
                     "shadows": []},
            "pointer": {"left": 0, "top": 2, "width": 2, "height": 6, "ink": face.ink(theme, f[8])}}


def build_panel(face, theme, panel):
    out = {"layers": [], "texts": [], "knobs": [], "displays": [], "targets": [], "regions": []}
    for kind, f, options in panel["rows"]:
        if "themes" in options and theme not in options["themes"].split(","):
            continue
        if kind in ("surface", "picture", "logo", "vector"):
            out["layers"].extend(build_layers(face, theme, kind, f, options))
        elif kind == "text":
            out["texts"].extend(build_texts(face, theme, f, options))
        elif kind == "knob":
            body_size = numbers([options["body"]])[0] if "body" in options else None
            record = knob_record(face, theme, f, numbers(f[1:5]), body_size)
            if "state" in options:
                param, value, ring = options["state"].split(":")
                record["states"] = [{"param": param, "value": int(value),
                                     "record": knob_record(face, theme, f, rect(ring), body_size)}]
            if "name" in options:
                record["parameter"] = options["name"]
            if options.get("disabled"):
                record["disabled"] = True
            if "range" in options:
                record["position"], record["minimum"], record["maximum"] = numbers(options["range"].split(":"))
            if "bounds" in options:
                record["bounds"] = rect(options["bounds"])
            out["knobs"].append(record)
        elif kind == "display":
            display = {"id": "" if f[0] == "-" else f[0], "bounds": numbers(f[1:5]), "viewBox": rect(f[5])}
            if "font" in options:
                display["fontSize"] = numbers([options["font"]])[0]
            if "selector" in options:
                display["selector"] = options["selector"]
            if "ink" in options:
                display["colour"] = face.css(theme, options["ink"])
            out["displays"].append(display)
        elif kind == "target":
            out["targets"].append({"id": f[0], "label": f[1], "bounds": numbers(f[2:6]),
                                   "disabled": bool(options.get("disabled")),
                                   "role": "input" if options.get("input") else "button"})
        elif kind == "region":
            out["regions"].append({"id": f[0], "bounds": numbers(f[1:5])})
    return out


def rgba(face, theme, role):
    return list(face.colour(theme, role))


def library_knob(face, theme, f, options, index):
    """A knob's paint record in the library format, with what a static knob is painted at."""
    x, y, w, h = numbers(f[1:5])
    position, minimum, maximum = (rect(options["position"].replace(":", ","))
                                  if "position" in options else (0, 0, 1))
    knob = {"index": index, "id": f[0], "disabled": bool(options.get("disabled")), "bounds": [x, y, w, h],
            "ringBounds": [x, y, w, h], "knobBounds": [x + w / 4, y + h / 4, w / 2, h / 2],
            "position": position, "minimum": minimum, "maximum": maximum,
            "track": face.ink(theme, f[5]), "arc": face.ink(theme, f[6]), "ticks": [],
            "body": {"radius": w / 4, "background": face.ink(theme, f[7])}, "pointer": face.ink(theme, f[8])}
    if "body" in options:
        size = numbers([options["body"]])[0]
        knob["knobBounds"] = [x + (w - size) / 2, y + (h - size) / 2, size, size]
        knob["body"]["radius"] = size / 2
    if "bounds" in options:
        knob["bounds"] = rect(options["bounds"])
    if "bodyshadow" in options:
        sx, sy, blur, role = options["bodyshadow"].split(":")
        knob["body"]["shadows"] = [{"x": float(sx), "y": float(sy), "blur": float(blur), "spread": 0, "inset": False,
                                    "ink": face.ink(theme, role)}]
    if "bodydisabled" in options:
        knob["bodyDisabled"] = {"radius": knob["body"]["radius"], "background": face.ink(theme, options["bodydisabled"])}
    if "ring" in options:
        # Drawn by the framework's knob look, which reads widths beside the inks.
        width = numbers([options["ring"]])[0]
        knob.update({"trackWidth": width, "arc": {"width": width, "ink": knob["arc"]},
                     "body": dict(knob["body"], borders=borders(face, theme, {}), shadows=[]),
                     "pointer": {"left": 0, "top": w / 20, "width": w / 25, "height": w / 8, "ink": knob["pointer"]}})
    return knob


def toggle_style(face, theme, x, y, w, h, track_role, thumb_role, on):
    track = {"bounds": [x, y, w, h], "background": face.ink(theme, track_role), "radius": h / 2,
             "borders": borders(face, theme, {}), "shadows": []}
    side = x + w - h if on else x
    thumb = {"bounds": [side + 2, y + 2, h - 4, h - 4], "background": face.ink(theme, thumb_role),
             "radius": (h - 4) / 2, "borders": borders(face, theme, {}), "shadows": []}
    return {"track": track, "thumb": thumb}


def variant_of(options):
    key, _, index = options["variant"].partition(":")
    if not index.isdigit():
        raise ValueError("variant %s needs KEY:N" % options["variant"])
    return key, int(index)


def graph_stop(face, theme, text):
    *role, offset, opacity = text.split(":")
    stop = {"offset": numbers([offset])[0]}
    if role:
        stop["ink"] = face.ink(theme, role[0])
    stop["opacity"] = numbers([opacity])[0]
    return stop


def library_scenes(face, theme):
    """The surface and text scenes of one theme."""
    paint = {"layers": [], "knobs": [], "roles": {}, "sliders": [], "meterFill": [], "ranges": [], "mixAlt": {},
             "toggles": [], "variants": {}}
    texts = {"texts": [], "knobs": [], "targets": [], "regions": [], "meters": [], "mixAltText": {}}
    replaced, recoloured = {}, {}

    def by_index(store, option):
        key, value, index = option.split(":")
        return store.setdefault(key, {}).setdefault(str(int(value)), {}), str(int(index))
    paint["roles"] = {name: list(c) for name, c in sorted(face.roles[theme].items())}
    groups = {}
    for key, bounds in face.groups.items():
        groups[key] = {"rect": bounds, "variants": []}

    def variant(options):
        key, index = variant_of(options)
        listed = groups[key]["variants"]
        while len(listed) <= index:
            listed.append({"value": len(listed), "layers": [], "texts": []})
        return listed[index]

    for kind, f, options in face.main["rows"]:
        if kind in ("surface", "picture", "logo", "vector", "slot"):
            layer = build_layer(face, theme, kind, f, options)
            if "replaces" in options:
                entry, index = by_index(replaced, options["replaces"])
                entry[index] = layer
            elif "mixalt" in options:
                paint["mixAlt"][str(int(options["mixalt"]))] = layer
            else:
                made = build_layers(face, theme, kind, f, options) if kind in ("surface", "vector") else [layer]
                (variant(options)["layers"] if "variant" in options else paint["layers"]).extend(made)
        elif kind == "text" and "recolour" in options and not options["recolour"].split(":")[-1].startswith("--"):
            entry, index = by_index(recoloured, options["recolour"])
            entry[index] = face.css(theme, f[6])
        elif kind == "text":
            made = build_texts(face, theme, f, options)
            if "recolour" in options:
                key, value, role = options["recolour"].split(":")
                for n in range(len(made)):
                    entry, index = by_index(recoloured, "%s:%s:%d" % (key, value, len(texts["texts"]) + n))
                    entry[index] = face.css(theme, role)
            if "variant" in options:
                variant(options)["texts"].extend(made)
            else:
                texts["texts"].extend(made)
        elif kind == "knob":
            knob = library_knob(face, theme, f, options, len(paint["knobs"]))
            paint["knobs"].append(knob)
            # The controls' entry: the pointer's size where the paint record holds its ink.
            ring = knob["ringBounds"]
            pointer = (rect(options["pointer"].replace(":", ",")) if "pointer" in options
                       else (ring[2] / 25, ring[3] / 8))
            texts["knobs"].append(knob if "ring" in options else
                                  dict(knob, pointer={"width": pointer[0], "height": pointer[1]}))
        elif kind == "slider":
            x, y, w, h = numbers(f[1:5])
            tw, th = rect(options["thumb"].replace(":", ",")) if "thumb" in options else (h, h)
            paint["sliders"].append({"id": f[0], "bounds": [x, y, w, h], "fraction": float(f[5]),
                                     "thumbWidth": tw, "thumbHeight": th, "ink": face.ink(theme, f[6]),
                                     "vertical": bool(options.get("vertical"))})
        elif kind == "meter":
            texts["meters"].append({"bounds": numbers(f[0:4]), "fill": face.ink(theme, f[4]),
                                    "track": face.ink(theme, f[5])})
            paint["meterFill"].append(face.ink(theme, f[4]))
            if "border" in options:
                width, role = options["border"].split(":")
                paint.setdefault("meters", []).append(
                    {"bounds": numbers(f[0:4]), "well": face.ink(theme, f[5]), "grid": face.ink(theme, f[4]),
                     "border": float(width), "borderInk": face.ink(theme, role), "fill": face.ink(theme, f[4])})
        elif kind == "range":
            entry = {"id": f[0], "bounds": numbers(f[1:5]), "trackColour": rgba(face, theme, f[5]),
                     "trackEdgeColour": rgba(face, theme, f[6]), "thumbColour": rgba(face, theme, f[7])}
            entry.update(zip(RANGE_GEOMETRY, numbers(f[8:14])))
            paint["ranges"].append(entry)
        elif kind == "toggle":
            x, y, w, h = numbers(f[2:6])
            paint["toggles"].append({"index": len(paint["toggles"]), "id": f[0], "label": f[1],
                                     "disabled": bool(options.get("disabled")), "declaredOn": bool(options.get("on")),
                                     "off": toggle_style(face, theme, x, y, w, h, f[6], f[8], False),
                                     "on": toggle_style(face, theme, x, y, w, h, f[7], f[8], True)})
        elif kind == "mixtext":
            texts["mixAltText"][str(int(f[0]))] = face.css(theme, f[1])
        elif kind == "target":
            target = {"id": "" if f[0] == "-" else f[0], "label": f[1], "bounds": numbers(f[2:6]), "disabled": bool(options.get("disabled"))}
            if "type" in options:
                target["type"] = options["type"]
            texts["targets"].append(target)
        elif kind == "region":
            texts["regions"].append({"id": f[0], "bounds": numbers(f[1:5])})
        elif kind == "graph":
            paint.setdefault("graph", {"styles": {}})["transform"] = rect(f[0])
            if "clip" in options:
                paint["graph"]["clip"] = {"d": options["clip"]}
        elif kind == "graphstyle":
            style = {"fill": None if f[1] == "-" else face.ink(theme, f[1]),
                     "stroke": None if f[2] == "-" else face.ink(theme, f[2]),
                     "strokeWidth": float(f[3]), "opacity": float(f[4]), "fillOpacity": float(f[5]),
                     "strokeOpacity": float(f[6]), "dash": f[7]}
            if "size" in options:
                style["size"] = float(options["size"])
            if "gradient" in options:
                left, right = options["gradient"].split(":")
                stops = [{"offset": 0, "ink": face.ink(theme, left)}, {"offset": 1, "ink": face.ink(theme, right)}]
                style["fill"] = {"gradient": stops}
                style["stroke"] = {"gradient": stops}
            paint.setdefault("graph", {"styles": {}, "transform": [1, 0, 0, 1, 0, 0]})["styles"][f[0]] = style
        elif kind == "spherestops":
            stops = []
            for stop in f[1:]:
                role, offset, *alpha = stop.split(":")
                ink = face.ink(theme, role)
                if alpha:
                    ink["rgba"][3] = int(round(float(alpha[0]) * 255))
                    ink["alpha"] = float(alpha[0])
                stops.append({"offset": float(offset), "ink": ink})
            paint.setdefault("graph", {"styles": {}, "transform": [1, 0, 0, 1, 0, 0]})["styles"].setdefault(
                "spheres", {})[f[0]] = stops
        elif kind == "graphstops":
            node = paint.setdefault("graph", {"styles": {}, "transform": [1, 0, 0, 1, 0, 0]})["styles"]
            *path, name = f[0].split(".")
            for key in path:
                node = node.setdefault(key, {})
            node[name] = [graph_stop(face, theme, stop) for stop in f[1:]]
        elif kind == "sliderstyle":
            paint["sliderStyle"] = {"accent": face.ink(theme, f[0]), "track": face.ink(theme, f[1]),
                                    "thumbBorder": face.ink(theme, f[2]), "thumbFill": face.ink(theme, f[3]),
                                    "thumb": float(f[4]), "border": float(f[5]), "height": float(f[6])}
            if len(f) > 7:
                paint["sliderStyle"]["thumbDisabled"] = face.ink(theme, f[7])
        elif kind == "bar":
            bars = paint.setdefault("bars", {"fill": face.ink(theme, f[4]), "items": []})
            bars["items"].append({"bounds": numbers(f[0:4]), "fill": face.ink(theme, f[4])})
    paint["variants"] = groups
    if replaced:
        paint["variants"].update(replaced)
    if recoloured:
        texts["textVariants"] = recoloured
    return paint, texts


def read_table(path):
    product = os.path.splitext(os.path.basename(path))[0]
    face = Face(product)
    panel = face.main
    expected = {"design": 2, "role": 5, "surface": 7, "picture": 8, "logo": 5, "vector": 6, "text": 9,
                "knob": 9, "display": 6, "target": 6, "region": 5, "overlay": 4, "logos": 2, "end": 0, "format": 1, "colours": 1,
                "slider": 7, "meter": 6, "range": 14, "toggle": 9, "variant": 5, "mixtext": 2, "slot": 6, "graph": 1,
                "graphstyle": 8, "sliderstyle": 7, "bar": 5, "spherestops": 2, "graphstops": 2,
                **DISPLAY_ROWS}
    for number, fields in rows(path):
        kind, rest = fields[0], fields[1:]
        f, options = split_options(rest)
        if kind not in expected or len(f) < expected[kind]:
            raise TableError("%s:%d: %s row needs %s fields" % (path, number, kind, expected.get(kind, "known")))
        try:
            if kind == "design":
                face.design = numbers(f[:2])
            elif kind == "role":
                colour = [int(v) for v in f[2:6]] + ([255] if len(f) < 6 else [])
                for theme in THEMES if f[0] == "*" else [f[0]]:
                    face.roles[theme][f[1]] = colour
            elif kind == "colours":
                if f[0] != "own":
                    raise TableError("%s:%d: unknown colours %s" % (path, number, f[0]))
                face.own_colours = True
            elif kind == "logos":
                face.logos = (f[0], f[1])
                face.assets[:0] = [f[0], f[1]]
            elif kind == "overlay":
                face.overlay = panel = face.new_panel()
                panel["bounds"] = numbers(f[:4])
            elif kind == "end":
                panel = face.main
            elif kind == "format":
                if f[0] != "library" or f[1:] not in ([], ["own-colours"]):
                    raise TableError("%s:%d: unknown format %s" % (path, number, " ".join(f)))
                face.library = True
                face.own_colours = f[1:] == ["own-colours"]
            elif kind == "variant":
                face.groups[f[0]] = numbers(f[1:5])
            elif kind in DISPLAY_ROWS:
                face.displays.append((kind, f, options))
            else:
                if "variant" in options:
                    key, index = variant_of(options)
                    if key not in face.groups or not 0 <= index < MAX_VARIANTS:
                        raise TableError("%s:%d: variant %s needs its group's variant row before it and an "
                                         "index below %d" % (path, number, options["variant"], MAX_VARIANTS))
                panel["rows"].append((kind, f, options))
        except (ValueError, KeyError) as error:
            raise TableError("%s:%d: %s" % (path, number, error))
    if face.design is None and not face.library:
        raise TableError("%s: no design row" % path)
    return face


def scene_of(face):
    if face.library:
        paint, texts = {}, {}
        for theme in THEMES:
            paint[theme], texts[theme] = library_scenes(face, theme)
        return {"paint.json": paint, "scene.json": texts}
    themes = {}
    for theme in THEMES:
        node = build_panel(face, theme, face.main)
        node["roles"] = {name: list(c) for name, c in sorted(face.roles[theme].items())}
        if face.overlay is not None:
            overlay = build_panel(face, theme, face.overlay)
            overlay["bounds"] = face.overlay["bounds"]
            overlay["roles"] = {}
            node["overlay"] = overlay
        themes[theme] = node
    scenes = {"scene.json": {"design": face.design, "themes": themes}}
    if face.assets:
        scenes["scene.json"]["assets"] = list(face.assets)
    if face.displays:
        scenes["displays.json"] = {theme: displays_of(face, theme) for theme in THEMES}
    return scenes


def displays_of(face, theme):
    out = {}
    for kind, f, options in face.displays:
        if "themes" in options and theme not in options["themes"].split(","):
            continue
        *path, name = f[0].split(".")
        node = out
        for key in path:
            element = re.fullmatch(r"(\w+)\[(\d+)\]", key)
            if element:
                entries = node.setdefault(element.group(1), [])
                entries.extend({} for _ in range(int(element.group(2)) + 1 - len(entries)))
                node = entries[int(element.group(2))]
            else:
                node = node.setdefault(key, {})
        if kind == "box":
            node[name] = numbers(f[1:5])
        elif kind == "boxes":
            node.setdefault(name, []).append(numbers(f[1:5]))
        elif kind == "ink":
            node[name] = rgba(face, theme, f[1])
        elif kind == "style":
            node[name] = {"size": float(f[1]), "weight": int(f[2]), "fill": rgba(face, theme, f[3]),
                          "spacing": float(f[4])}
        elif kind == "string":
            node[name] = f[1]
        else:
            node[name] = numbers(f[1:2])[0]
    return out


def picture_shapes(face, theme, text):
    """The polygons of a picture's shapes option: (rgba, [(x, y), ...]) in drawing order."""
    shapes = []
    for part in filter(None, text.split("|")):
        role, _, points = part.partition(":")
        corners = [tuple(float(v) for v in point.split(",")) for point in points.split()]
        if len(corners) < 3 or any(len(c) != 2 for c in corners):
            raise TableError("shape %s needs three or more X,Y points" % part)
        shapes.append((face.colour(theme, role), corners))
    return shapes


def coverage(width, height, corners):
    """How much of each pixel the polygon covers (even-odd), from two scanlines a pixel."""
    cover = [0.0] * (width * height)
    edges = list(zip(corners, corners[1:] + corners[:1]))
    for y in range(height):
        for sub in (0.25, 0.75):
            sy = y + sub
            xs = sorted(x0 + (sy - y0) * (x1 - x0) / (y1 - y0) for (x0, y0), (x1, y1) in edges
                        if (y0 <= sy < y1) or (y1 <= sy < y0))
            for a, b in zip(xs[0::2], xs[1::2]):
                a, b = max(0.0, a), min(float(width), b)
                if b <= a:
                    continue
                i0, i1 = int(a), min(int(b), width - 1)
                if i0 == i1:
                    cover[y * width + i0] += (b - a) / 2
                    continue
                cover[y * width + i0] += (i0 + 1 - a) / 2
                for i in range(i0 + 1, i1):
                    cover[y * width + i] += 0.5
                cover[y * width + i1] += (b - i1) / 2
    return cover


def png(width, height, top, bottom, seed, shapes=()):
    """A vertical blend with a fine, fixed grain and the shapes over it, as 8-bit RGBA."""
    grain = random.Random(seed)
    pixels = []
    for y in range(height):
        t = y / max(1, height - 1)
        base = [top[i] + (bottom[i] - top[i]) * t for i in range(4)]
        pixels.extend(list(base) for _ in range(width))
    for colour, corners in shapes:
        for pixel, amount in zip(pixels, coverage(width, height, corners)):
            a = min(1.0, amount) * colour[3] / 255
            if a > 0:
                for i in range(3):
                    pixel[i] += (colour[i] - pixel[i]) * a
                pixel[3] += (255 - pixel[3]) * a
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for pixel in pixels[y * width:(y + 1) * width]:
            d = grain.uniform(-3, 3)
            raw.extend(max(0, min(255, int(round(pixel[i] + (d if i < 3 else 0))))) for i in range(4))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def logo_files(face):
    if face.logos is None:
        return LOGOS
    return {face.logos[0]: LOGOS["logodark.svg"], face.logos[1]: LOGOS["logolight.svg"]}


def outputs(face, scenes, brand_dir):
    # Keys stay in the order they were made, geometry first: painters look a text's "x", "y",
    # "width" and "height" up for every node they cull, and the parsed objects search in order.
    files = {name: json.dumps(scene, separators=(",", ":")).encode("utf-8") for name, scene in scenes.items()}
    for name, source in logo_files(face).items():
        with open(os.path.join(brand_dir, source), "rb") as f:
            files[name] = f.read()
    for name, width, height, top, bottom, shapes in face.pictures:
        files[name] = png(width, height, top, bottom, name, shapes)
    return files


def main(argv):
    if len(argv) not in (4, 5) or (len(argv) == 5 and argv[4] != "--list"):
        sys.stderr.write(__doc__)
        return 2
    table, brand_dir, output_dir = argv[1:4]
    try:
        face = read_table(table)
        scenes = scene_of(face)  # also collects the pictures
        if len(argv) == 5:
            names = sorted(scenes) + sorted(logo_files(face)) + [p[0] for p in face.pictures]
            print("\n".join(os.path.join(output_dir, n) for n in names))
            return 0
        files = outputs(face, scenes, brand_dir)
    except (TableError, ValueError, IndexError) as error:
        sys.stderr.write("build_face_scene: %s\n" % error)
        return 1
    os.makedirs(output_dir, exist_ok=True)
    for name, data in files.items():
        write_if_changed(os.path.join(output_dir, name), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
