#!/usr/bin/env python3
"""The preset generator reads band cells into their six ids and refuses a cell it cannot read; it
reads rows that end after any column and fills what they leave out; a sparse list stores some ids
only where a row gives them, and retired presets may start from their current namesakes; an extra
keeps its texts, stores a key marked with "#" as a number and one marked with "[]" as an array of
numbers."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(HERE), "build_factory_presets.py")

HEADER = ("defaults\t\t\tlevel=0 b1_on=1 b1_type=0 b1_freq=1000 b1_gain=0 b1_q=1 b1_ch=0 "
          "b2_on=1 b2_type=0 b2_freq=1000 b2_gain=0 b2_q=1 b2_ch=0\n"
          "bandCells\tb{n}_\tB=0 HP=4 N=5\tM=1 S=2\ton type freq gain q ch\n")


def generate(rows):
    folder = tempfile.mkdtemp()
    table = os.path.join(folder, "table.tsv")
    with open(table, "w", encoding="utf-8") as f:
        f.write(HEADER + rows)
    main, extra = os.path.join(folder, "main.json"), os.path.join(folder, "extra.json")
    result = subprocess.run([sys.executable, SCRIPT, table, main, "ns", extra], capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr + result.stdout
    with open(main, encoding="utf-8") as f:
        return json.load(f)["presets"], ""


class BandCells(unittest.TestCase):
    def test_cells_give_on_type_frequency_gain_q_and_channel(self):
        presets, _ = generate("main\tOne\tClean\tlevel=-2 | off HP 100 +0.5/0.7 (S) | N 60 0/8\n")
        self.assertEqual(presets[0]["values"], {
            "level": -2, "b1_on": 0, "b1_type": 4, "b1_freq": 100, "b1_gain": 0.5, "b1_q": 0.7, "b1_ch": 2,
            "b2_on": 1, "b2_type": 5, "b2_freq": 60, "b2_gain": 0, "b2_q": 8, "b2_ch": 0})

    def test_a_cell_it_cannot_read_stops_the_build(self):
        for cell in ("X 100 0/1", "B 100 0", "B 100 0/1 (Q)"):
            presets, error = generate("main\tOne\tClean\tlevel=0 | %s\n" % cell)
            self.assertIsNone(presets, cell)
            self.assertIn("bad band cell", error)


class ShortRows(unittest.TestCase):
    def test_a_retired_row_without_values_takes_the_defaults(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "presets.tsv")
            with open(table, "w", encoding="utf-8") as f:
                f.write("defaults\t\t\trate=0.35 output=0\n"
                        "main\tInit\tFactory\toutput=2.2\n"
                        "retired\tInit\tFactory\n")
            outputs = [os.path.join(folder, name) for name in ("main.json", "extra.json", "retired.json")]
            subprocess.run([sys.executable, SCRIPT, table, outputs[0], "-", outputs[1], outputs[2]], check=True)
            with open(outputs[2], encoding="utf-8") as f:
                retired = json.load(f)["retired"]
            self.assertEqual(retired, [{"name": "Init", "category": "Factory",
                                        "values": {"rate": 0.35, "output": 0}, "replacedBy": ""}])
            with open(outputs[0], encoding="utf-8") as f:
                self.assertEqual(json.load(f)["presets"][0]["values"]["output"], 2.2)


class SparseAndRetiredFrom(unittest.TestCase):
    def run_table(self, text):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "presets.tsv")
            with open(table, "w", encoding="utf-8") as f:
                f.write(text)
            outputs = [os.path.join(folder, name) for name in ("main.json", "extra.json", "retired.json")]
            result = subprocess.run([sys.executable, SCRIPT, table, outputs[0], "-", outputs[1], outputs[2]],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                return None, result.stderr
            lists = []
            for path, key in zip(outputs, ("presets", "presets", "retired")):
                with open(path, encoding="utf-8") as f:
                    lists.append(json.load(f)[key])
            return lists, ""

    def test_sparse_ids_are_stored_only_where_given_and_retired_presets_start_from_their_namesake(self):
        lists, _ = self.run_table("defaults\t\t\tlevel=0 echo=0 time=300 power=1\n"
                                  "sparse\tmain\t\ttime power\n"
                                  "sparse\tretired\t\ttime power\n"
                                  "retiredFrom\tmain\t\t\n"
                                  "main\tDry\tA\tlevel=2\n"
                                  "main\tWet\tA\tlevel=1 echo=1 time=250\n"
                                  "extra\tFull\tB\tlevel=3\n"
                                  "retired\tWet\tA\tlevel=4\n")
        main, extra, retired = lists
        self.assertEqual(main[0]["values"], {"level": 2, "echo": 0})
        self.assertEqual(main[1]["values"], {"level": 1, "echo": 1, "time": 250})
        self.assertEqual(extra[0]["values"], {"level": 3, "echo": 0, "time": 300, "power": 1})
        self.assertEqual(retired, [{"name": "Wet", "category": "A", "values": {"level": 4, "echo": 1, "time": 250},
                                    "replacedBy": ""}])

    def test_a_retired_preset_without_a_namesake_stops_the_build(self):
        lists, error = self.run_table("defaults\t\t\tlevel=0\nretiredFrom\tmain\t\t\n"
                                      "main\tOne\tA\tlevel=1\nretired\tTwo\tA\tlevel=2\n")
        self.assertIsNone(lists)
        self.assertIn("no main preset named Two", error)


class Extras(unittest.TestCase):
    def test_texts_stay_texts_a_hash_mark_holds_a_number_and_brackets_an_array(self):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "presets.tsv")
            with open(table, "w", encoding="utf-8") as f:
                f.write("defaults\t\t\toutput=0\n"
                        "extra\tSplit\tKeys\toutput=1\t\t\tA=grand B= split#=55 steps#=-1 "
                        "levels[]=-0.6,0,-60,4.9 none[]=\n")
            outputs = [os.path.join(folder, name) for name in ("main.json", "extra.json")]
            subprocess.run([sys.executable, SCRIPT, table, outputs[0], "-", outputs[1]], check=True)
            with open(outputs[1], encoding="utf-8") as f:
                extra = json.load(f)["presets"][0]["extra"]
            self.assertEqual(extra, {"A": "grand", "B": "", "split": 55, "steps": -1,
                                     "levels": [-0.6, 0, -60, 4.9], "none": []})
            self.assertEqual(list(extra), ["A", "B", "split", "steps", "levels", "none"])


if __name__ == "__main__":
    unittest.main()
