#pragma once

#include "platform/FontFallback.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace corvane::testing
{
/** Every character above U+007F that an embedded role typeface was asked to set and does not
    hold, so that it shows as the missing-glyph box: "U+2264 in Noto Sans, …", empty when there
    is none. A typeface keeps each character it was asked for, so this covers all text laid out
    so far in the process, cached layers and pictures included: paint what is to be checked
    first, in every theme. More lists typefaces made elsewhere with the coverage of the file each
    was made from. Message thread. */
juce::String
missingGlyphs (const std::vector<std::pair<juce::Typeface::Ptr, const platform::GlyphCoverage*>>& more = {});
} // namespace corvane::testing
