#!/usr/bin/env python3
"""The face generator rewrites nothing when its table is unchanged, and only what a change touches."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tools", "build_face_scene.py")
TABLE = os.path.join(ROOT, "plugin", "drawing", "tests", "data", "facetest.tsv")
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

    def test_a_missing_role_is_refused_with_its_name(self):
        with open(self.table, "a", encoding="utf-8") as f:
            f.write("surface\t9\t0\t0\t10\t10\t--nowhere\t0\n")
        result = subprocess.run([sys.executable, SCRIPT, self.table, BRAND, self.output],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("--nowhere", result.stderr)
        self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    unittest.main()
