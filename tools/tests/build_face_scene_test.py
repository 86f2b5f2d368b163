#!/usr/bin/env python3
"""The face generator rewrites nothing when its table is unchanged, and only what a change touches."""
import json
import os
import shutil
import subprocess
import sys
import struct
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tools", "build_face_scene.py")
TABLE = os.path.join(ROOT, "plugin", "drawing", "tests", "data", "facetest.tsv")
LIBRARY_TABLE = os.path.join(ROOT, "effects", "face", "tests", "data", "facelibrary.tsv")
THEMES = ["dark", "dorvik", "dorvik-dark"]
BRAND = os.path.join(ROOT, "resources", "brand")


def run(table, output):
    subprocess.run([sys.executable, SCRIPT, table, BRAND, output], check=True)


def stamps(folder):
    return {name: os.stat(os.path.join(folder, name)).st_mtime_ns for name in sorted(os.listdir(folder))}


class Generator(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.table = os.path.join(self.folder, "facetest.tsv")
        shutil.copy(TABLE, self.table)
        self.output = os.path.join(self.folder, "out")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_second_run_with_the_same_table_rewrites_nothing(self):
        run(self.table, self.output)
        first = stamps(self.output)
        os.utime(self.table)
        run(self.table, self.output)
        self.assertEqual(stamps(self.output), first)

    def test_a_changed_text_rewrites_only_the_scene(self):
        run(self.table, self.output)
        first = stamps(self.output)
        with open(self.table, encoding="utf-8") as f:
            text = f.read()
        with open(self.table, "w", encoding="utf-8") as f:
            f.write(text.replace("Face Test", "Face Tested"))
        run(self.table, self.output)
        changed = [name for name, stamp in stamps(self.output).items() if stamp != first[name]]
        self.assertEqual(changed, ["scene.json"])

    def test_a_knob_body_size_centres_its_face_in_the_ring(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("knob\tsized.parameter.gain.control\t72\t413\t174\t174\t--edge\t--value-arc"
                    "\t--panel\t--text\tbody=134\tstate=bypass:1:10,20,100,100\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "scene.json"), encoding="utf-8") as f:
            scene = json.load(f)
        for theme in THEMES:
            knobs = [k for k in scene["themes"][theme]["knobs"] if k["id"] == "sized.parameter.gain.control"]
            self.assertEqual(knobs[0]["ringBounds"], [72, 413, 174, 174])
            self.assertEqual(knobs[0]["knobBounds"], [92, 433, 134, 134])
            self.assertEqual(knobs[0]["states"][0]["record"]["knobBounds"], [-7, 3, 134, 134])

    def test_a_knob_with_its_caption_keeps_its_ring_apart(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("knob\tboxed.parameter.width.control\t1170\t655\t104\t96\t--edge\t--value-arc"
                    "\t--panel\t--text\tbounds=1170,655,104,150\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "scene.json"), encoding="utf-8") as f:
            scene = json.load(f)
        knob = [k for k in scene["themes"]["dark"]["knobs"] if k["id"] == "boxed.parameter.width.control"][0]
        self.assertEqual(knob["bounds"], [1170, 655, 104, 150])
        self.assertEqual(knob["ringBounds"], [1170, 655, 104, 96])

    def test_a_missing_role_is_refused_with_its_name(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("surface\t9\t0\t0\t10\t10\t--nowhere\t0\n")
        result = subprocess.run([sys.executable, SCRIPT, self.table, BRAND, self.output],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("--nowhere", result.stderr)
        self.assertFalse(os.path.exists(self.output))


    def test_a_picture_with_shapes_is_drawn_full_size_with_the_shapes_over_its_blend(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("role\t*\t--ink\t250\t10\t10\n"
                    "picture\t9\t0\t0\t40\t20\tart\t--edge\t--edge\tfile=shaped.png"
                    "\tshapes=--ink:10,0 30,0 30,20 10,20\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "shaped.png"), "rb") as f:
            width, height, pixels = read_png(f.read())
        self.assertEqual((width, height), (40, 20))
        edge = (70, 86, 98)  # "--edge" of the first theme
        for x, wanted in ((2, edge), (20, (250, 10, 10)), (37, edge)):
            got = pixels[10][x]
            for channel in range(3):
                self.assertLessEqual(abs(got[channel] - wanted[channel]), 4, (x, got))
        # Edges falling between pixels are blended, not stepped.
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("picture\t9\t0\t0\t40\t20\tart\t--edge\t--edge\tfile=half.png"
                    "\tshapes=--ink:10.5,0 30,0 30,20 10.5,20\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "half.png"), "rb") as f:
            _, _, pixels = read_png(f.read())
        self.assertTrue(140 < pixels[10][10][0] < 180, pixels[10][10])  # half of 70 and 250

    def test_a_shape_of_fewer_than_three_points_is_refused(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("role\t*\t--ink\t250\t10\t10\n"
                    "picture\t9\t0\t0\t40\t20\tart\t--edge\t--edge\tfile=bad.png\tshapes=--ink:1,1 5,5\n")
        result = subprocess.run([sys.executable, SCRIPT, self.table, BRAND, self.output],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("three or more", result.stderr)


def read_png(data):
    """Width, height and rows of (r, g, b, a) of an unfiltered 8-bit RGBA PNG as the generator writes it."""
    width, height = struct.unpack(">II", data[16:24])
    position, idat = 8, b""
    while position < len(data):
        length = struct.unpack(">I", data[position:position + 4])[0]
        kind = data[position + 4:position + 8]
        if kind == b"IDAT":
            idat += data[position + 8:position + 8 + length]
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = [[tuple(raw[y * stride + 1 + x * 4:y * stride + 5 + x * 4]) for x in range(width)] for y in range(height)]
    return width, height, rows


class DisplayDescription(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.table = os.path.join(self.folder, "displays.tsv")
        self.output = os.path.join(self.folder, "out")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_display_rows_nest_by_name_and_theme(self):
        shutil.copy(TABLE, self.table)
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("box\twell_box\t82\t238\t1272\t238\n"
                    "box\tswing.thumb\t1153.875\t545\t12\t16\n"
                    "box\tswing.thumb\t1153.875\t546\t14\t14\tthemes=dorvik,dorvik-dark\n"
                    "boxes\tdots.boxes\t597\t543\t29\t38\nboxes\tdots.boxes\t626\t543\t29\t38\n"
                    "ink\tbar\t--value-arc\nstyle\truler\t16\t500\t--text\t0\nnumber\tswing.grooveRadius\t999\n"
                    "string\tmark\tassets/mark-dark.svg\nstring\tmark\tassets/mark-light.svg\tthemes=dorvik\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "displays.json"), encoding="utf-8") as f:
            displays = json.load(f)
        self.assertEqual(sorted(displays), sorted(THEMES))
        self.assertEqual(displays["dark"]["swing"]["thumb"], [1153.875, 545, 12, 16])
        self.assertEqual(displays["dorvik"]["swing"]["thumb"], [1153.875, 546, 14, 14])
        self.assertEqual(displays["dorvik-dark"]["dots"]["boxes"], [[597, 543, 29, 38], [626, 543, 29, 38]])
        self.assertEqual(displays["dorvik"]["bar"], [192, 57, 43, 255])
        self.assertEqual(displays["dark"]["ruler"], {"size": 16.0, "weight": 500, "fill": [230, 233, 236, 255],
                                                     "spacing": 0.0})
        self.assertEqual(displays["dark"]["swing"]["grooveRadius"], 999)
        self.assertEqual(displays["dark"]["mark"], "assets/mark-dark.svg")
        self.assertEqual(displays["dorvik"]["mark"], "assets/mark-light.svg")

    def test_an_index_in_a_name_makes_a_list_of_objects(self):
        shutil.copy(TABLE, self.table)
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("string\tsliders[1].id\tlevel\nbox\tsliders[0].box\t1\t2\t3\t4\n"
                    "number\tsliders[1].thumb.y\t685\nstring\tsliders[0].id\tgain\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "displays.json"), encoding="utf-8") as f:
            displays = json.load(f)
        self.assertEqual(displays["dark"]["sliders"], [{"box": [1, 2, 3, 4], "id": "gain"},
                                                       {"id": "level", "thumb": {"y": 685}}])

    def test_a_display_keeps_its_selector(self):
        shutil.copy(TABLE, self.table)
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("display\tmeters\t1124\t843\t104\t162\t0,0,104,162\tselector=.ph-meters\n"
                    "display\t-\t10\t20\t30\t40\t0,0,30,40\tselector=.field\n")
        run(self.table, self.output)
        with open(os.path.join(self.output, "scene.json"), encoding="utf-8") as f:
            scene = json.load(f)
        for theme in THEMES:
            displays = scene["themes"][theme]["displays"]
            self.assertEqual(displays[-2]["selector"], ".ph-meters")
            self.assertEqual(displays[-2]["id"], "meters")
            self.assertEqual(displays[-1]["id"], "")  # "-": a display known by its selector alone

    def test_a_table_without_display_rows_writes_no_description(self):
        run(TABLE, self.output)
        self.assertFalse(os.path.exists(os.path.join(self.output, "displays.json")))


class LibraryFormat(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.output = os.path.join(self.folder, "out")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def scenes(self):
        run(LIBRARY_TABLE, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as paint, \
                open(os.path.join(self.output, "scene.json"), encoding="utf-8") as texts:
            return json.load(paint), json.load(texts)

    def refusal(self, rows):
        table = os.path.join(self.folder, "broken.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\nrole\t*\t--panel\t1\t2\t3\n" + rows)
        return subprocess.run([sys.executable, SCRIPT, table, BRAND, self.output], capture_output=True, text=True)

    def test_both_scenes_hold_every_member_in_every_theme(self):
        paint, texts = self.scenes()
        self.assertEqual(sorted(paint), sorted(THEMES))
        self.assertEqual(sorted(texts), sorted(THEMES))
        for theme in THEMES:
            surface, text = paint[theme], texts[theme]
            self.assertEqual(list(surface), ["layers", "knobs", "roles", "sliders", "meterFill", "ranges", "mixAlt",
                                             "toggles", "variants"], theme)
            self.assertEqual(list(text), ["texts", "knobs", "targets", "regions", "meters", "mixAltText"], theme)
            for name, member in list(surface.items()) + list(text.items()):
                self.assertTrue(member, "%s %s is empty" % (theme, name))
            self.assertEqual(sorted({layer["kind"] for layer in surface["layers"]}), ["art", "surface", "vector"])
            vector = next(layer for layer in surface["layers"] if layer["kind"] == "vector")
            self.assertEqual((vector["class"], vector["transform"]), ("chevron", [1, 0, 0, 1, 600, 40]))
            self.assertTrue(all("bounds" in layer for layer in surface["layers"] if layer["kind"] != "vector"))
            self.assertEqual(sorted(surface["mixAlt"]), ["4", "5"])
            group = surface["variants"]["cat"]
            self.assertEqual(group["rect"], [20, 420, 200, 90])
            self.assertEqual([(v["value"], len(v["layers"]), len(v["texts"])) for v in group["variants"]],
                             [(0, 1, 1), (1, 1, 0)])
            self.assertEqual([t["declaredOn"] for t in surface["toggles"]], [False, True])
            self.assertEqual([k["ringBounds"] for k in surface["knobs"]], [k["ringBounds"] for k in text["knobs"]])
            self.assertEqual(text["knobs"][0]["pointer"], {"width": 4, "height": 12.5})
            self.assertEqual([k["disabled"] for k in text["knobs"]], [False, True])
            self.assertEqual(len(surface["meterFill"]), len(text["meters"]))
            self.assertEqual(sorted(text["mixAltText"]), ["1", "2"])
            self.assertEqual([t["text"] for t in text["texts"]], ["All", "Wet", "Dry"])
        self.assertNotEqual(paint["dark"]["roles"]["--surface"], paint["dorvik"]["roles"]["--surface"])

    def test_a_ring_knob_carries_the_widths_the_framework_knob_look_reads(self):
        table = os.path.join(self.folder, "ring.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\town-colours\nrole\t*\t--panel\t1\t2\t3\nrole\t*\t--text\t200\t201\t202\n"
                    "knob\tr.parameter.gain.control\t100\t200\t80\t80\t--panel\t--text\t--panel\t--text\tring=6\n"
                    "knob\tr.parameter.tone.control\t300\t200\t80\t80\t--panel\t--text\t--panel\t--text\n")
        run(table, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as paint, \
                open(os.path.join(self.output, "scene.json"), encoding="utf-8") as texts:
            surface, text = json.load(paint)["dark"], json.load(texts)["dark"]
        ink = {"rgba": [200, 201, 202, 255], "role": ""}
        for ring in (surface["knobs"][0], text["knobs"][0]):
            self.assertEqual(ring["trackWidth"], 6)
            self.assertEqual(ring["arc"], {"width": 6, "ink": ink})
            self.assertEqual(ring["pointer"], {"left": 0, "top": 4, "width": 3.2, "height": 10, "ink": ink})
            self.assertEqual(ring["body"]["radius"], 20)
        self.assertEqual(surface["knobs"][1]["arc"], ink, "a knob without ring keeps the library's form")
        self.assertNotIn("trackWidth", text["knobs"][1])

    def test_slots_index_variants_and_graph_rows(self):
        table = os.path.join(self.folder, "graphs.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\town-colours\nrole\t*\t--panel\t1\t2\t3\nrole\t*\t--text\t200\t201\t202\n"
                    "surface\t0\t0\t0\t100\t50\t--panel\t4\n"
                    "slot\t1\t10\t10\t80\t30\tgraph\n"
                    "surface\t0\t0\t0\t100\t50\t--text\t4\treplaces=mode:2:0\n"
                    "text\t2\t5\t5\t50\t10\tTitle\t--panel\t12\t400\n"
                    "text\t2\t5\t5\t50\t10\tTitle\t--text\t12\t400\trecolour=mode:2:0\n"
                    "graph\t1,0,0,1,30,40\n"
                    "graphstyle\tspectrum\t--panel\t--text\t2\t0.5\t0.25\t1\tnone\tgradient=--panel:--text\n"
                    "graphstyle\tresponse\t-\t--text\t3\t1\t1\t1\t6px, 4px\n"
                    "sliderstyle\t--text\t--panel\t--text\t--panel\t30\t6\t14\n"
                    "bar\t10\t20\t5\t30\t--text\nbar\t20\t20\t5\t30\t--panel\n")
        run(table, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as paint, \
                open(os.path.join(self.output, "scene.json"), encoding="utf-8") as texts:
            surface, text = json.load(paint)["dark"], json.load(texts)["dark"]
        self.assertEqual([layer["kind"] for layer in surface["layers"]], ["surface", "slot"])
        self.assertEqual(surface["layers"][1]["name"], "graph")
        self.assertEqual(surface["variants"]["mode"]["2"]["0"]["background"], {"rgba": [200, 201, 202, 255], "role": ""})
        self.assertEqual([t["text"] for t in text["texts"]], ["Title"])
        self.assertEqual(text["textVariants"], {"mode": {"2": {"0": "rgb(200, 201, 202)"}}})
        self.assertEqual(surface["graph"]["transform"], [1, 0, 0, 1, 30, 40])
        spectrum, response = surface["graph"]["styles"]["spectrum"], surface["graph"]["styles"]["response"]
        self.assertEqual([stop["ink"]["rgba"] for stop in spectrum["fill"]["gradient"]], [[1, 2, 3, 255], [200, 201, 202, 255]])
        self.assertEqual((response["fill"], response["dash"], response["strokeWidth"]), (None, "6px, 4px", 3.0))
        self.assertEqual((surface["sliderStyle"]["thumb"], surface["sliderStyle"]["height"]), (30.0, 14.0))
        self.assertEqual([item["bounds"] for item in surface["bars"]["items"]], [[10, 20, 5, 30], [20, 20, 5, 30]])

    def library_face(self, rows):
        table = os.path.join(self.folder, "rows.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\nrole\t*\t--panel\t1\t2\t3\nrole\t*\t--text\t9\t8\t7\n" + rows)
        run(table, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as paint, \
                open(os.path.join(self.output, "scene.json"), encoding="utf-8") as texts:
            return json.load(paint)["dark"], json.load(texts)["dark"]

    def test_a_graph_clip_bordered_meters_and_a_disabled_thumb(self):
        paint, texts = self.library_face(
            "graph\t1.4,0,0,1.4,360,170\tclip=M0 0 H560 V300 H0 Z\n"
            "meter\t10\t20\t12\t100\t--text\t--panel\tborder=2:--text\n"
            "meter\t40\t20\t12\t100\t--text\t--panel\n"
            "sliderstyle\t--text\t--panel\t--text\t--panel\t30\t6\t14\t--panel\n")
        self.assertEqual(paint["graph"]["clip"], {"d": "M0 0 H560 V300 H0 Z"})
        self.assertEqual(paint["graph"]["transform"], [1.4, 0, 0, 1.4, 360, 170])
        self.assertEqual(len(texts["meters"]), 2)
        self.assertEqual(paint["meters"], [{"bounds": [10, 20, 12, 100], "well": {"rgba": [1, 2, 3, 255], "role": "--panel"},
                                            "grid": {"rgba": [9, 8, 7, 255], "role": "--text"}, "border": 2.0,
                                            "borderInk": {"rgba": [9, 8, 7, 255], "role": "--text"},
                                            "fill": {"rgba": [9, 8, 7, 255], "role": "--text"}}])
        self.assertEqual(paint["sliderStyle"]["thumbDisabled"]["rgba"], [1, 2, 3, 255])

    def test_graph_stops_of_opacity_alone_or_with_an_ink_nest_under_the_styles(self):
        paint, _ = self.library_face(
            "graphstops\tfade\t0:1\t0.55:0.8\t1:0\n"
            "graphstops\tfans.input\t--text:0:0.45\t--panel:1:0\n")
        styles = paint["graph"]["styles"]
        self.assertEqual(styles["fade"], [{"offset": 0, "opacity": 1}, {"offset": 0.55, "opacity": 0.8},
                                          {"offset": 1, "opacity": 0}])
        self.assertEqual(styles["fans"]["input"], [{"offset": 0, "ink": {"rgba": [9, 8, 7, 255], "role": "--text"},
                                                    "opacity": 0.45},
                                                   {"offset": 1, "ink": {"rgba": [1, 2, 3, 255], "role": "--panel"},
                                                    "opacity": 0}])

    def test_a_library_knob_with_its_caption_face_size_pointer_and_disabled_body(self):
        paint, texts = self.library_face(
            "knob\te.parameter.rate.control\t386\t640\t110\t110\t--panel\t--text\t--panel\t--text\t"
            "bounds=372,640,138,159\tbody=78\tpointer=2:31\tbodydisabled=--text\tbodyshadow=0:3:9:--panel\n"
            "knob\te.parameter.depth.control\t0\t0\t100\t100\t--panel\t--text\t--panel\t--text\n")
        rate, depth = paint["knobs"]
        self.assertEqual((rate["bounds"], rate["ringBounds"], rate["knobBounds"]),
                         ([372, 640, 138, 159], [386, 640, 110, 110], [402.0, 656.0, 78, 78]))
        self.assertEqual(rate["bodyDisabled"]["background"]["rgba"], [9, 8, 7, 255])
        self.assertEqual([(s["x"], s["y"], s["blur"], s["inset"], s["ink"]["rgba"]) for s in rate["body"]["shadows"]],
                         [(0, 3, 9, False, [1, 2, 3, 255])])
        self.assertNotIn("shadows", rate["bodyDisabled"])
        self.assertEqual(texts["knobs"][0]["pointer"], {"width": 2, "height": 31})
        # Without the options a knob keeps the half-ring face, its ring as bounds and no disabled body.
        self.assertEqual((depth["bounds"], depth["knobBounds"]), ([0, 0, 100, 100], [25.0, 25.0, 50.0, 50.0]))
        self.assertNotIn("bodyDisabled", depth)
        self.assertEqual(texts["knobs"][1]["pointer"], {"width": 4.0, "height": 12.5})

    def test_a_text_keeps_its_letter_spacing(self):
        _, texts = self.library_face("text\t0\t0\t0\t0\t20\tTONE\t--text\t17\t700\tspacing=1.3\n"
                                     "text\t1\t0\t30\t0\t20\tRate\t--text\t18\t400\n")
        self.assertEqual([t["spacing"] for t in texts["texts"]], [1.3, 0])

    def test_slots_styles_and_state_variants_of_a_product_painted_face(self):
        paint, texts = self.library_face(
            "surface\t0\t0\t0\t10\t10\t--panel\t0\n"
            "slot\t1\t5\t6\t70\t80\tgraph\n"
            "surface\t0\t0\t0\t10\t10\t--text\t0\treplaces=lowcut:1:0\n"
            "graph\t1,0,0,1,5,6\n"
            "graphstyle\tgrid\t-\t--text\t1.5\t0.8\t1\t0.5\tnone\tsize=12\n"
            "spherestops\tleft\t--text:0\t--panel:1:0.25\n"
            "sliderstyle\t--text\t--panel\t--text\t--panel\t22\t3\t8\n"
            "slider\te.parameter.mix.control\t0\t0\t24\t100\t0.5\t--text\tvertical\n"
            "text\t2\t0\t0\t10\t10\tHall\t--panel\t12\t400\trecolour=algorithm:0:--text\n"
            "target\te.parameter.mix.control\tMix\t0\t0\t24\t100\ttype=range\n")
        self.assertEqual((paint["layers"][1]["kind"], paint["layers"][1]["name"], paint["layers"][1]["bounds"]), ("slot", "graph", [5, 6, 70, 80]))
        self.assertEqual(len(paint["layers"]), 2)  # the replacement is no layer of its own
        self.assertEqual(paint["variants"]["lowcut"]["1"]["0"]["background"]["role"], "--text")
        self.assertEqual(paint["graph"]["transform"], [1, 0, 0, 1, 5, 6])
        grid = paint["graph"]["styles"]["grid"]
        self.assertEqual((grid["fill"], grid["stroke"]["role"], grid["strokeWidth"], grid["size"]),
                         (None, "--text", 1.5, 12))
        self.assertEqual([(s["offset"], s["ink"].get("alpha")) for s in paint["graph"]["styles"]["spheres"]["left"]],
                         [(0, None), (1, 0.25)])
        self.assertEqual((paint["sliderStyle"]["thumb"], paint["sliderStyle"]["height"]), (22, 8))
        self.assertTrue(paint["sliders"][0]["vertical"])
        self.assertEqual(texts["textVariants"], {"algorithm": {"0": {"0": "rgb(9, 8, 7)"}}})
        self.assertEqual(texts["targets"][0]["type"], "range")
    def test_one_picture_for_every_theme_and_texts_naming_a_parameter_and_font(self):
        table = os.path.join(self.folder, "indexed.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\nrole\t*\t--panel\t1\t2\t3\nrole\t*\t--lit\t200\t100\t50\n"
                    "surface\t0\t0\t0\t10\t10\t--panel\t0\n"
                    "surface\t1\t20\t0\t10\t10\t--panel\t0\n"
                    "surface\t1\t20\t0\t10\t10\t--lit\t0\treplaces=shape:2:1\n"
                    "picture\t2\t0\t0\t40\t40\tfield\t--panel\t--lit\tfile=indexedfield.png\n"
                    "text\t3\t0\t0\t10\t10\tSine\t--panel\t12\t400\tparameter=p.parameter.shape.control"
                    "\tfamily=Noto Serif\n"
                    "text\t3\t0\t0\t10\t10\tSine\t--lit\t12\t400\trecolour=byp:1:0\n")
        run(table, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as paint, \
                open(os.path.join(self.output, "scene.json"), encoding="utf-8") as texts:
            paint, texts = json.load(paint), json.load(texts)
        self.assertEqual(sorted(os.listdir(self.output)),
                         ["indexedfield.png", "logodark.svg", "logolight.svg",
                          "paint.json", "scene.json"])
        for theme in THEMES:
            self.assertEqual(len(paint[theme]["layers"]), 3, theme)
            self.assertEqual(paint[theme]["variants"]["shape"]["2"]["1"]["background"]["role"], "--lit", theme)
            self.assertEqual(paint[theme]["layers"][2]["file"], "indexedfield.png", theme)
            self.assertEqual(texts[theme]["textVariants"], {"byp": {"1": {"0": "rgb(200, 100, 50)"}}}, theme)
            self.assertEqual([t["parameter"] for t in texts[theme]["texts"]], ["p.parameter.shape.control"])
            self.assertEqual(texts[theme]["texts"][0]["font"], "Noto Serif", theme)

    def test_library_rows_repeat_into_variants_with_their_twins(self):
        table = os.path.join(self.folder, "repeats.tsv")
        with open(table, "w", encoding="utf-8") as f:
            f.write("format\tlibrary\nrole\t*\t--panel\t1\t2\t3\nrole\t*\t--hot\t9\t8\t7\n"
                    "variant\tgr\t0\t0\t40\t40\n"
                    "surface\t1\t0\t30\t10\t4\t--panel\t0\trepeat=3:0:-5\tpair=0:0:--hot\tvariant=gr:1\n"
                    "vector\t2\trect\tx=0;y=0;width=6;height=9\t--panel\t-\t0\tclass=bar\trepeat=4:9:0\n")
        run(table, self.output)
        with open(os.path.join(self.output, "paint.json"), encoding="utf-8") as f:
            paint = json.load(f)["dark"]
        lit = paint["variants"]["gr"]["variants"][1]["layers"]
        self.assertEqual([l["bounds"][1] for l in lit], [30, 30, 25, 25, 20, 20])
        self.assertEqual([l["background"]["rgba"][0] for l in lit], [1, 9] * 3)
        self.assertEqual([l["transform"][4] for l in paint["layers"] if l.get("class") == "bar"], [0, 9, 18, 27])

    def test_malformed_library_rows_are_refused_by_line(self):
        for rows, reason in [("format\tother\n", "unknown format other"),
                             ("surface\t0\t0\t0\t10\t10\t--panel\t0\tvariant=cat:0\n", "broken.tsv:3: variant cat:0"),
                             ("variant\tcat\t0\t0\t10\t10\nsurface\t0\t0\t0\t10\t10\t--panel\t0\tvariant=cat:-1\n",
                              "broken.tsv:4: variant cat:-1"),
                             ("surface\t0\t0\t0\t10\t10\t--panel\t0\tvariant=cat:1:2:3\n",
                              "broken.tsv:3: variant cat:1:2:3 needs KEY:N"),
                             ("meter\t0\t0\t10\n", "meter row needs 6 fields")]:
            result = self.refusal(rows)
            self.assertEqual(result.returncode, 1, rows)
            self.assertIn(reason, result.stderr, rows)
            self.assertFalse(os.path.exists(self.output), rows)


class ThemeRowsAndAssets(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.table = os.path.join(self.folder, "assets.tsv")
        self.output = os.path.join(self.folder, "out")
        shutil.copy(TABLE, self.table)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def scene(self, rows):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write(rows)
        shutil.rmtree(self.output, ignore_errors=True)
        run(self.table, self.output)
        with open(os.path.join(self.output, "scene.json"), encoding="utf-8") as f:
            return json.load(f)

    def test_theme_rows_repeats_and_named_files(self):
        plain = self.scene("")
        counts = {t: len(plain["themes"][t]["layers"]) for t in THEMES}
        self.assertNotIn("assets", plain)
        scene = self.scene("logos\tmark-dark.svg\tmark-light.svg\n"
                           "surface\t900\t10\t20\t5\t5\t--panel\t0\trepeat=3:7:1\n"
                           "surface\t901\t0\t0\t5\t5\t--panel\t0\tthemes=dark\n"
                           "picture\t902\t0\t0\t40\t40\tart\t--panel\t--surface\tfile=hero-art.png\n"
                           "logo\t903\t0\t0\t40\t20\n")
        self.assertEqual(scene["assets"], ["mark-dark.svg", "mark-light.svg", "hero-art.png"])
        for theme in THEMES:
            layers = scene["themes"][theme]["layers"]
            self.assertEqual(len(layers), counts[theme] + 5 + (1 if theme == "dark" else 0), theme)
            repeated = [l["bounds"][:2] for l in layers if l.get("order") == 900]
            self.assertEqual(repeated, [[10, 20], [17, 21], [24, 22]])
            art = [l["file"] for l in layers if l.get("order") in (902, 903)]
            self.assertEqual(art, ["hero-art.png", "mark-light.svg" if theme == "dorvik" else "mark-dark.svg"])
        written = sorted(os.listdir(self.output))
        for name in ("mark-dark.svg", "mark-light.svg", "hero-art.png"):
            self.assertIn(name, written)
        self.assertNotIn("logodark.svg", written)

    def test_pictures_and_logos_take_their_fit_and_position(self):
        scene = self.scene("picture\t930\t0\t0\t40\t40\tart\t--panel\t--surface\tfit=cover\tclip=0,0,20,20:3\n"
                           "picture\t931\t0\t0\t40\t40\tart\t--panel\t--surface\n"
                           "logo\t932\t0\t0\t40\t20\tfit=contain\tposition=0% 50%\n"
                           "logo\t933\t0\t0\t40\t20\n")
        for theme in THEMES:
            art = {l["order"]: l for l in scene["themes"][theme]["layers"] if l.get("order") in (930, 931, 932, 933)}
            self.assertEqual((art[930]["fit"], art[930]["position"]), ("cover", "50% 50%"))
            self.assertEqual(art[930]["clip"], {"bounds": [0, 0, 20, 20], "radii": [3.0] * 4})
            self.assertEqual((art[931]["fit"], art[931]["position"]), ("fill", "50% 50%"))
            self.assertEqual((art[932]["fit"], art[932]["position"]), ("contain", "0% 50%"))
            self.assertNotIn("fit", art[933])
            self.assertEqual(art[933]["position"], "50% 50%")

    def test_repeated_texts_count_from_their_first_number(self):
        scene = self.scene("text\t920\t10\t20\t8\t8\tTap {n}\t--text\t10\t600\trepeat=3:40:0:5\n"
                           "text\t921\t10\t40\t8\t8\t{n}\t--text\t10\t600\trepeat=2:0:10\n")
        for theme in THEMES:
            texts = scene["themes"][theme]["texts"]
            counted = [(t["text"], t["x"]) for t in texts if t["order"] == 920]
            self.assertEqual(counted, [("Tap 5", 10), ("Tap 6", 50), ("Tap 7", 90)])
            self.assertEqual([t["text"] for t in texts if t["order"] == 921], ["1", "2"])

    def test_repeated_vectors_move_their_transform_and_pairs_interleave(self):
        scene = self.scene("vector\t910\trect\tx=0;y=0;width=6;height=10\t--panel\t-\t0\t"
                           "transform=1,0,0,-1,100,50\trepeat=3:9:0\n"
                           "surface\t911\t10\t20\t5\t5\t--panel\t0\trepeat=2:0:-8\tpair=6:0:--surface\n")
        for theme in THEMES:
            layers = scene["themes"][theme]["layers"]
            bars = [l["transform"] for l in layers if l.get("order") == 910]
            self.assertEqual(bars, [[1, 0, 0, -1, 100, 50], [1, 0, 0, -1, 109, 50], [1, 0, 0, -1, 118, 50]])
            cells = [l for l in layers if l.get("order") == 911]
            self.assertEqual([c["bounds"][:2] for c in cells], [[10, 20], [16, 20], [10, 12], [16, 12]])
            self.assertEqual(cells[0]["background"], cells[2]["background"])
            self.assertNotEqual(cells[0]["background"], cells[1]["background"])


if __name__ == "__main__":
    unittest.main()
