/*
 * Checks the factory presets of the stereo shaper by loading them into a processor and reading the
 * parameters back in plain units. It also separates two ways of changing preset: a load, which
 * leaves the switches as they are, and the reset to the first preset, which returns them to their
 * defaults.
 */
#include "effects/stereo-shaper/editor/ShaperPresets.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

namespace corvane::shaper
{
namespace
{
using testing::plainValue;
using testing::setPlain;

TEST (ShaperPresets, FactoryPresetsAndTheResetToTheFirst)
{
    // Declared first and so destroyed last: JUCE's message system outlives the processor and the
    // library.
    const juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    auto made = makeShaperPresets (processor);
    auto& library = *made.library;
    ASSERT_EQ (library.selectedName(), "Vocals - Wide Presence");

    // Each factory preset, then the first again over switches a user left on.
    const struct
    {
        const char* name;
        float width, mode, focus, output, lowEnd;
    } expected[] = { { "Vocals - Wide Presence", 120, 0, 120, 0, 0 },
                     { "Mix Bus - Gentle Widen", 110, 0, 150, 0, 1 },
                     { "Mid/Side - Centre", 80, 1, 120, 0, 1 },
                     { "Sides Only - Air", 160, 2, 200, -2, 1 },
                     { "Mono Compatible", 90, 0, 180, 0, 1 } };
    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        // Moved off 0 before each load, so the check for 0 below proves that the preset itself
        // sets balance.
        setPlain (processor, "balance", 5.0f);
        ASSERT_TRUE (library.load (i));
        EXPECT_EQ (library.selectedName(), e.name);
        EXPECT_FLOAT_EQ (plainValue (processor, "width"), e.width);
        EXPECT_EQ (plainValue (processor, "mode"), e.mode);
        EXPECT_FLOAT_EQ (plainValue (processor, "focus"), e.focus);
        EXPECT_FLOAT_EQ (plainValue (processor, "output"), e.output);
        EXPECT_EQ (plainValue (processor, "lowEnd"), e.lowEnd);
        EXPECT_EQ (plainValue (processor, "balance"), 0.0f);
    }
    // Presets leave the switches alone; the reset to the first one puts them back.
    setPlain (processor, "active", 0.0f);
    setPlain (processor, "monoCheck", 1.0f);
    setPlain (processor, "stereoise", 1.0f);
    ASSERT_TRUE (library.load (2));
    EXPECT_EQ (plainValue (processor, "stereoise"), 1.0f);
    // Choice 1 goes from index 2 to index 3. Choice 2 below returns to index 0 and resets the
    // switches as well.
    applyPresetChoice (processor, library, 1);
    EXPECT_EQ (library.selectedName(), "Sides Only - Air");
    applyPresetChoice (processor, library, 2);
    EXPECT_EQ (library.selectedName(), "Vocals - Wide Presence");
    EXPECT_FLOAT_EQ (plainValue (processor, "width"), 120.0f);
    EXPECT_EQ (plainValue (processor, "active"), 1.0f);
    EXPECT_EQ (plainValue (processor, "monoCheck"), 0.0f);
    EXPECT_EQ (plainValue (processor, "stereoise"), 0.0f);
}
} // namespace
} // namespace corvane::shaper
