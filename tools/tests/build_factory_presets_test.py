#!/usr/bin/env python3
"""The preset generator reads rows that end after any column and fills what they leave out."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(HERE), "build_factory_presets.py")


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


if __name__ == "__main__":
    unittest.main()
