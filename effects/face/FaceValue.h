#pragma once

#include "design/tokens/TokenTable.h"
#include "platform/FontFallback.h"
#include "plugin/drawing/Scene.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::drawing
{
/** Where a module's face description lives: its resource lookup and the names of its
    descriptions, read in order (a theme's keys from an earlier one win). Set once by the module
    before its first paint; a later call replaces the source. Message thread. */
void setFaceSource (Scene::ResourceLookup lookup, std::vector<juce::String> descriptionNames);

/** The module's resource by name, or null with size 0 when none is set or it is unknown. */
const char* faceResource (const char* name, int& size);

/** The current theme's section of the face description, parsed on first use; void when the
    description is missing or malformed. */
juce::var faceValue();

/** The current theme's section of one description of the face source, read alone, parsed on
    first use: for a description whose keys the merged faceValue gives to an earlier one. */
juce::var descriptionValue (const juce::String& name);

/** The text style's font: the interface font below weight 700 (medium from 500), the bold
    application font from 700, the embedded display or serif face by family ("Serif" wins), at
    "size" with letter spacing as kerning. */
juce::Font fontFromSpec (const juce::var& style);

/** The text style's font by the effect faces' rule: as fontFromSpec without the display family,
    made once per style. Message thread. */
juce::Font fontFromSpecCached (const juce::var& style);

/** The glyph coverage of a face font: the embedded display and serif faces and the role fonts;
    null for any other typeface. */
const platform::GlyphCoverage* faceCoverage (const juce::Font& font);

/** A graph entry's "transform" [a, b, c, d, e, f] in SVG order. */
juce::AffineTransform graphTransformOf (const juce::var& graph);

/** "graph"."transform" [a, b, c, d, e, f] in SVG order. */
juce::AffineTransform graphTransform();
} // namespace corvane::drawing
