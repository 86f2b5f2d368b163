/*
 * Draws the face's background picture and supplies the static painters for tiles, knobs, icons and
 * labels. Face::paint works from back to front at fixed design coordinates: background, region
 * bodies, title, tabs, layer pictures, lower strip, keyboard bed, and last the open overlay
 * panels. JUCE paints child components after their parent, so the face's controls land on top of
 * all this. Painting only reads state (the current page, the pictures, rounded parameter values
 * and the panel flags), so a change to any of these shows only after a repaint.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

// The clamp keeps the result a valid index for the three-entry colour table in paint, whatever
// number the tokens report.
int themeIndex()
{
    return std::clamp (tokens::currentTheme(), 0, 2);
}

void textIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
             juce::Justification justification)
{
    g.setFont (kit::pluginUiFont (height, false));
    g.setColour (t ("--text"));
    g.drawText (text, area, justification, false);
}

// The right leg starts 2 units before x2, so the bracket never passes its end: for 217 to 685 the
// bar is 468 wide and the legs stand at 217 and 683.
void zoneBracket (juce::Graphics& g, float x1, float x2, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (x1, 868.0f, x2 - x1, 2.0f);
    g.fillRect (x1, 868.0f, 2.0f, 12.0f);
    g.fillRect (x2 - 2.0f, 868.0f, 2.0f, 12.0f);
}

// Only the horizontal extent is stored; paint gives all tabs the same top, 59, and height, 35.
struct Tab
{
    const char* name;
    float x, width;
};
// The order is the page number, because paint compares the index with pageStack.current: "FX" at
// index 4 lights up for page 4. Neighbours are 6 units apart, so a changed width means moving each
// tab after it.
constexpr Tab tabs[] { { "Library", 916, 76 }, { "Engine", 998, 76 }, { "Layers", 1080, 72 },
                       { "Arp", 1158, 49 },    { "FX", 1213, 39 },    { "Settings", 1258, 85 } };
} // namespace

// Two names are swapped for others before the lookup, so a caller asking for "--edge-control" gets
// the colour of "--edge". The local helper t comes through here too, which gives its callers the
// same swaps.
juce::Colour Face::colourFor (std::string_view name)
{
    if (name == "--edge-control")
        name = "--edge";
    else if (name == "--knob-dark-low")
        name = "--black";
    return tokens::colour (name, kit::themeIsDorvik() ? 1 : 0);
}

juce::Colour Face::layerColour (int layer)
{
    if (layer == 0)
        return t ("--plugin-band-low");
    if (layer == 1)
        return themeIndex() == 0 ? juce::Colour (0xff56447c) : t ("--violet");
    return t ("--value-arc-gold");
}

void Face::paintTile (juce::Graphics& g, juce::Rectangle<float> r, bool selected, juce::Colour accent,
                      float radius)
{
    g.setColour (selected ? accent.withAlpha (0.3f) : t ("--surface"));
    g.fillRoundedRectangle (r, radius);
    g.setColour (selected ? accent.withAlpha (0.9f) : t ("--edge"));
    // A 1-unit stroke is centred on its path, so the half-unit inset keeps it inside r: a 177 by
    // 33 tile gets an outline of 176 by 32. The lower limit of 0 stops a tile narrower than 1 unit
    // from yielding a negative size.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                            std::max (r.getHeight() - 1.0f, 0.0f), radius, 1.0f);
}

void Face::drawChevron (juce::Graphics& g, juce::Point<float> centre, float size, int direction)
{
    perk::drawChevron (g, centre, size, direction, t ("--text").getARGB(), 1.8f);
}

// size is the diameter of the cap, not of the whole knob. The arc's radius is 0.623 of it against
// the cap's 0.5, so for size 40 the arc runs 24.9 units from the centre, and callers must leave
// room around the cap. v is the value as a share of the sweep, 0 to 1.
void Face::drawKnob (juce::Graphics& g, juce::LookAndFeel& look, juce::Slider& slider,
                     juce::Point<float> centre, float size, float v, juce::Colour colour)
{
    const auto layer = kit::themeIsDorvik() ? 1 : 0;
    const auto start = tokens::metric ("--knob-start-angle", {}, layer) * 3.1415927f / 180.0f;
    const auto sweep = tokens::metric ("--knob-sweep-angle", {}, layer) * 3.1415927f / 180.0f;
    const auto r = 0.623f * size;
    perk::strokeArc (g, centre, r, start, start + sweep, 0.15f * size, t ("--black"));
    // Painted over the full black track. The minimum of 0.001 keeps a sliver of arc at value 0,
    // and the maximum stops the arc at the end of the track.
    perk::strokeArc (g, centre, r, start, start + std::clamp (v, 0.001f, 1.0f) * sweep, 0.15f * size, colour);
    const auto left = centre.x - size / 2.0f, top = centre.y - size / 2.0f;
    // Theme 2 paints its own cap and pointer and must return before the look draws its knob over
    // them.
    if (themeIndex() == 2)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff25373a), left + 0.3f * size,
                                                 top + 0.25f * size, juce::Colour (0xff0c1315), left + size,
                                                 top + size, true));
        g.fillEllipse (left, top, size, size);
        g.setColour (juce::Colour (0xff3c5254));
        const auto inner = std::max (size - 1.6f, 0.0f);
        g.drawEllipse (left + 0.8f, top + 0.8f, inner, inner, 1.4f);
        // The angle runs clockwise from straight up, hence plus sine for x and minus cosine for y.
        // At angle 0 and size 40 the pointer is a vertical line from 5.6 to 15.2 units above the
        // centre.
        const auto theta = start + v * sweep;
        g.setColour (juce::Colour (0xffe6dcb6));
        g.drawLine (centre.x + 0.14f * size * std::sin (theta), centre.y - 0.14f * size * std::cos (theta),
                    centre.x + 0.38f * size * std::sin (theta), centre.y - 0.38f * size * std::cos (theta),
                    0.045f * size);
        return;
    }
    const auto side = juce::roundToInt (size);
    look.drawRotarySlider (g, juce::roundToInt (left), juce::roundToInt (top), side, side, v, 0.0f,
                           juce::MathConstants<float>::twoPi, slider);
}

juce::Path Face::iconOutline (const juce::String& name, float strokeWidth)
{
    static const std::map<juce::String, const char*> shapes {
        { "piano", "M3 5h20v13H3Z M6 11v7M10 11v7M14 11v7M18 11v7M22 11v7M7 5v8M12 5v8M17 5v8" },
        { "wave", "M1 14c5-18 9 18 14 0s9 18 14 0" },
        { "strings", "M17 2 8 23M10 16c-8-8-12 6-5 8s16-8 5-8 M16 3l7 3" },
        { "bars", "M4 7v13M9 3v21M14 8v12M19 5v17M24 9v11" },
        { "star", "M14 0v28M0 14h28M4 4l20 20M4 24 24 4" },
        { "choir", "M2 24c0-8 3-10 5-10M26 24c0-8-3-10-5-10M8 24c0-9 2-11 6-11s6 2 6 11" },
        { "drum", "M3 9c0 5 22 5 22 0s-22-5-22 0 M3 9v12c0 5 22 5 22 0V9 M9 14v9M14 15v9M19 14v9" },
    };
    const auto found = shapes.find (name);
    auto outline =
        juce::Drawable::parseSVGPath (found != shapes.end() ? found->second : "M3 14h22M5 8h18M5 20h18");
    // The choir path holds only the shoulders, and the three heads are added as circles. This has
    // to happen before the stroking below, or they would come out as solid discs. An unknown name
    // gets a globe: the three fallback lines plus a circle and a narrow ellipse.
    if (name == "choir")
        for (const auto& c : { juce::Rectangle<float> (2, 6, 7, 7), { 10.5f, 3, 7, 7 }, { 19, 6, 7, 7 } })
            outline.addEllipse (c);
    else if (found == shapes.end())
    {
        outline.addEllipse (3, 3, 22, 22);
        outline.addEllipse (9, 3, 10, 22);
    }
    juce::Path filled;
    juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (filled, outline);
    return filled;
}

void Face::drawIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> r,
                     juce::Colour colour, float strokeWidth)
{
    // The width is converted to the 28-unit box so that the scaling below brings it back to
    // strokeWidth: 2 units in a 56-wide area become 1 in the box, then 2 again. The minimum of 1
    // avoids dividing by a zero width.
    auto filled = iconOutline (name, strokeWidth * 28.0f / std::max (r.getWidth(), 1.0f));
    filled.applyTransform (juce::AffineTransform::scale (r.getWidth() / 28.0f, r.getHeight() / 28.0f)
                               .translated (r.getX(), r.getY()));
    g.setColour (colour);
    g.fillPath (filled);
}

void Face::drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                      juce::Justification justification, bool medium, juce::Colour colour)
{
    perk::drawLabel (g, text, area, height, justification, medium,
                     colour.isTransparent() ? t ("--text").getARGB() : colour.getARGB());
}

void Face::paint (juce::Graphics& g)
{
    const auto theme = themeIndex();
    g.fillAll (t ("--bg"));
    g.setColour (t ("--raised"));
    g.fillRect (visibleArea());

    for (const auto& panel :
         { juce::Rectangle<float> (298, 122, 724, 50), { 298, 178, 724, 173 }, { 298, 359, 724, 173 } })
        shell::paintBody (g, panel, 7.0f);
    shell::paintLogo (g, { 49, 54, 220, 45 });

    const auto title = kit::displayFont (42.0f).getFont();
    const auto wq = title.getStringWidthFloat ("q"), wk = title.getStringWidthFloat ("Keys");
    // Centres the two-coloured title as one word in the 500-unit box from 415, which the subtitle
    // shares. With widths 20 and 100, "q" starts at 605 and "Keys" at 625, leaving 190 units on
    // either side.
    const auto x0 = (500.0f - wq - wk) / 2.0f + 415.0f;
    g.setFont (title);
    g.setColour (t ("--plugin-band-low"));
    g.drawText ("q", juce::Rectangle<float> (x0, 47, wq + 6, 43), juce::Justification::centredLeft, false);
    g.setColour (t ("--text"));
    g.drawText ("Keys", juce::Rectangle<float> (x0 + wq, 47, wk + 6, 43), juce::Justification::centredLeft,
                false);
    textIn (g, "Pianos, synths, orchestral and performance keys", { 415, 90, 500, 20 }, 16.5f,
            juce::Justification::centred);

    for (int i = 0; i < (int) std::size (tabs); ++i)
    {
        const auto& tab = tabs[i];
        const juce::Rectangle<float> r (tab.x, 59, tab.width, 35);
        // Only the current page's tab gets a shape, in the same colours as a selected tile; the
        // others are bare text, which is why paintTile is not used.
        if (i == pageStack.current)
        {
            const auto accent = t ("--plugin-band-low");
            g.setColour (accent.withAlpha (0.3f));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (accent.withAlpha (0.9f));
            g.drawRoundedRectangle (tab.x + 0.5f, 59.5f, std::max (tab.width - 1.0f, 0.0f), 34.0f, 4.0f,
                                    1.0f);
        }
        textIn (g, tab.name, r, 17.2f, juce::Justification::centred);
    }

    for (int i = 0; i < 2; ++i)
    {
        // Entries 0 and 1 serve theme 0, and 2 and 3 serve both other themes, so layer B outside
        // theme 0 uses entry 3.
        const auto& art = layerArt[(std::size_t) (i + (theme == 0 ? 0 : 2))];
        if (!art.isValid())
            continue;
        const juce::Rectangle<float> area (310.0f, 223.0f + 181.0f * (float) i, 226.0f, 88.0f);
        // fillDestination may spill over the area, so the picture needs a clip. The saved state
        // lifts that clip after each round; otherwise layer B's picture and everything painted
        // later would be cut to layer A's area.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        g.drawImage (art, area,
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    }

    shell::paintBody (g, { 298, 808, 1114, 52 }, 7.0f);
    textIn (g, "Octave", { 1263, 822, 56, 23 }, 17.2f, juce::Justification::centredLeft);
    drawLabel (g, juce::String (rounded ("octave")), { 1352, 822, 18, 23 }, 17.2f,
               juce::Justification::centred, false, juce::Colours::transparentBlack);

    // A tile is lit only in keyboard mode 0, and then just the one singleLayer names; in other
    // modes both stay plain.
    const auto single = rounded ("keyboardMode") == 0;
    for (int i = 0; i < 2; ++i)
    {
        const auto x = 797.0f + 186.0f * (float) i;
        const auto colour = layerColour (i);
        paintTile (g, { x, 817, 177, 33 }, single && rounded ("singleLayer") == i, colour, 4.0f);
        g.setColour (colour);
        g.fillEllipse (x + 12.0f, 828.0f, 12.0f, 12.0f);
    }

    const juce::uint32 keyboardPanels[] { 0xffbab5af, 0xff39444c, 0xff4e5756 };
    const juce::Colour k (keyboardPanels[theme]);
    g.setColour (k);
    g.fillRoundedRectangle (212, 880, 1072, 132, 5.0f);
    g.setColour (k.darker (0.15f));
    g.drawRoundedRectangle (212, 880, 1072, 132, 5.0f, 2.0f);

    zoneBracket (g, 217, 685, layerColour (0));
    zoneBracket (g, 689, 1279, layerColour (1));
    g.setColour (layerColour (0).withAlpha (0.8f));
    g.fillRoundedRectangle (536, 984, 12, 20, 3.0f);
    g.setColour (layerColour (1).withAlpha (0.8f));
    g.fillRoundedRectangle (982, 984, 12, 20, 3.0f);

    paintPanels (g);
}

void Face::paintPanels (juce::Graphics& g)
{
    if (globalPanelOpen)
    {
        shell::paintBody (g, { 1180, 110, 225, 200 }, 7.0f);
        textIn (g, "Output", { 1190, 120, 100, 25 }, 17.2f, juce::Justification::centredLeft);
    }
    if (!rangePanelOpen)
        return;
    shell::paintBody (g, { 400, 240, 600, 165 }, 7.0f);
    const auto split = rounded ("keyboardMode") == 1;
    // Split mode takes precedence over rangeLayer, since one boundary then serves both layers.
    textIn (g,
            split             ? "Split boundary"
            : rangeLayer == 0 ? "Layer A key range"
                              : "Layer B key range",
            { 420, 250, 430, 28 }, 17.2f, juce::Justification::centredLeft);
    if (split && !splitAllowed())
        textIn (g, "Outer ranges must allow a split", { 420, 345, 550, 32 }, 17.2f,
                juce::Justification::centredLeft);
}
} // namespace corvane::qkeys
