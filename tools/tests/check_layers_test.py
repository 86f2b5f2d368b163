#!/usr/bin/env python3
"""Cases for tools/check-layers.py: which includes it refuses, and that it names file and line."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location("check_layers", Path(__file__).resolve().parent.parent / "check-layers.py")
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

# (including file, included header, refused)
CASES = [
    ("app/views/mixer/MixView.cpp", "app/shell/main/MainComponent.h", True),
    ("app/views/mixer/MixView.cpp", "app/project/document/ProjectDocument.h", False),
    ("app/views/mixer/MixView.cpp", "app/views/common/SnapDivision.h", False),
    ("app/library/settings/Settings.cpp", "app/project/media/StagedWavFile.h", True),
    ("app/project/media/StagedWavFile.cpp", "app/engine/render/Renderer.h", True),
    ("app/project/media/StagedWavFile.cpp", "app/project/wav/tests/WavFixtures.h", True),
    ("app/project/media/tests/StagedWavFileTest.cpp", "app/project/wav/tests/WavFixtures.h", False),
    ("app/engine/scan/tests/ScanTest.cpp", "effects/gain/tests/HostedGain.h", False),
    ("app/engine/scan/tests/ScanTest.cpp", "app/shell/main/MainComponent.h", True),
    ("app/views/benchmarks/PaintBenchmark.cpp", "app/shell/main/MainComponent.h", True),
    ("design/tokens/tests/ThemeTest.cpp", "testing/LogCapture.h", False),
    ("design/tokens/Theme.cpp", "testing/LogCapture.h", True),
    ("testing/GuiTestSupport.h", "design/tokens/Theme.h", False),
    ("plugin/editor/Editor.cpp", "app/library/settings/AppearanceSettings.h", True),
    ("app/engine/callback/Engine.cpp", "JuceHeader.h", False),
]


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as root:
            for source, header, refused in CASES:
                with self.subTest(source=source, header=header):
                    path = Path(root) / source
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(f'#pragma once\n\n#include <vector>\n#include "{header}"\n')
                    found = list(check_layers.violations(root, [source]))
                    self.assertEqual(bool(found), refused, found)
                    if refused:
                        self.assertEqual(found[0][:3], (source, 4, header))

    def test_area_is_the_longest_prefix(self):
        self.assertEqual(check_layers.area_of("app/project/wav/WavDecoding.h"), "app/project")
        self.assertEqual(check_layers.area_of("instruments/keys/Keys.cpp"), "instruments")
        self.assertEqual(check_layers.area_of("instrument/packs/PackIndex.h"), "instrument")
        self.assertIsNone(check_layers.area_of("app/unknown/File.h"))


if __name__ == "__main__":
    sys.exit(unittest.main())
