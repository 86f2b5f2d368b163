/*
 * Paints the parts of the face that follow live values: the interval plot, the chord strip and the
 * sliders. The functions keep no state; the caller passes the theme's display table and the
 * current values on each call, and colours, boxes and font sizes are looked up in that table as
 * they are needed. A missing colour comes out transparent and a missing box empty, so a gap in the
 * table does not stop the painting. The interval plot draws from its own origin and needs the
 * caller to translate first, while the strip and sliders take their boxes from the table as they
 * are.
 */
#include "effects/harmony/editor/DisplayPainters.h"

#include "design/tokens/FontRoles.h"
#include "effects/harmony/HarmonyScales.h"
#include "effects/harmony/editor/DisplayTexts.h"
#include "effects/harmony/editor/PlotEditor.h"

#include <cmath>

namespace corvane::harmony
{
namespace
{
// Shared by the well, the vertical grid lines and the keyboard; the "now" line runs on below it to
// 497.
constexpr float wellHeight = 482.0f;

float styleSize (const juce::var& theme, const char* style)
{
    return (float) (double) theme[style]["size"];
}

// A var that is no array has size 0, so an absent entry takes the transparent branch too.
juce::Colour colourOf (const juce::var& rgba)
{
    if (rgba.size() < 4)
        return juce::Colours::transparentBlack;
    // Clamped before the narrowing cast, which would otherwise wrap: 256 would become 0.
    auto channel = [&] (int i) { return (juce::uint8) juce::jlimit (0, 255, (int) rgba[i]); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

juce::Colour styleFill (const juce::var& theme, const char* style)
{
    return colourOf (theme[style]["fill"]);
}

// Interval 0 is drawn as pitch class 0. The black keys come last because they cover the inner part
// of the edges between white keys.
void paintKeyboard (juce::Graphics& g, const juce::var& theme)
{
    g.setColour (displayColour (theme, "keyWhite"));
    g.fillRoundedRectangle (0.0f, 0.0f, 34.0f, wellHeight, 3.0f);
    g.setColour (displayColour (theme, "keyEdge"));
    // The boundaries are in semitones above pitch class 0. Most fall in the middle of a black key;
    // 4.5 and 11.5 lie between two white keys that have no black key between them.
    for (int octave = -2; octave <= 1; ++octave)
        for (float boundary : { 1.0f, 3.0f, 4.5f, 6.0f, 8.0f, 10.0f, 11.5f })
        {
            const float y = plot::intervalY (12.0f * (float) octave + boundary);
            // Leaves out edges that would fall on or beyond the rounded ends of the strip.
            if (y > 2.0f && y < 480.0f)
                g.fillRect (0.0f, y - 0.5f, 34.0f, 1.0f);
        }
    g.setColour (displayColour (theme, "keyBlack"));
    for (int k = -15; k <= 14; ++k)
    {
        // The remainder of a negative number is negative in C++, so 12 is added before the second
        // one: k = -2 gives -2, then 10, a black key.
        const int pitchClass = ((k % 12) + 12) % 12;
        if (pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10)
            g.fillRoundedRectangle (0.0f, plot::intervalY ((float) k) - 6.0f, 21.0f, 12.0f, 2.0f);
    }
}
} // namespace

juce::Colour displayColour (const juce::var& theme, const char* key)
{
    return colourOf (theme[key]);
}

// Paints back to front: well, grid, interval lines, keyboard, "now" line, then the voices in index
// order, so a later voice covers an earlier one where they meet.
void paintIntervalPlot (juce::Graphics& g, const juce::var& theme, const PlotState& state)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (0, 0, 606, 497);
    g.setColour (displayColour (theme, "well"));
    g.fillRect (99.0f, 0.0f, 505.0f, wellHeight);

    const auto edge = displayColour (theme, "edge");
    g.setColour (edge.withMultipliedAlpha (0.6f));
    for (float x : { 99.0f, 158.0f, 247.0f, 335.0f, 423.0f, 513.0f })
        g.fillRect (x - 0.5f, 0.0f, 1.0f, wellHeight);

    const auto axisFont = tokens::font ("app-ui-font", styleSize (theme, "axis"));
    for (int s : { 12, 7, 0, -7, -12 })
    {
        const float y = plot::intervalY ((float) s);
        // The line for interval 0 is stronger and starts 14 units further left than the others,
        // reaching into the label column between the keyboard and the well.
        const float x0 = s == 0 ? 85.0f : 99.0f;
        g.setColour (edge.withMultipliedAlpha (s == 0 ? 0.9f : 0.5f));
        g.fillRect (x0, y - 0.5f, 604.0f - x0, 1.0f);
        g.setColour (styleFill (theme, "axis"));
        g.setFont (axisFont);
        g.drawText (intervalText ((float) s), juce::Rectangle<float> (36.0f, y - 12.0f, 60.0f, 24.0f),
                    juce::Justification::centred, false);
    }

    paintKeyboard (g, theme);
    g.setColour (displayColour (theme, "now"));
    // Centred on x = 248, which is also the default handleX in PlotState.
    g.fillRect (247.25f, 0.0f, 1.5f, 497.0f);

    const auto barFont = tokens::font ("app-ui-font", styleSize (theme, "barText"));
    const auto barInk = styleFill (theme, "barText");
    const auto ring = displayColour (theme, "ring");
    static constexpr const char* voiceKeys[] = { "v1", "v2", "v3" };
    for (int i = 0; i < 3; ++i)
    {
        const auto colour = displayColour (theme, voiceKeys[i]);
        // Voices beyond the sounding count are still drawn, with each of their alphas scaled by
        // 0.3.
        const float a = i < state.voices ? 1.0f : 0.3f;
        const float l = state.intervals[(size_t) i];
        const float m = plot::intervalY (l);
        const float v = state.handleX[(size_t) i];

        // Both gradient points share the same y, so the bar fades purely from left to right over
        // its 400 units. With v = 248 it runs from 169 to 569.
        g.setGradientFill (juce::ColourGradient (colour.withMultipliedAlpha (0.95f * a), v - 79.0f, m,
                                                 colour.withMultipliedAlpha (0.04f * a), v + 321.0f, m,
                                                 false));
        g.fillRoundedRectangle (v - 79.0f, m - 14.0f, 400.0f, 28.0f, 14.0f);

        g.setColour (barInk.withMultipliedAlpha (a));
        g.setFont (barFont);
        // The label's box reaches 3 units past the handle's centre, so it has to be drawn before
        // the handle, which covers the overlap.
        g.drawText (intervalText (l), juce::Rectangle<float> (v - 57.0f, m - 12.0f, 60.0f, 24.0f),
                    juce::Justification::centredLeft, false);

        g.setColour (colour.withMultipliedAlpha (a));
        g.fillEllipse (v - 14.0f, m - 14.0f, 28.0f, 28.0f);
        g.setColour (ring.withMultipliedAlpha (a));
        // The stroke is centred on radius 12.25 and 3.5 wide, so it spans 10.5 to 14 and ends
        // flush with the disc.
        g.drawEllipse (v - 12.25f, m - 12.25f, 24.5f, 24.5f, 3.5f);
    }
}

// Anything shorter than four elements, or no array at all, gives an empty rectangle at the origin;
// further elements are ignored.
juce::Rectangle<float> displayBox (const juce::var& box)
{
    if (box.size() < 4)
        return {};
    return { (float) (double) box[0], (float) (double) box[1], (float) (double) box[2],
             (float) (double) box[3] };
}

void paintChordStrip (juce::Graphics& g, const juce::var& theme, int key, int scale, int chord)
{
    const auto& table = theme["chords"];
    g.setColour (colourOf (table["background"]));
    g.fillRoundedRectangle (displayBox (table["box"]), (float) (double) table["radius"]);

    // A chord outside the range marks the nearest end cell: 9 marks the seventh.
    const int selected = juce::jlimit (0, 6, chord);
    const auto romanFont = tokens::font ("app-ui-font", styleSize (table, "roman"));
    const auto nameFont = tokens::font ("app-ui-font", styleSize (table, "name"));
    const auto& cells = table["cells"];
    for (int i = 0; i < juce::jmin (7, cells.size()); ++i)
    {
        const auto cell = displayBox (cells[i]);
        const auto label = chordLabel (key, scale, i);
        const bool chosen = i == selected;
        if (chosen)
        {
            g.setColour (displayColour (theme, "selectedBg"));
            g.fillRoundedRectangle (cell, 8.0f);
            g.setColour (displayColour (theme, "arc"));
            g.fillRect (cell.getX() + 4.0f, cell.getBottom() - 3.0f, cell.getWidth() - 8.0f, 3.0f);
        }
        const float h = cell.getHeight();
        g.setColour (displayColour (theme, chosen ? "selectedInk" : "text"));
        g.setFont (romanFont);
        // The numeral can hold a degree sign, which is not ASCII, so the bytes must be read as
        // UTF-8.
        g.drawText (juce::String::fromUTF8 (label.numeral.c_str()),
                    juce::Rectangle<float> (cell.getX(), cell.getY() + 4.0f, cell.getWidth(), h / 2.0f),
                    juce::Justification::centred, false);
        g.setColour (displayColour (theme, chosen ? "selectedInk" : "muted"));
        g.setFont (nameFont);
        g.drawText (juce::String::fromUTF8 (label.name.c_str()),
                    juce::Rectangle<float> (cell.getX(), cell.getY() + h / 2.0f - 2.0f, cell.getWidth(),
                                            h / 2.0f + 2.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (displayColour (theme, "text"));
    const auto& arrows = table["arrows"];
    for (int j = 0; j < juce::jmin (2, arrows.size()); ++j)
    {
        // The sign d mirrors the shape: for the first arrow the tip lies 3.3 left of the centre,
        // for the second 3.3 right of it.
        const auto centre = displayBox (arrows[j]).getCentre();
        const float d = j == 0 ? 1.0f : -1.0f;
        juce::Path arrow;
        arrow.startNewSubPath (centre.x + 3.0f * d, centre.y - 7.7f);
        arrow.lineTo (centre.x - 3.3f * d, centre.y);
        arrow.lineTo (centre.x + 3.0f * d, centre.y + 7.7f);
        g.strokePath (
            arrow, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// The thumb position comes from n alone; the value text is drawn as given, so the caller must keep
// the two in step.
void paintSlider (juce::Graphics& g, const juce::var& entry, float n, const juce::String& valueText,
                  juce::Colour filled, bool faint)
{
    // The layer fades the finished slider as one picture. Fading each shape by itself would let
    // the groove show through the thumb.
    if (faint)
        g.beginTransparencyLayer (0.4f);

    if (const auto& name = entry["name"]; name.isObject())
    {
        const auto box = displayBox (name["box"]);
        g.setColour (styleFill (entry, "nameStyle"));
        g.setFont (tokens::font ("app-ui-font", styleSize (entry, "nameStyle")));
        g.drawText (name["text"].toString(),
                    juce::Rectangle<float> (box.getX(), box.getY(), 200.0f, box.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    const auto groove = displayBox (entry["groove"]);
    const float r = juce::jmin ((float) (double) entry["grooveRadius"], groove.getHeight() / 2.0f);
    g.setColour (colourOf (entry["grooveFill"]));
    g.fillRoundedRectangle (groove, r);
    g.setColour (colourOf (entry["grooveBorder"]));
    g.drawRoundedRectangle (groove.reduced (0.5f), r, 1.0f);

    const auto slider = displayBox (entry["slider"]);
    const auto& thumb = entry["thumb"];
    const float thumbY = (float) (double) thumb["y"], thumbW = (float) (double) thumb["w"],
                thumbH = (float) (double) thumb["h"];
    const float at = juce::jlimit (0.0f, 1.0f, n);
    // The thumb's left edge travels the slider's width less the thumb's. With a slider at 100, 120
    // wide, and a thumb of 20, n = 0.5 gives x = 150, so the thumb is centred on 160.
    const float x = slider.getX() + (slider.getWidth() - thumbW) * at;
    // The fill ends beneath the thumb's centre, hidden by the thumb drawn next, and is inset by 1
    // above and below to leave the groove's border visible.
    if (at > 0.0f)
    {
        g.setColour (filled);
        g.fillRoundedRectangle (groove.getX(), groove.getY() + 1.0f, x + thumbW / 2.0f - groove.getX(),
                                juce::jmax (0.0f, groove.getHeight() - 2.0f), r);
    }
    g.setColour (colourOf (entry["thumbColour"]));
    g.fillEllipse (x, thumbY, thumbW, thumbH);
    g.setColour (colourOf (entry["thumbBorder"]).withMultipliedAlpha (0.9f));
    g.drawEllipse (juce::Rectangle<float> (x, thumbY, thumbW, thumbH).reduced (0.5f), 1.0f);

    const auto value = displayBox (entry["value"]);
    g.setColour (styleFill (entry, "valueStyle"));
    g.setFont (tokens::font ("app-ui-font", styleSize (entry, "valueStyle")));
    g.drawText (valueText,
                juce::Rectangle<float> (value.getRight() - 80.0f, value.getY(), 80.0f, value.getHeight()),
                juce::Justification::centredRight, false);

    if (faint)
        g.endTransparencyLayer();
}
} // namespace corvane::harmony
