/*
 * Draws the EQ editor's face in a 1050 × 700 design space and scales it to the editor's width.
 * paint() first draws the cached face, which paintFace() builds from one painter per region, then
 * lays the meters and the mini spectrum over it live. backdropKey() ties the two layers together:
 * what a region painter reads has to be reflected in that key, or the cached image goes stale. The
 * painters only read editor, preset and processor state, and they share fixed coordinates, so
 * moving one region can mean moving numbers in another.
 */
#include "design/app/BrandMark.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "effects/eq/editor/EqEditor.h"
#include "effects/face/FaceHash.h"
#include "effects/face/SelectedBox.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/Logo.h"

#include <cstring>

namespace corvane::eq
{
namespace art
{
// Looks up an embedded picture by name and writes its byte count to the second argument;
// Pictures::decode treats a null result as a missing picture.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using perk::faceColour;
using J = juce::Justification;
using R = juce::Rectangle<float>;

// Text colour for anything drawn on a selectionFill() background. It is the same in each theme, so
// every fill below has to stay dark enough for this light ink.
constexpr juce::uint32 selectionInk = 0xFFF4F0DF;

// Chosen again on each call, so a theme change shows up at the next render. Themes 0 and 2 have
// their own fill and any other number gets the default.
juce::Colour selectionFill()
{
    switch (tokens::currentTheme())
    {
        case 0:
            return juce::Colour (0xFF3D472F);
        case 2:
            return juce::Colour (0xFF303D2B);
        default:
            return juce::Colour (0xFF29392A);
    }
}

/** The three pictures, decoded on first use and kept for the module's life. */
struct Pictures
{
    // Any of these can be an invalid image when its data is missing or can't be decoded, so
    // painters check isValid() before drawing.
    juce::Image banner, tree, interior;

    static const Pictures& get()
    {
        // The initialisers fill the members by position, so their order must match the declaration
        // order of banner, tree and interior. A function-local static is also initialised only
        // once, even if first calls coincide.
        static const Pictures pictures { decode ("banner_png"), decode ("tree_png"),
                                         decode ("interior_png") };
        return pictures;
    }
    static juce::Image decode (const char* name)
    {
        int size = 0;
        const auto* data = art::getNamedResource (name, size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }
};

// Shared label helper for the face. The default colour is evaluated at every call, not once, so
// labels that omit it follow the current theme.
void text (juce::Graphics& g, const juce::String& s, R area, float height, J justification,
           juce::Colour colour = faceColour ("--text"), bool medium = false)
{
    perk::drawLabel (g, s, area, height, justification, medium, colour.getARGB());
}

juce::Colour textMix (float toText)
{
    return faceColour ("--muted").interpolatedWith (faceColour ("--text"), toText);
}

/** The selected box of the header, the categories and the rows; returns the ink for its text. */
juce::Colour selectedBox (juce::Graphics& g, R box, float corner)
{
    return drawing::selectedStrongColours (g, box, corner, selectionFill(), juce::Colour (selectionInk));
}

// Draws a pill and its label together so the ink matches the state: the selection ink when on, the
// theme's text colour when off.
void pill (juce::Graphics& g, const juce::String& label, R box, bool on, float height)
{
    EqLook::paintPill (g, box, on);
    text (g, label, box, height, J::centred, on ? juce::Colour (selectionInk) : faceColour ("--text"));
}

void chevronDown (juce::Graphics& g, float x, float y, float size, juce::Colour colour)
{
    perk::drawChevron (g, { x, y }, size, 0, colour.getARGB(), 1.3f);
}

// Both labels sit in boxes 76 wide centred on centreX, so a centre of 248 spans 210 to 286. The
// caller leaves the gap between the two tops for the knob.
void drawCaptionAndValue (juce::Graphics& g, const juce::String& caption, float centreX, float captionTop,
                          float valueTop, const juce::String& value)
{
    text (g, caption, { centreX - 38.0f, captionTop, 76.0f, 14.0f }, 11.6f, J::centred);
    text (g, value, { centreX - 38.0f, valueTop, 76.0f, 14.0f }, 11.6f, J::centred);
}

/** Where a level sits on the meter scale 0, -6, -12, -24, -48 dB: 0 to 4. */
float meterPosition (float db)
{
    // These marks must stay in descending order and match the labels painted beside the meters in
    // paintRightColumn(), which are spaced evenly although the dB steps are not.
    constexpr std::array<float, 5> marks { 0.0f, -6.0f, -12.0f, -24.0f, -48.0f };
    if (db >= 0.0f)
        return 0.0f;
    // Finds the first segment whose lower mark is at or below the level, then interpolates inside
    // it. For -9 dB that is the segment from -6 to -12, giving 1 + 3 / 6 = 1.5.
    for (size_t j = 0; j + 1 < marks.size(); ++j)
        if (db >= marks[j + 1])
            return (float) j + (marks[j] - db) / (marks[j] - marks[j + 1]);
    return 4.0f;
}
} // namespace

// Paints a knob through the look and feel without a child component behind it. The value is the
// slider position handed to drawRotarySlider, and both rotary angles are passed as 0.
void Editor::drawKnob (juce::Graphics& g, juce::Point<float> centre, float diameter, float dome, float value)
{
    // A temporary slider that is never shown; it only carries the dome ratio to the look and feel
    // as a property.
    juce::Slider painted;
    painted.getProperties().set ("domeRatio", dome / diameter);
    juce::Graphics::ScopedSaveState saved (g);
    // The origin moves to the knob's top left corner, rounded to whole design units because
    // setOrigin takes integers. The saved state above undoes the move on return, so later drawing
    // keeps its coordinates.
    g.setOrigin (juce::Point<float> (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f).roundToInt());
    const auto size = juce::roundToInt (diameter);
    look.drawRotarySlider (g, 0, 0, size, size, value, 0.0f, 0.0f, painted);
}

// Extend this whenever a painter under paintFace() starts reading new state. The held meter levels
// and the spectrum stay out because they are painted over the cache; including them would render
// the whole face again at each meter movement.
juce::String Editor::backdropKey() const
{
    drawing::FaceHash h (14695981039346656037ull);
    // Covers every processor parameter, so automation of any of them refreshes the readouts.
    for (const auto* p : processor.getParameters())
        h.addBits (p->getValue());
    // Editor state that is not a parameter but changes the face: selection, scroll position, list
    // length, current preset, compare slot, bypass and the three analyser flags.
    for (const int v :
         { selectedBand, rowScrollOffset, (int) shownEntries.size(), presets.library->current + 1,
           presets.compare->activeSlot() + 1, bypassButton.getToggleState() ? 1 : 0, flags[0] ? 1 : 0,
           flags[1] ? 1 : 0, flags[2] ? 1 : 0 })
    {
        std::uint32_t bits;
        // Copies the bits of the int unchanged into the unsigned type the hash takes.
        std::memcpy (&bits, &v, sizeof bits);
        h.add (bits);
    }
    // Read from the sliders themselves, as paintRightColumn() prints these two values.
    h.addBits ((float) analyserKnobs[0].getValue());
    h.addBits ((float) analyserKnobs[1].getValue());
    // The shown name and category go in as plain text next to the hash, and the theme number at
    // the end forces a new render when the colours change.
    return juce::String::toHexString ((juce::int64) h.value()) + "|" + shownName + "|" + category + "|" +
           juce::String (tokens::currentTheme());
}

// The key is rebuilt on every call, so backdropKey() runs once per paint and should stay cheap.
void Editor::drawCachedBackdrop (juce::Graphics& g, const std::function<void (juce::Graphics&)>& painter,
                                 juce::Rectangle<int> area)
{
    backdropCache.paintPixelAligned (g, *this, backdropKey(), area.toFloat(), painter, {});
}

void Editor::paint (juce::Graphics& g)
{
    // Only the width sets the scale: a 1575 pixel wide editor gives 1.5 for both axes.
    const auto s = (float) getWidth() / designWidth;
    drawCachedBackdrop (
        g,
        [this, s] (juce::Graphics& face)
        {
            // Scaling inside the painter renders the face at its final size, so text and edges
            // stay sharp instead of being stretched from a design-size image.
            face.addTransform (juce::AffineTransform::scale (s));
            paintFace (face);
        },
        getLocalBounds());
    // Applied only after the cached face is drawn. That image already covers the editor in pixels,
    // so scaling earlier would enlarge it twice.
    g.addTransform (juce::AffineTransform::scale (s));
    paintMeters (g);
    paintMiniSpectrum (g);
}

void Editor::paintMeters (juce::Graphics& g)
{
    for (int i = 0; i < 2; ++i)
    {
        const auto x = 988.0f + 13.0f * (float) i;
        g.setColour (faceColour ("--surface"));
        g.fillRoundedRectangle ({ x, 85.0f, 8.0f, 97.0f }, 2.0f);
        const auto e = heldLevels[(size_t) i];
        // At -48 dB or below only the empty track shows, which is also the state before any level
        // arrives, since the held levels start at -96.
        if (e <= -48.0f)
            continue;
        // Turns the 0 to 4 scale position into a y coordinate: 0 dB lands at 88, -12 dB at 133.5
        // and -48 dB at 179. The cap at the track's bottom, 182, keeps the bar height from going
        // negative.
        const auto top = std::min (meterPosition (e) * 22.3f * 91.0f / 89.2f + 88.0f, 182.0f);
        g.setColour (faceColour ("--plugin-band-low"));
        g.fillRoundedRectangle ({ x, top, 8.0f, 182.0f - top }, 2.0f);
        g.setColour (faceColour ("--plugin-band-high"));
        // Recolours the part of the bar above 133.5, the -12 dB point. At -6 dB the top is 110.75,
        // so the upper 22.75 units change colour; below -12 dB the height is 0.
        g.fillRoundedRectangle ({ x, top, 8.0f, std::min (std::max (133.5f - top, 0.0f), 182.0f - top) },
                                2.0f);
    }
}

void Editor::paintMiniSpectrum (juce::Graphics& g)
{
    const auto& spectrum = curveView.postSpectrum();
    const auto n = (int) spectrum.size();
    // The limits keep the divisor in the bar height well above zero, whatever the slider holds.
    const auto range = juce::jlimit (36.0f, 120.0f, (float) analyserKnobs[1].getValue());
    g.setColour (faceColour ("--plugin-band-high"));
    for (int i = 0; i < 50; ++i)
    {
        float level = -120.0f;
        if (n > 0)
        {
            // Each bar takes the peak of its own slice of the spectrum. With 128 points, bar 0
            // reads 0 to 1 and bar 1 reads 2 to 4; with fewer than 50 points neighbouring bars
            // share one, and the slice is never empty.
            const auto from = std::min (i * n / 50, n - 1);
            const auto to = std::min (std::max ((i + 1) * n / 50, i * n / 50 + 1) - 1, n - 1);
            for (int c = from; c <= to; ++c)
                level = std::max (level, spectrum[(size_t) c]);
        }
        // Heights run from a 2 unit stub, also drawn when there is no spectrum, to 36. With a
        // range of 60, a level of -30 gives 2 + 34 × 0.5 = 19.
        const auto height = 2.0f + 34.0f * juce::jlimit (0.0f, 1.0f, (level + range) / range);
        g.fillRect (R { 670.0f + 4.4f * (float) i, 680.0f - height, 2.0f, height });
    }
}

// The order matters: the bottom banner spans the full width, so the sidebar has to come after it
// to cover its left end.
void Editor::paintFace (juce::Graphics& g)
{
    perk::paintPanel (g, { 0, 0, 1050, 700 }, false, 0.0f);
    paintHeader (g);
    paintBottom (g);
    paintSidebar (g);
    paintDisplay (g);
    paintBands (g);
    paintSelectedPanel (g);
    paintRightColumn (g);
}

void Editor::paintHeader (juce::Graphics& g)
{
    shell::paintLogo (g, { 19, 8, 164, 31 });
    const std::array<std::pair<const char*, R>, 6> tabs { { { "CHANNEL", { 201, 5, 73, 36 } },
                                                            { "EQ", { 291, 5, 33, 36 } },
                                                            { "DYNAMICS", { 340, 5, 79, 36 } },
                                                            { "ANALYZER", { 436, 5, 76, 36 } },
                                                            { "MIX", { 528, 5, 39, 36 } },
                                                            { "SETTINGS", { 583, 5, 73, 36 } } } };
    // The label is wrapped in a String so that == compares text; two plain char pointers would
    // compare addresses.
    for (const auto& [label, box] : tabs)
        text (g, label, box, 11.3f, J::centred,
              juce::String (label) == "EQ" ? faceColour ("--text") : textMix (0.4f));
    g.setColour (faceColour ("--value-arc-gold"));
    // Shares its left edge and width with the EQ tab's box above, so both have to move together.
    g.fillRect (R { 291, 39, 33, 2 });
    perk::drawChevron (g, { 763.0f, 23.5f }, 7.0f, 1, faceColour ("--text").getARGB(), 1.3f);
    perk::drawChevron (g, { 982.0f, 23.5f }, 7.0f, 2, faceColour ("--text").getARGB(), 1.3f);

    // The box is painted first and decides the ink, which the preset name and its chevron then
    // use.
    const auto ink = selectedBox (g, { 785, 4, 175, 38 }, cornerRadius());
    text (g, shownName, { 796, 4, 140, 38 }, 12.3f, J::centredLeft, ink);
    chevronDown (g, 948, 25, 6, ink);
    text (g, "...", { 1003, 9, 28, 29 }, 12.3f, J::centred);
}

void Editor::paintBottom (juce::Graphics& g)
{
    const auto& pictures = Pictures::get();
    if (pictures.banner.isValid())
        g.drawImage (pictures.banner, { 0, 595, 1050, 105 }, juce::RectanglePlacement::fillDestination);
    // Tints the banner so the controls over it stay readable, light in theme 0 and dark in the
    // others. It is painted even when the banner is missing.
    g.setColour (tokens::currentTheme() == 0 ? juce::Colours::white.withAlpha (0.35f)
                                             : juce::Colours::black.withAlpha (0.28f));
    g.fillRect (R { 0, 595, 1050, 105 });
    // onlyReduceInSize keeps a small picture at its own size instead of enlarging it to fill the
    // box.
    if (pictures.tree.isValid())
        g.drawImage (pictures.tree, { 106, 596, 167, 104 },
                     juce::RectanglePlacement::fillDestination | juce::RectanglePlacement::onlyReduceInSize);

    // Monitor strip.
    g.setColour (faceColour ("--panel").withMultipliedAlpha (0.9f));
    g.fillRoundedRectangle ({ 349, 639, 286, 43 }, cornerRadius());
    const auto monitor = juce::roundToInt (parameterValue (ids::monitor));
    const std::array<const char*, 4> labels { "Mono", "Stereo", "Delta", "Bypass" };
    // Maps the monitor parameter to a button position, since the two orders differ: value 0 lights
    // Stereo, 1 lights Mono and 2 lights Delta. Reordering the labels means changing this table
    // too.
    const std::array<int, 3> buttonOfMonitor { 1, 0, 2 };
    for (int k = 0; k < 4; ++k)
    {
        const auto x = 358.0f + 67.0f * (float) k;
        const R box { x, 645, 67, 31 };
        const bool bypass = k == 3;
        // Bypass follows its own button, so it can be lit together with a monitor mode. The range
        // check comes before the table lookup, and a value outside 0 to 2 lights no mode.
        const bool active = bypass ? bypassButton.getToggleState()
                                   : monitor >= 0 && monitor <= 2 && buttonOfMonitor[(size_t) monitor] == k;
        if (active && bypass)
        {
            g.setColour (selectionFill());
            g.fillRoundedRectangle (box, cornerRadius());
        }
        else if (active)
            paintSelectedBox (g, box);
        const auto textColour = active ? juce::Colour (selectionInk) : faceColour ("--text");
        const auto c = x + 33.5f;
        juce::Path mark;
        mark.addTriangle (c - 5.0f, 656.0f, c + 5.0f, 656.0f, c, 648.0f);
        g.setColour (active ? textColour : faceColour ("--text").withMultipliedAlpha (0.75f));
        g.strokePath (mark, juce::PathStrokeType (1.0f));
        text (g, labels[(size_t) k], { x, 659, 67, 14 }, 10.9f, J::centred, textColour);
    }

    mirelo::drawBrandMark (g, { 940, 645, 28, 24 }, true);
    text (g, "CorVane", { 972, 644, 70, 26 }, 14.0f, J::centredLeft, juce::Colours::white, true);

    g.setColour (faceColour ("--plugin-display-well"));
    // The bars of paintMiniSpectrum() are drawn over this well later, between y 644 and 680, so
    // moving it means changing the coordinates there.
    g.fillRoundedRectangle ({ 645, 639, 260, 43 }, cornerRadius());
    const auto ink = faceColour ("--plugin-display-ink");
    text (g, "IN", { 654, 662, 16, 14 }, 10.3f, J::centredLeft, ink);
    text (g, "OUT", { 872, 662, 28, 14 }, 10.3f, J::centredRight, ink);
}

void Editor::paintSidebar (juce::Graphics& g)
{
    perk::paintPanel (g, { 0, 48, 183, 652 }, true, -1.0f);
    const auto title = kit::pluginTitleFont (68.0f, true).getFont();
    const auto small = title.withHeight (68.0f * 0.68f);
    // The measured width of the small letter decides where "EQ" starts, so the two font sizes read
    // as one title.
    const auto wq = small.getStringWidthFloat ("q");
    g.setFont (small);
    g.setColour (faceColour ("--muted").interpolatedWith (faceColour ("--text"), 0.45f));
    g.drawText ("q", R { 16, 48, wq + 6, 93 }, J::centredLeft, false);
    g.setFont (title);
    g.setColour (faceColour ("--text"));
    g.drawText ("EQ", R { 16 + wq, 59, 140, 72 }, J::centredLeft, false);

    const std::array<const char*, 8> names { "Clean", "Vintage", "Mastering", "Surgical",
                                             "Tube",  "Passive", "M/S",       "User Presets" };
    for (int i = 0; i < 8; ++i)
    {
        const auto y = 136.0f + 31.4f * (float) i;
        auto glyph = textMix (0.5f), name = faceColour ("--text");
        // With no category chosen nothing is highlighted. The drawn names and presetCategories()
        // must keep the same order, because the last one is drawn as "User Presets" but stored as
        // "User".
        if (category.isNotEmpty() && category == presetCategories()[i])
            glyph = name = selectedBox (g, { 11, y, 161, 31 }, cornerRadius());
        paintCategoryGlyph (g, i, { 20, y + 8, 15, 15 }, glyph);
        text (g, names[(size_t) i], { 44, y, 125, 31 }, 13.0f, J::centredLeft, name);
    }

    EqLook::paintPill (g, { 11, 400, 161, 29 }, false);
    g.setColour (faceColour ("--muted"));
    g.drawEllipse ({ 18, 408, 7, 7 }, 1.0f);
    g.drawLine (24, 414, 27, 418, 1.0f);
    text (g, category == "User" ? "USER PRESETS" : "FACTORY PRESETS", { 15, 440, 152, 15 }, 9.8f,
          J::centredLeft, faceColour ("--muted"));

    const auto n = (int) shownEntries.size();
    // Shows a window of at most ten rows. Each row looks up a library index through shownEntries:
    // with an offset of 5, row 2 uses shownEntries[7].
    for (int r = 0; r < 10 && r + rowScrollOffset < n; ++r)
    {
        const auto y = 463.0f + 18.4f * (float) r;
        const auto entry = shownEntries[(size_t) (r + rowScrollOffset)];
        auto mark = faceColour ("--muted"), name = faceColour ("--text");
        // Compares library indices, not row numbers, so the highlight stays with its preset while
        // the list scrolls or is filtered.
        if (entry == presets.library->current)
            mark = name = selectedBox (g, { 11, y, 161, 18 }, 3.0f);
        juce::Path star;
        for (int k = 0; k < 10; ++k)
        {
            const auto angle = juce::degreesToRadians (-90.0f + 36.0f * (float) k);
            // Even steps give the inner notches and odd steps the outer tips, 36 degrees apart,
            // which closes a five-pointed star after ten points.
            const auto radius = k % 2 == 0 ? 2.0f : 4.5f;
            const juce::Point<float> p { 25.0f + radius * std::cos (angle),
                                         y + 9.5f + radius * std::sin (angle) };
            k == 0 ? star.startNewSubPath (p) : star.lineTo (p);
        }
        star.closeSubPath();
        g.setColour (mark);
        g.strokePath (star, juce::PathStrokeType (0.9f));
        text (g, presets.library->entries[(size_t) entry].name, { 44, y, 125, 18 }, 11.0f, J::centredLeft,
              name);
    }
    if (n == 0)
        text (g, "No presets", { 44, 463, 125, 18 }, 11.0f, J::centredLeft, faceColour ("--muted"));
    if (n > 10)
    {
        // The thumb's share of the 180 unit track is ten rows out of n. With 40 entries it is 45
        // long, and at offset 30 it starts at 600 and ends at 645, the track's end. The n > 10
        // test also keeps the division below from being by zero.
        const auto length = 1800.0f / (float) n;
        g.setColour (faceColour ("--muted").withMultipliedAlpha (0.55f));
        g.fillRoundedRectangle (
            { 175, 465.0f + (float) rowScrollOffset * (180.0f - length) / (float) (n - 10), 2, length },
            1.0f);
    }
}

void Editor::paintDisplay (juce::Graphics& g)
{
    const auto r = cornerRadius();
    const auto well = faceColour ("--plugin-display-well");
    {
        // Limits the rounded clip to this block, so the border drawn afterwards is not cut by it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (R { 189, 46, 664, 308 }, r);
        g.reduceClipRegion (clip);
        g.setColour (well);
        g.fillRect (R { 189, 46, 664, 308 });
        if (const auto& interior = Pictures::get().interior; interior.isValid())
            g.drawImage (interior, { 189, 46, 664, 130 }, juce::RectanglePlacement::fillDestination);
        // Fades the picture into the well: clear at y 46, solid from 150 on, so the picture's
        // lower edge at 176 can't be seen.
        g.setGradientFill (juce::ColourGradient (well.withAlpha (0.0f), 0, 46, well, 0, 150, false));
        g.fillRect (R { 189, 46, 664, 130 });
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillRect (R { 220, 126, 618, 196 });
    }
    g.setColour (faceColour ("--edge-panel"));
    g.drawRoundedRectangle ({ 189.5f, 46.5f, 663, 307 }, r, 1.0f);

    const auto label = juce::Colours::white.withAlpha (0.8f);
    for (const int hz : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        // Logarithmic position across the three decades from 20 Hz to 20 kHz, 0 to 1. 200 Hz gives
        // 1/3, which centres its label at 426 in a plot that runs from 220 to 838.
        const auto p = (float) (std::log (hz / 20.0) / std::log (1000.0));
        text (g, hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k",
              { 618.0f * p + 200.0f, 330, 40, 14 }, 10.6f, J::centred, label);
    }
    // The plot's 196 units span 48 dB, with 0 dB in the middle. +12 gives 0.25 × 196 + 119 = 168,
    // a label box centred at 175.
    for (const int db : { 18, 12, 6, 0, -6, -12, -18 })
        text (g, (db > 0 ? "+" : "") + juce::String (db),
              { 190, (0.5f - (float) db / 48.0f) * 196.0f + 119.0f, 28, 14 }, 10.6f, J::centredLeft, label);

    const std::array<std::pair<const char*, R>, 3> pills { { { "Spectrum", { 629, 122, 73, 31 } },
                                                             { "Pre", { 705, 122, 39, 31 } },
                                                             { "Post", { 747, 122, 44, 31 } } } };
    // The pills are in the same order as flags, so changing one order means changing the other.
    for (size_t k = 0; k < pills.size(); ++k)
        pill (g, pills[k].first, pills[k].second, flags[k], 11.6f);
    EqLook::paintPill (g, { 794, 122, 44, 31 }, false);
    text (g, "dB", { 794, 122, 34, 31 }, 11.6f, J::centred);
    chevronDown (g, 835, 138, 5, faceColour ("--text"));
}

void Editor::paintBands (juce::Graphics& g)
{
    const auto r = cornerRadius();
    perk::paintPanel (g, { 189, 358, 664, 80 }, true, -1.0f);
    const auto& state = processor.parameterState();
    for (int i = 0; i < bandCount; ++i)
    {
        const auto x = 189.0f + 95.4f * (float) i;
        const bool isSelected = i == selectedBand;
        g.setColour (isSelected ? selectionFill() : faceColour ("--surface"));
        g.fillRoundedRectangle ({ x, 358, 91, 80 }, r);
        g.setColour (faceColour ("--edge-control"));
        g.drawRoundedRectangle ({ x + 0.5f, 358.5f, 90, 79 }, r, 1.0f);
        if (isSelected)
        {
            g.setColour (faceColour ("--value-arc-gold"));
            g.drawRoundedRectangle ({ x + 0.8f, 358.8f, 89.4f, 78.4f }, r, 1.3f);
        }
        const auto band = curveView.bandState (i);
        // Selection outranks the on state: a selected band that is off still gets the selection
        // ink, because the muted colour is meant for the plain surface.
        const auto c = isSelected ? juce::Colour (selectionInk)
                                  : faceColour (curveView.isBandOn (i) ? "--text" : "--muted");
        drawTypeIcon (g, band.type, { x + 33, 364, 26, 16 }, c);
        text (g, bandLabel (state, i), { x + 6, 387, 79, 16 }, 11.6f, J::centred, c);
        text (g, frequencyReadout (band.frequency), { x + 6, 410, 79, 14 }, 11.6f, J::centred, c);
    }
}

void Editor::paintSelectedPanel (juce::Graphics& g)
{
    perk::paintPanel (g, { 189, 442, 664, 153 }, true, -1.0f);
    g.setColour (faceColour ("--edge-panel"));
    g.fillRect (R { 190, 481, 662, 1 });
    // Slot 0 lights A and slot 1 lights B; any other value lights neither.
    const auto slot = presets.compare->activeSlot();
    pill (g, "A", { 616, 451, 25, 22 }, slot == 0, 10.9f);
    pill (g, "B", { 644, 451, 25, 22 }, slot == 1, 10.9f);
    pill (g, "Copy", { 671, 451, 43, 22 }, false, 10.9f);
    pill (g, "Paste", { 717, 451, 46, 22 }, false, 10.9f);
    pill (g, "Reset", { 766, 451, 46, 22 }, false, 10.9f);
    pill (g, "...", { 815, 451, 27, 22 }, false, 10.9f);

    // The three readouts below describe whichever band is selected, which is why the selected
    // index is part of the backdrop key.
    const auto band = curveView.bandState (selectedBand);
    drawCaptionAndValue (g, "Frequency", 248, 491, 574, frequencyReadout (band.frequency));
    drawCaptionAndValue (g, "Gain", 338, 491, 574, formatValue (band.gain, 1) + " dB");
    drawCaptionAndValue (g, "Q", 428, 491, 574, formatValue (band.q, 1));
    g.setColour (faceColour ("--edge-panel"));
    g.fillRect (R { 487, 489, 1, 100 });
    text (g, "Saturation", { 505, 491, 67, 25 }, 10.3f, J::centred);
    text (g, formatValue (parameterValue (ids::saturation), 0) + " %", { 505, 577, 67, 14 }, 11.6f,
          J::centred);
    text (g, "Stereo Width", { 578, 491, 71, 25 }, 10.3f, J::centred);
    text (g, formatValue (parameterValue (ids::width), 0) + " %", { 578, 577, 71, 14 }, 11.6f, J::centred);

    drawKnob (g, { 697, 546 }, 56, 42, 0.0f);
    text (g, "Dynamic Amount", { 654, 491, 85, 25 }, 10.3f, J::centred);
    text (g, "0 %", { 654, 577, 85, 14 }, 11.6f, J::centred);
    text (g, "Dynamic EQ", { 744, 495, 70, 14 }, 10.3f, J::centredLeft);
    drawSwitch (g, { 816, 494, 26, 15 }, true);
    const std::array<std::tuple<const char*, const char*, float, float>, 2> choosers {
        { { "Sidechain", "Internal", 515, 532 }, { "Mode", "Downward", 555, 571 } }
    };
    for (const auto& [caption, value, captionY, boxY] : choosers)
    {
        text (g, caption, { 744, captionY, 98, 14 }, 10.3f, J::centredLeft);
        EqLook::paintPill (g, { 744, boxY, 98, 21 }, false);
        text (g, value, { 752, boxY, 70, 21 }, 10.9f, J::centredLeft);
        chevronDown (g, 831, boxY + 10.5f, 5, faceColour ("--text"));
    }
}

void Editor::paintRightColumn (juce::Graphics& g)
{
    perk::paintPanel (g, { 858, 49, 187, 204 }, true, -1.0f);
    text (g, "Master", { 872, 63, 120, 21 }, 15.0f, J::centredLeft, faceColour ("--text"), true);
    text (g, "...", { 1003, 63, 30, 20 }, 12.3f, J::centred);
    text (g, formatValue (parameterValue (ids::output), 1) + " dB", { 880, 178, 96, 14 }, 11.6f, J::centred);
    const std::array<const char*, 5> scale { "0", "-6", "-12", "-24", "-48" };
    // The 22.3 step is the one paintMeters() uses to place levels, and the first label is centred
    // on 88, where 0 dB sits.
    for (int k = 0; k < 5; ++k)
        text (g, scale[(size_t) k], { 1021, 81 + 22.3f * (float) k, 24, 14 }, 10.3f, J::centredLeft,
              faceColour ("--muted"));
    text (g, "Auto Gain", { 871, 195, 80, 18 }, 13.0f, J::centredLeft);
    text (g, "Analog", { 871, 221, 80, 18 }, 13.0f, J::centredLeft);

    perk::paintPanel (g, { 858, 258, 187, 137 }, true, -1.0f);
    text (g, "Analyzer", { 872, 272, 120, 21 }, 15.0f, J::centredLeft, faceColour ("--text"), true);
    EqLook::paintPill (g, { 872, 301, 158, 23 }, false);
    text (g, "View  Spectrum", { 872, 301, 148, 23 }, 11.6f, J::centred);
    chevronDown (g, 1020, 312.5f, 5, faceColour ("--text"));
    const std::array<float, 3> columns { 894.5f, 951.5f, 1008.5f };
    const std::array<const char*, 3> captions { "Size", "Smoothing", "Range" };
    // Prints the sliders' own values rounded to whole numbers, while paintMiniSpectrum() clamps
    // the range separately for its bars.
    const std::array<juce::String, 3> values {
        "70 %", juce::String (juce::roundToInt (analyserKnobs[0].getValue())) + " %",
        juce::String (juce::roundToInt (analyserKnobs[1].getValue())) + " dB"
    };
    for (size_t i = 0; i < 3; ++i)
    {
        text (g, captions[i], { columns[i] - 28, 329, 56, 12 }, 10.3f, J::centred);
        text (g, values[i], { columns[i] - 28, 381, 56, 12 }, 10.3f, J::centred);
    }
    // The centre works out to 894.5, the first entry of columns, so the knob lines up with its
    // caption and value.
    drawKnob (g, { 876.0f + 18.5f, 343.0f + 18.5f }, 37, 27, 0.7f);

    perk::paintPanel (g, { 858, 400, 187, 196 }, true, -1.0f);
    text (g, "Processing Mode", { 872, 414, 150, 21 }, 15.0f, J::centredLeft, faceColour ("--text"), true);
    pill (g, "L / R", { 872, 446, 35, 27 }, true, 10.9f);
    pill (g, "M / S", { 910, 446, 38, 27 }, false, 10.9f);
    pill (g, "Left", { 950, 446, 32, 27 }, false, 10.9f);
    pill (g, "Right", { 985, 446, 39, 27 }, false, 10.9f);
    text (g, "Dry / Wet", { 878, 476, 71, 14 }, 11.6f, J::centred);
    drawKnob (g, { 913, 522 }, 60, 45, 1.0f);
    text (g, "100 %", { 878, 555, 71, 14 }, 11.6f, J::centred);
    text (g, "Phase Linear", { 966, 476, 66, 15 }, 10.9f, J::centred);
    drawSwitch (g, { 984, 498, 30, 16 }, false);
}
} // namespace corvane::eq
