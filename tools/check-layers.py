#!/usr/bin/env python3
"""Fails when a source file includes a header of an area above its own.

The areas stack from the bottom up as in the README's Layout table. Library code may include its
own area and the areas below it. Tests, benchmarks and fuzz harnesses may include the same, test
helpers among them, and every test may use the shared test helpers in testing/; library code
never includes a test helper. Quoted includes are written from the repository root; anything else
(JUCE, generated headers) is outside every area. Prints file:line for each upward include and
exits 1 when there is one.
Usage: check-layers.py [repository root]
"""
import re
import subprocess
import sys
from pathlib import Path

# Lowest first. An area is a folder prefix; the longest matching prefix names a file's area.
AREAS = [
    "platform",
    "design",
    "testing",
    "resources",
    "plugin",
    "dsp",
    "sampler",
    "instrument",
    "instruments",
    "effects",
    "app/library",
    "app/project",
    "app/engine",
    "app/interchange",
    "app/views",
    "app/shell",
]
RANK = {area: rank for rank, area in enumerate(AREAS)}

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".c", ".mm", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TEST_FOLDERS = {"tests", "benchmarks", "fuzz"}


def area_of(path):
    best = None
    for area in AREAS:
        if path == area or path.startswith(area + "/"):
            if best is None or len(area) > len(best):
                best = area
    return best


def is_test(path):
    return area_of(path) == "testing" or any(part in TEST_FOLDERS for part in Path(path).parts)


def violations(root, files):
    for name in files:
        area = area_of(name)
        if area is None or not name.endswith(SOURCE_SUFFIXES):
            continue
        try:
            lines = (Path(root) / name).read_text(encoding="utf-8", errors="replace").splitlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            target_area = area_of(target)
            if target_area is None:
                continue  # JUCE, generated headers and the like sit outside every area
            if is_test(target) and not is_test(name):
                yield name, number, target, f"{area} (library code) includes a test helper"
            elif target_area == "testing":
                continue  # the shared test main and helpers serve the tests of every area
            elif RANK[target_area] > RANK[area]:
                yield name, number, target, f"{area} includes {target_area}, which sits above it"


def tracked_files(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True)
    return [name for name in out.stdout.decode().split("\0") if name]


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    found = list(violations(root, tracked_files(root)))
    for name, number, target, why in found:
        print(f'{name}:{number}: #include "{target}": {why}')
    if found:
        print(f"check-layers: {len(found)} upward include(s); areas from the bottom: {', '.join(AREAS)}")
        return 1
    print("check-layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
