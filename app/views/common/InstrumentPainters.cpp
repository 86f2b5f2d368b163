/*
 * Chooses an instrument icon from words in a name and paints it, and paints the level slider. A
 * name goes first through the keyword groups to a category and then through the path table to SVG
 * path data, so the two tables are tied together by their category strings. The slider is separate
 * and takes its colours and thumb shape from the current theme.
 */
#include "app/views/common/InstrumentPainters.h"

#include "app/views/common/ViewColours.h"
#include "design/tokens/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
namespace
{
struct IconGroup
{
    std::initializer_list<const char*> keywords;
    const char* category;
};

// Order decides, as the first group with a match wins: "Bass Drum" gives "Drums" and "Lead Vocal"
// gives "Vocals". Keywords match anywhere inside the name and must be lower case, because the name
// is lowered before the search.
const IconGroup iconGroups[] = {
    { { "drum", "kit", "perc", "kick", "snare", "hat", "clap", "tom" }, "Drums" },
    { { "bass", "sub" }, "Bass" },
    { { "pad", "synth", "keys", "piano" }, "Synth Pad" },
    { { "vocal", "vox", "voice" }, "Vocals" },
    { { "guitar" }, "Guitar" },
    { { "atmos", "choir", "ambient" }, "Atmos" },
    { { "fx", "lead" }, "FX" },
};

// Each first string must equal a category above exactly; a category without an entry here draws
// nothing.
const std::pair<const char*, const char*> iconPaths[] = {
    { "Drums", "M3 5a7 3 0 1 0 14 0a7 3 0 1 0 -14 0ZM3 5v8c0 5 14 5 14 0V5M4 7l3 8 3-7 3 7 3-8" },
    { "Bass", "m4 17 10-12 3-2 1 2-3 3-2-1M7 10C-1 8 1 20 7 17c6 2 7-6 3-5" },
    { "Synth Pad",
      "M3 3h14a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-12a1 1 0 0 1 1 -1ZM6 3v14M10 "
      "3v14M14 3v14M4 3v8M8 3v8M12 3v8M16 3v8" },
    { "Vocals",
      "M10 2h0a3 3 0 0 1 3 3v4a3 3 0 0 1 -3 3h-0a3 3 0 0 1 -3 -3v-4a3 3 0 0 1 3 -3ZM4 8c0 9 12 9 12 "
      "0M10 15v4M6 19h8" },
    { "Guitar", "m8 11 8-8 2 2-8 8M8 8C0 6 0 17 5 18c5 2 10-5 6-8M4 13l3 3" },
    { "FX", "M2 10h3l2-5 2 11 2-13 2 12 2-5h3" },
    { "Atmos", "M5 4c-5 4-3 10 5 10s10-6 5-10ZM10 14v4M7 17h6" },
};
} // namespace

juce::String instrumentIconCategory (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    for (const auto& group : iconGroups)
        for (const auto* keyword : group.keywords)
            if (lower.contains (keyword))
                return group.category;
    return {};
}

bool drawInstrumentIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                         juce::Colour colour, float strokeWidth)
{
    const auto category = instrumentIconCategory (name);
    if (category.isEmpty())
        return false;
    for (const auto& [iconName, data] : iconPaths)
    {
        if (category != iconName)
            continue;
        auto path = juce::Drawable::parseSVGPath (data);
        // Scaling comes before the move, so the offset isn't scaled: in a 40 x 40 area at (100,
        // 50), the design point (10, 10) lands on (120, 70). The path is stroked after this, which
        // keeps strokeWidth in the units of the area.
        path.applyTransform (juce::AffineTransform::scale (area.getWidth() / 20.0f, area.getHeight() / 20.0f)
                                 .translated (area.getX(), area.getY()));
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
        return true;
    }
    return false;
}

void drawLevelSlider (juce::Graphics& g, juce::Rectangle<int> area, float value)
{
    const auto x = (float) area.getX();
    const auto w = (float) area.getWidth();
    // Centres the 4-pixel groove: a 20-pixel high area at y 0 gives gy 8, so the groove covers 8
    // to 12.
    const auto gy = (float) (area.getY() + (area.getHeight() - 4) / 2);
    const bool dark = corvane::tokens::currentTheme() == 1;

    g.setColour (tokenColour ("--volume-groove"));
    g.fillRoundedRectangle (x, gy, w, 4.0f, 2.0f);
    g.setColour (tokenColour ("--edge-dark"));
    g.drawRoundedRectangle (x + 0.5f, gy + 0.5f, std::max (0.0f, w - 1.0f), 3.0f, 2.0f, 1.0f);

    const auto fillEnd = dark ? tokenColour ("--blue") : tokenColour ("--dorvik-coral");
    // The gradient spans the whole groove rather than the filled part, so a given position keeps
    // its colour as value changes.
    g.setGradientFill (
        juce::ColourGradient (tokenColour ("--teal"), x + 1.0f, gy, fillEnd, x + w, gy, false));
    g.fillRoundedRectangle (x + 1.0f, gy + 1.0f, std::max (0.0f, (w - 2.0f) * value), 2.0f, 1.0f);

    const float m = dark ? 8.0f : 12.0f;
    // Keeps the whole thumb inside the groove: with x 0, w 100 and m 8, the centre runs from 4 to
    // 96. The inner max stops the upper limit from falling below the lower one when the slider is
    // narrower than its thumb.
    const auto centre = juce::jlimit (x + m / 2.0f, std::max (x + m / 2.0f, x + w - m / 2.0f), x + w * value);
    const juce::Rectangle<float> thumb (centre - m / 2.0f, gy + 2.0f - m / 2.0f, m, m);
    // The half-pixel inset keeps the 1-pixel outline within the thumb.
    const juce::Rectangle<float> outline (thumb.getX() + 0.5f, thumb.getY() + 0.5f, m - 1.0f, m - 1.0f);
    g.setColour (tokenColour ("--white"));
    if (dark)
    {
        g.fillRoundedRectangle (thumb, 1.5f);
        g.setColour (tokenColour ("--black"));
        g.drawRoundedRectangle (outline, 1.5f, 1.0f);
        g.setColour (tokenColour ("--faint"));
        const auto lineY = std::round (thumb.getCentreY());
        g.drawLine (thumb.getX() + 2.0f, lineY, thumb.getX() + m - 2.0f, lineY, 1.0f);
    }
    else
    {
        g.fillEllipse (thumb);
        g.setColour (tokenColour ("--edge-dark"));
        g.drawEllipse (outline, 1.0f);
    }
}
} // namespace mirelo
