#!/usr/bin/python3
"""Builds one of the suite's symbol fonts: a subset of an open Noto font that holds exactly the
given characters, renamed to the suite's family while keeping the source's notices.

Usage: build_symbol_font.py SOURCE_TTF FAMILY OUTPUT_TTF CODEPOINT ...   (codepoints in hex)
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    source, family, output = sys.argv[1:4]
    codepoints = [int(c, 16) for c in sys.argv[4:]]
    # The source's timestamp stays, so the same inputs give the same bytes and nothing rebuilds.
    font = TTFont(source, recalcTimestamp=False)
    missing = [hex(c) for c in codepoints if c not in font.getBestCmap()]
    if missing:
        raise SystemExit("build_symbol_font: %s lacks %s" % (source, ", ".join(missing)))
    options = subset.Options()
    options.layout_features = []
    options.notdef_outline = True
    options.name_IDs = [0, 7, 8, 9, 11, 13, 14]  # copyright, trademark, maker, licence
    options.name_languages = [0x409]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    postscript = family.replace(" ", "") + "-Regular"
    name = font["name"]
    for record_id, text in ((1, family), (2, "Regular"), (3, postscript), (4, family + " Regular"),
                            (6, postscript), (16, family), (17, "Regular")):
        name.setName(text, record_id, 3, 1, 0x409)
    font["OS/2"].usWeightClass = 400
    font.save(output)


if __name__ == "__main__":
    main()
