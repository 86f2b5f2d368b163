#pragma once

#include "design/tokens/Theme.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/tests/SyntheticFace.h"

#include <gtest/gtest.h>

namespace corvane::drawing::testing
{
/** Restores the module's theme after a test that switches it. */
class ThemeGuard
{
public:
    ThemeGuard()
        : saved (tokens::currentTheme())
    {
    }
    ~ThemeGuard() { tokens::setTheme (saved); }

private:
    tokens::Theme saved;
};

/** Colours match when every channel is within tolerance (software rendering differs slightly). */
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 12)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString (true) << " is not near " << expected.toDisplayString (true);
}

inline int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

inline void saveArtifact (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (CORVANE_DRAWING_ARTIFACTS);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** The kinds of the layers, sorted and joined by blanks; an "art" layer whose picture the lookup
    does not hold fails the current test. */
inline juce::String layerKinds (const juce::var& layers, const Scene::ResourceLookup& lookup,
                                const juce::String& what)
{
    juce::StringArray kinds;
    if (const auto* list = layers.getArray())
        for (const auto& layer : *list)
        {
            kinds.addIfNotAlreadyThere (layer["kind"].toString());
            int size = 0;
            if (layer["kind"] == "art")
            {
                EXPECT_NE (lookup (artResourceName (layer["file"]).toRawUTF8(), size), nullptr)
                    << what << " " << layer["file"].toString();
            }
        }
    kinds.sort (false);
    return kinds.joinIntoString (" ");
}

/** A value source answering from a fixed table, 0 for other ids. */
inline ValueSource valuesOf (std::map<juce::String, int> table)
{
    return [table] (const juce::String& id)
    {
        const auto found = table.find (id);
        return found == table.end() ? 0 : found->second;
    };
}
} // namespace corvane::drawing::testing
