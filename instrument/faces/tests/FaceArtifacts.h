#pragma once

#include "testing/GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::faces::testing
{
/** Keeps a painted image under the build's artifacts for a look at it. */
inline void saveArtifact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVANE_INSTRUMENT_ARTIFACTS);
    folder.createDirectory();
    corvane::testing::writePng (image, folder.getChildFile (name + ".png"));
}
} // namespace corvane::faces::testing
