/*
 * Paints the qSynth face in fixed design units that a scale transform turns into pixels.
 * Editor::paint keeps a cached picture of what depends on size and theme alone, lays it down and
 * draws the changing parts over it. Both come from paintFace, which runs through one layout twice,
 * with its still flag set and then cleared, so the passes share their positions. The live pass
 * reads button states, selector indices, wheel positions, the popover's selection and raw
 * parameter values at the moment of painting.
 */
#include "design/app/BrandMark.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/PanelPainting.h"
#include "instruments/qsynth/SynthPresets.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::synth
{
namespace art
{
// Declared by hand, so the namespace and parameter types must match the definition or linking
// fails.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using Rect = juce::Rectangle<float>;

float smallRadius()
{
    return tokens::metric ("--r-sm", {}, kit::themeIsDorvik() ? 1 : 0);
}

/** A raised face panel in "--r-sm" corners, edged when border. */
void panel (juce::Graphics& g, Rect area, bool border)
{
    shell::paintPanel (g, area, false, border);
}

void label (juce::Graphics& g, const juce::String& text, Rect area, float size,
            juce::Justification justification, bool medium, juce::Colour colour)
{
    perk::drawLabel (g, text, area, size, justification, medium, colour.getARGB());
}

void strokeLine (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, juce::Colour colour,
                 float width)
{
    juce::Path path;
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    g.setColour (colour);
    g.strokePath (path,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** v with two decimals, trailing zeros and a trailing point removed. */
juce::String trimmed (float v)
{
    auto text = juce::String (v, 2);
    // The point shields whole digits: 2.50 becomes 2.5, while 10.00 loses its decimals, then the
    // point, and stays 10. Text without a point is left alone for that reason.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

juce::String rounded (double v)
{
    return juce::String ((long long) std::nearbyint (v));
}

// Reads the plain value, not its 0 to 1 form, from the atomic the parameter state keeps. An
// unknown id gives 0, so a misspelt id shows as a steady zero on the face.
float rawValue (Processor& processor, const char* id)
{
    const auto* raw = processor.parameterState().getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

// Keeps the picture's proportions and scales it until the area is full, so the excess spills past
// the edges and callers must clip first. An invalid picture draws nothing and leaves the
// background showing.
void drawImageCovering (juce::Graphics& g, const juce::Image& image, Rect area)
{
    if (image.isValid())
        g.drawImage (image, area, juce::RectanglePlacement::fillDestination);
}
} // namespace

// The featured list is searched first, so its text wins over a library entry of the same name.
// Matching is exact; a library entry in category Bass yields "Bass preset", and a label found in
// neither gives an empty string.
juce::String heroDescription (const juce::String& presetLabel, const presets::PresetLibrary& library)
{
    for (const auto& featured : featuredPresets)
        if (presetLabel == featured.name)
            return featured.description;
    for (const auto& entry : library.entries)
        if (entry.name == presetLabel)
            return entry.category + " preset";
    return {};
}

const std::array<FeaturedPreset, 6> featuredPresets { {
    { "Ambient Motion", "Evolving pad with soft movement." },
    { "Neo Lead", "Bright fifths with a quick response." },
    { "Warm Pad", "A soft lower layer and a long release." },
    { "Digital Keys", "Sine layers with a short, bell-like decay." },
    { "Motion Bass", "Low movement with a firm centre." },
    { "Vox Texture", "Breathy layered voices with a slow edge." },
} };

juce::Font interBoldFont (float height)
{
    return kit::displayFont (height).getFont();
}

// Slot 0 is the hero picture, slots 1 to 6 belong to cards 0 to 5. Loading happens once, on the
// first call; a picture that fails then stays an invalid image, which drawImageCovering checks
// for.
const std::array<juce::Image, 7>& faceImages()
{
    static const std::array<juce::Image, 7> images = []
    {
        std::array<juce::Image, 7> loaded;
        const auto load = [] (const char* name)
        {
            int size = 0;
            const auto* data = art::getNamedResource (name, size);
            return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, (size_t) size)
                                               : juce::Image();
        };
        loaded[0] = load ("herowave_png");
        // Card i's picture goes one slot up, so preset0_png lands in slot 1. The temporary string
        // lives until load returns, which keeps the raw pointer valid.
        for (int i = 0; i < 6; ++i)
            loaded[(size_t) i + 1] = load (("preset" + juce::String (i) + "_png").toRawUTF8());
        return loaded;
    }();
    return images;
}

// index is the position given by parameterIndex, so a change in parameter order means renumbering
// these cases, or values show the wrong unit. An index without a case gets two decimals and no
// unit.
juce::String formatValue (int index, float v)
{
    switch (index)
    {
        case 2:
        case 7:
            return rounded (v) + " oct";
        case 3:
        case 8:
            return rounded (v) + " st";
        case 12:
            return rounded (v) + " Hz";
        case 14:
        case 15:
        case 17:
            return trimmed (v) + " s";
        case 16:
        case 21:
            return trimmed (v);
        case 20:
        case 28:
            return trimmed (v) + " Hz";
        case 22:
        case 24:
            return trimmed (v) + " oct";
        case 23:
            return trimmed (v) + " st";
        case 25:
            return juce::String (v, 2) + " dB";
        // These values are fractions: 0.35 becomes 35%. Case 37 below takes a value that is
        // already a percentage and does not multiply it.
        case 29:
        case 30:
        case 33:
        case 34:
            return rounded (100.0 * (double) v) + "%";
        case 32:
            return rounded (v) + " ms";
        case 37:
            return rounded (v) + "%";
        default:
            return juce::String (v, 2);
    }
}

// Index 0 gives falling ramps, 1 a square wave and everything else a sine, including the -1 a
// selector reports with nothing chosen. The shape is inset by 8 units, so an 82 by 38 area leaves
// 66 by 22; smaller areas stop at zero size.
void drawWaveIcon (juce::Graphics& g, Rect r, int wave, bool enabled)
{
    g.setColour (faceToken ("--plugin-display-well"));
    g.fillRoundedRectangle (r, smallRadius());
    const auto x0 = r.getX() + 8.0f, y0 = r.getY() + 8.0f;
    const auto w = std::max (r.getWidth() - 16.0f, 0.0f), h = std::max (r.getHeight() - 16.0f, 0.0f);
    juce::Path path;
    if (wave == 0)
    {
        path.startNewSubPath (x0, y0);
        for (int i = 1; i <= 3; ++i)
        {
            path.lineTo (x0 + (float) i * w / 3.0f, y0 + h);
            path.lineTo (x0 + (float) i * w / 3.0f, y0);
        }
    }
    else if (wave == 1)
    {
        path.startNewSubPath (x0, y0 + h);
        for (int i = 0; i < 3; ++i)
        {
            const auto t = x0 + (float) i * w / 3.0f, u = x0 + (float) (i + 1) * w / 3.0f, m = (t + u) / 2.0f;
            path.lineTo (t, y0);
            path.lineTo (m, y0);
            path.lineTo (m, y0 + h);
            path.lineTo (u, y0 + h);
        }
    }
    else
    {
        // Sixty segments cover one and a half periods. y grows downwards, so the sine is
        // subtracted: at n = 10 the angle is a quarter turn, the sine is 1 and the point sits on
        // the top edge y0.
        for (int n = 0; n <= 60; ++n)
        {
            const auto p = juce::Point<float> (
                x0 + w * (float) n / 60.0f,
                y0 + h / 2.0f -
                    std::sin (juce::MathConstants<float>::twoPi * 1.5f * (float) n / 60.0f) * h / 2.0f);
            if (n == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
    }
    g.setColour (enabled ? faceToken ("--plugin-display-ink") : faceToken ("--muted"));
    g.strokePath (path,
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The size follows the shorter side of area, while factor scales the stroke alone. For a 20 by 24
// area the radius is 7.2 and the stem starts 9 units above the centre.
void drawPowerGlyph (juce::Graphics& g, Rect area, juce::Colour colour, float factor)
{
    const auto c = area.getCentre();
    const auto f = 0.36f * std::min (area.getWidth(), area.getHeight());
    juce::Path glyph;
    // JUCE measures arc angles clockwise from twelve o'clock, so running from 0.62 to two pi less
    // 0.62 radians leaves equal gaps on both sides of the stem.
    glyph.addCentredArc (c.x, c.y + 0.12f * f, f, f, 0.0f, 0.62f, juce::MathConstants<float>::twoPi - 0.62f,
                         true);
    glyph.startNewSubPath (c.x, c.y - 1.25f * f);
    glyph.lineTo (c.x, c.y + 0.15f * f);
    g.setColour (colour);
    g.strokePath (glyph, juce::PathStrokeType (2.6f * factor, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

// Shapes are placed by fractions of the box and stroked as one path. Corner radii and stroke width
// are design units and do not scale with the box. A row outside 0 to 9 draws nothing.
void drawCategoryIcon (juce::Graphics& g, int row, Rect box, juce::Colour colour)
{
    const auto P = [box] (float fx, float fy)
    { return juce::Point<float> (box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight()); };
    const auto R = [box] (float fx, float fy, float fw, float fh)
    {
        return Rect (box.getX() + fx * box.getWidth(), box.getY() + fy * box.getHeight(), fw * box.getWidth(),
                     fh * box.getHeight());
    };
    juce::Path path;
    const auto line = [&] (float ax, float ay, float bx, float by)
    {
        path.startNewSubPath (P (ax, ay));
        path.lineTo (P (bx, by));
    };
    switch (row)
    {
        case 0:
            path.addRoundedRectangle (R (0.12f, 0.14f, 0.76f, 0.72f), 2.0f);
            for (auto x : { 0.31f, 0.50f, 0.69f })
                line (x, 0.14f, x, 0.86f);
            break;
        case 1:
            path.addEllipse (R (0.14f, 0.58f, 0.30f, 0.26f));
            path.addEllipse (R (0.56f, 0.52f, 0.28f, 0.24f));
            path.startNewSubPath (P (0.44f, 0.70f));
            path.lineTo (P (0.44f, 0.16f));
            path.lineTo (P (0.84f, 0.26f));
            path.lineTo (P (0.84f, 0.62f));
            break;
        case 2:
            path.addEllipse (R (0.10f, 0.20f, 0.42f, 0.50f));
            path.addEllipse (R (0.48f, 0.20f, 0.42f, 0.50f));
            line (0.50f, 0.70f, 0.50f, 0.88f);
            break;
        case 3:
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    path.addRectangle (
                        R (0.14f + 0.26f * (float) j, 0.14f + 0.26f * (float) i, 0.22f, 0.22f));
            break;
        case 4:
            path.addEllipse (R (0.14f, 0.58f, 0.30f, 0.26f));
            path.startNewSubPath (P (0.44f, 0.70f));
            path.lineTo (P (0.44f, 0.16f));
            path.lineTo (P (0.84f, 0.26f));
            break;
        case 5:
            path.startNewSubPath (P (0.08f, 0.50f));
            path.cubicTo (P (0.28f, -0.10f), P (0.42f, 0.10f), P (0.50f, 0.50f));
            path.cubicTo (P (0.58f, 0.90f), P (0.72f, 1.10f), P (0.92f, 0.50f));
            break;
        case 6:
            path.addRoundedRectangle (R (0.10f, 0.14f, 0.80f, 0.72f), 2.0f);
            for (auto y : { 0.32f, 0.50f, 0.68f })
                line (0.10f, y, 0.90f, y);
            break;
        case 7:
            for (auto degrees : { 0.0f, 45.0f, 90.0f, 135.0f })
            {
                const auto a = degrees * juce::MathConstants<float>::pi / 180.0f;
                line (0.5f + 0.42f * std::cos (a), 0.5f + 0.42f * std::sin (a), 0.5f - 0.42f * std::cos (a),
                      0.5f - 0.42f * std::sin (a));
            }
            break;
        case 8:
            path.startNewSubPath (P (0.50f, 0.08f));
            path.lineTo (P (0.90f, 0.50f));
            path.lineTo (P (0.50f, 0.92f));
            path.lineTo (P (0.10f, 0.50f));
            path.closeSubPath();
            break;
        case 9:
            path.addEllipse (R (0.38f, 0.08f, 0.24f, 0.24f));
            line (0.50f, 0.34f, 0.50f, 0.70f);
            line (0.30f, 0.90f, 0.70f, 0.90f);
            line (0.38f, 0.55f, 0.62f, 0.55f);
            break;
        default:
            break;
    }
    g.setColour (colour);
    g.strokePath (path,
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void Editor::paint (juce::Graphics& g)
{
    // What never changes at a size and theme is drawn once into a picture; the rest goes on top.
    const auto key = juce::String (getWidth()) + "x" + juce::String (getHeight()) + "/" +
                     juce::String (tokens::currentTheme());
    // The key holds size and theme alone, as in 1200x800/1. Whatever paintFace draws in its still
    // pass must therefore depend on nothing else, or it stays out of date until the next resize or
    // theme change.
    if (key != stillKey || !stillLayer.isValid())
    {
        // An image needs at least one pixel each way, even when the editor has no size yet. It
        // starts out transparent.
        stillLayer =
            juce::Image (juce::Image::ARGB, std::max (getWidth(), 1), std::max (getHeight(), 1), true);
        juce::Graphics layer (stillLayer);
        layer.addTransform (juce::AffineTransform::scale ((float) scale()));
        paintFace (layer, true);
        stillKey = key;
    }
    // The picture is already in component pixels, so it goes down before the scale transform;
    // after it, the scaling would be applied twice.
    g.drawImageAt (stillLayer, 0, 0);
    g.addTransform (juce::AffineTransform::scale ((float) scale()));
    paintFace (g, false);
}

// Draws one of the two layers per call, in design units, so the caller must have set the scale
// transform. Live items lie above all still items whatever their order here; within one layer,
// later drawing covers earlier drawing.
void Editor::paintFace (juce::Graphics& g, bool still)
{
    const bool live = !still;
    const auto text = faceToken ("--text"), muted = faceToken ("--muted"),
               accent = faceToken ("--teal-light");
    const auto ink = displayInk();
    const auto radius = smallRadius();
    const auto left = juce::Justification::centredLeft, centred = juce::Justification::centred;

    if (still)
    {
        shell::paintPanel (g, { 0, 0, (float) designWidth, (float) designHeight }, false, false);
        shell::paintLogo (g, { 20, 20, 168, 45 });
        const juce::Font big = interBoldFont (58.0f);
        // The name has two colours, so the q is measured and Synth starts where it ends. The 8
        // extra units give the glyph room in its box.
        const auto w = big.getStringWidthFloat ("q");
        g.setFont (big);
        g.setColour (faceToken ("--plugin-band-low"));
        g.drawText ("q", Rect (20, 88, w + 8, 72), left, false);
        g.setColour (text);
        g.drawText ("Synth", Rect (w + 20, 88, 260, 72), left, false);
    }

    if (live)
        for (int i = 0; i < 10; ++i)
        {
            // Rows are 42 high at a pitch of 42.1, so row 9 starts at 559.9.
            const auto y = 181.0f + 42.1f * (float) i;
            const bool on = categoryRows[(size_t) i].getToggleState();
            if (on)
            {
                g.setColour (faceToken ("--selected-bg"));
                g.fillRoundedRectangle ({ 20, y, 250, 42 }, radius);
            }
            const auto selectedInk = faceToken ("--selected-ink");
            drawCategoryIcon (g, i, { 37, y + 9, 24, 24 }, on ? selectedInk : accent);
            // The category list must hold at least nine names; the tenth row has a fixed one.
            label (g, i < 9 ? presetCategories()[i] : juce::String ("User Presets"), { 80, y, 180, 42 },
                   18.0f, left, false, on ? selectedInk : text);
        }

    if (still)
    {
        juce::Path foot;
        foot.startNewSubPath (0, 710);
        foot.lineTo (205, 961.2f);
        foot.lineTo (205, 1024);
        foot.lineTo (0, 1024);
        foot.closeSubPath();
        g.setColour (faceToken ("--plugin-display-well"));
        g.fillPath (foot);
        mirelo::drawBrandMark (g, { 28, 963, 35.8709f, 36 }, true);
        g.setColour (ink);
        g.setFont (kit::pluginUiFont (30.0f, true).getFont());
        g.drawText ("CorVane", Rect (73.8709f, 958, 130, 46), left, false);
    }

    if (live)
    {
        // The position in this table is the page number compared with pageStack->current, so the
        // order must match the order of the pages.
        const struct
        {
            const char* name;
            float x, width;
        } tabs[] = { { "INSTRUMENT", 298, 129 }, { "BROWSE", 446, 70 },       { "MIX", 557, 54 },
                     { "FX", 632, 43 },          { "PERFORMANCE", 695, 143 }, { "SETTINGS", 857, 99 } };
        const auto page = pageStack != nullptr ? pageStack->current : 0;
        for (int i = 0; i < 6; ++i)
        {
            const auto& tab = tabs[i];
            const Rect area (tab.x, 12, tab.width, 47);
            if (i == page)
            {
                g.setColour (accent);
                g.setFont (kit::pluginUiFont (16.5f, false).getFont().boldened());
                g.drawText (tab.name, area, centred, false);
                g.fillRect (Rect (tab.x, 56, tab.width, 3));
            }
            else
                label (g, tab.name, area, 16.5f, centred, false, muted.interpolatedWith (text, 0.35f));
        }
    }

    if (still)
    {
        strokeLine (g, { { 1166.25f, 30.5f }, { 1161.75f, 35 }, { 1166.25f, 39.5f } }, text, 2.0f);
        strokeLine (g, { { 1455.75f, 30.5f }, { 1460.25f, 35 }, { 1455.75f, 39.5f } }, text, 2.0f);
        label (g, "...", { 1485, 12, 36, 47 }, 16.5f, centred, false, text);

        const Rect hero (298, 70, 1228, 202);
        const auto well = faceToken ("--plugin-display-well");
        {
            // The rounded clip keeps the covering picture and the fade inside the hero's corners.
            // The scope ends before the border below, which is stroked without it.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (hero, radius);
            g.reduceClipRegion (clip);
            g.setColour (well);
            g.fillRect (hero);
            drawImageCovering (g, faceImages()[0], hero);
            // Fades from solid well on the left to clear, which gives the preset name and
            // description an even ground. It ends at 298 + 0.68 * 1228 = 1133.04; the middle stop,
            // 0.4118 of that run, falls at x = 641.84, 28 percent across the hero.
            juce::ColourGradient fade (well, 298, 0, well.withAlpha (0.0f), 1133.04f, 0, false);
            fade.addColour (0.411764705882353, well.withAlpha (0.88f));
            g.setGradientFill (fade);
            g.fillRect (hero);
        }
        g.setColour (faceToken ("--edge-panel"));
        // The half-unit inset keeps the 1-unit stroke fully inside the hero, from 298 to 299 at
        // the left edge.
        g.drawRoundedRectangle ({ 298.5f, 70.5f, 1227, 201 }, radius, 1.0f);
    }
    else
    {
        label (g, presetLabel, { 342, 118, 600, 50 }, 34.0f, left, false, ink);
        label (g, heroDescription (presetLabel, processor.presetLibrary()), { 342, 175, 700, 28 }, 16.5f,
               left, false, ink);
    }

    // This strip starts at 266 and the hero ends at 272, so it has to be drawn after the hero to
    // cover the 6-unit overlap.
    if (still)
        panel (g, { 298, 266, 1228, 144 }, true);
    for (int i = 0; i < 6; ++i)
    {
        const auto x = 351.0f + 190.4f * (float) i;
        const Rect card (x, 274, 170, 130);
        if (still)
        {
            panel (g, card, false);
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (card, radius);
            // The picture takes the card's top 76 units and would run over the rounded corners
            // without this clip.
            g.reduceClipRegion (clip);
            drawImageCovering (g, faceImages()[(size_t) i + 1], { x, 274, 170, 76 });
            continue;
        }
        const auto& button = cards[(size_t) i];
        const bool selected = button.getToggleState();
        if (selected)
        {
            g.setColour (accent);
            g.drawRoundedRectangle (card.reduced (1.0f), radius, 3.0f);
        }
        else
        {
            g.setColour (faceToken ("--edge-panel"));
            g.drawRoundedRectangle (card.reduced (0.5f), radius, 1.0f);
        }
        label (g, button.getButtonText(), { x, 363, 170, 24 }, 16.5f, centred, false,
               button.isEnabled() ? text : muted);
        drawPowerGlyph (g, { x + 8, 373, 20, 24 }, selected ? accent : muted, 1.0f);
        g.setColour (selected ? accent : muted);
        g.fillRect (Rect (x + 36, 390, 48, 2));
    }

    if (still)
    {
        strokeLine (g, { { 324, 330 }, { 318, 336 }, { 324, 342 } }, text, 2.0f);
        strokeLine (g, { { 1498, 330 }, { 1504, 336 }, { 1498, 342 } }, text, 2.0f);

        const struct
        {
            const char* title;
            // Both rectangles are absolute, so a panel moved here does not take its title along,
            // nor the knobs, icons and routes placed elsewhere.
            Rect panelArea, titleArea;
        } sections[] = {
            { "Oscillator 1", { 298, 416, 332, 214 }, { 345, 430, 200, 28 } },
            { "Oscillator 2", { 636, 416, 348, 214 }, { 683, 430, 200, 28 } },
            { "Filter", { 988, 416, 307, 214 }, { 1036, 430, 200, 28 } },
            { "Master", { 1300, 416, 226, 214 }, { 1316, 430, 160, 28 } },
            { "Envelope (Amp)", { 298, 637, 372, 201 }, { 314, 650, 260, 28 } },
            { "LFO", { 675, 637, 212, 201 }, { 722, 650, 120, 28 } },
            { "Modulation", { 892, 637, 364, 201 }, { 908, 650, 200, 28 } },
            { "FX", { 1264, 637, 262, 201 }, { 1311, 650, 100, 28 } },
        };
        for (const auto& section : sections)
        {
            panel (g, section.panelArea, true);
            label (g, section.title, section.titleArea, 18.0f, left, true, text);
        }
    }
    else
    {
        // The icons belong to the live pass because a new wave choice changes neither size nor
        // theme and would not refresh the cached picture.
        drawWaveIcon (g, { 532, 472, 82, 38 }, choiceSelectors[0].getSelectedItemIndex(), true);
        drawWaveIcon (g, { 885, 472, 82, 38 }, choiceSelectors[1].getSelectedItemIndex(), true);
    }

    if (still)
    {
        // This plate is centred on x = 630, the right edge of the first oscillator panel, and
        // reaches over the second, so it must follow the section loop. The two rings overlap by 2
        // units.
        panel (g, { 611, 500, 38, 38 }, true);
        g.setColour (muted);
        g.drawRoundedRectangle ({ 621, 516, 10, 6 }, 3.0f, 1.8f);
        g.drawRoundedRectangle ({ 629, 516, 10, 6 }, 3.0f, 1.8f);
    }

    for (const auto& row : knobSpecs)
    {
        const auto cx = row.centreX;
        // An empty label is skipped. A null one is not allowed, as its first character is read.
        if (still && *row.label != 0)
            label (g, row.label, { cx - 45, row.labelTop, 90, 20 }, 15.0f, centred, false, text);
        if (live)
            label (g, formatValue (parameterIndex (row.parameter), rawValue (processor, row.parameter)),
                   { cx - 50, row.valueTop, 100, 22 }, 16.5f, centred, false, text);
    }

    if (live)
    {
        g.setColour (faceToken ("--surface"));
        g.fillRoundedRectangle ({ 314, 681, 340, 54 }, radius);
        const auto a = rawValue (processor, "attack"), d = rawValue (processor, "decay");
        const auto r = rawValue (processor, "release"), sustain = rawValue (processor, "sustain");
        // The sustain plateau always takes one unit of the width.
        const auto k = 332.0f / (a + d + r + 1.0f);
        // With attack 0.5, decay 0.5 and release 2 the sum is 4 and k is 83: the peak falls at
        // 359.5, the plateau runs from 401 to 484 and the release takes the last 166 units. The
        // added 1 also keeps k finite when all three times are 0.
        juce::Path envelope;
        envelope.startNewSubPath (318, 731);
        envelope.lineTo (318 + k * a, 687);
        // Level 0 maps to y = 731 and level 1 to 687, so a sustain of 0.5 sits at 709.
        envelope.lineTo (318 + k * (a + d), 731 - 44 * sustain);
        envelope.lineTo (318 + k * (a + d + 1), 731 - 44 * sustain);
        envelope.lineTo (650, 731);
        g.setColour (text);
        g.strokePath (envelope,
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    const struct
    {
        const char *source, *target, *parameter;
    } routes[] = { { "LFO", "Filter", "lfofilter" },
                   { "Env", "Pitch", "envpitch" },
                   { "Mod Wheel", "Cutoff", "wheelfilter" } };
    for (int j = 0; j < 3; ++j)
    {
        const auto y = 701.0f + 52.5f * (float) j;
        if (live)
        {
            label (
                g,
                formatValue (parameterIndex (routes[j].parameter), rawValue (processor, routes[j].parameter)),
                { 1184, y, 58, 30 }, 15.0f, juce::Justification::centredRight, false, text);
            continue;
        }
        label (g, routes[j].source, { 908, y, 150, 30 }, 15.0f, left, false, text);
        // The arrow starts 8 units after the source name, so the name is measured here. Size and
        // weight must equal those of the label call above, or the arrow drifts into the text or
        // away from it.
        const auto w = juce::Font (perk::faceFont (15.0f, false)).getStringWidthFloat (routes[j].source);
        const auto x0 = 908.0f + w + 8.0f, cy = y + 15.0f;
        strokeLine (g, { { x0, cy }, { x0 + 14, cy } }, text, 1.6f);
        strokeLine (g, { { x0 + 9, cy - 4 }, { x0 + 14, cy }, { x0 + 9, cy + 4 } }, text, 1.6f);
        label (g, routes[j].target, { x0 + 21, y, 100, 30 }, 15.0f, left, false, text);
    }

    // The order has to match the effect numbers of the popover, since k is compared with its
    // selected effect to light the chevron.
    const char* const effects[] = { "Chorus", "Delay", "Reverb" };
    for (int k = 0; k < 3; ++k)
    {
        const auto y = 695.0f + 44.5f * (float) k;
        if (live)
        {
            strokeLine (g, { { 1504, y + 10 }, { 1508, y + 14 }, { 1504, y + 18 } },
                        popover.getSelectedEffect() == k ? accent : muted, 2.0f);
            continue;
        }
        g.setColour (muted);
        g.drawEllipse ({ 1281, y + 8, 13, 13 }, 1.5f);
        label (g, effects[k], { 1304, y, 150, 29 }, 16.5f, left, false, text);
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto x = 232.0f + 43.0f * (float) i;
        if (still)
        {
            g.setColour (faceToken ("--plugin-display-well"));
            g.fillRoundedRectangle ({ x, 862, 24, 100 }, 3.0f);
            g.setColour (faceToken ("--edge"));
            for (float y = 866; y < 959; y += 6)
                g.fillRect (Rect (x + 2, y, 20, 2));
            g.setColour (faceToken ("--edge-control"));
            g.drawRoundedRectangle ({ x + 0.5f, 862.5f, 23, 99 }, 3.0f, 1.0f);
            label (g, i == 0 ? "Pitch" : "Mod", { x - 24, 974, 72, 22 }, 15.0f, centred, false, text);
            continue;
        }
        const auto& wheel = i == 0 ? pitchWheel : modWheel;
        g.setColour (faceToken ("--value-arc"));
        // The marker travels 88 units upwards: 0 puts it at 956, 0.5 at 912 and 1 at 868, within
        // the ridged part of the slot.
        g.fillRect (Rect (x + 2, 956 - 88 * wheel.normalisedValue(), 20, 3));
    }

    if (still)
    {
        const juce::Font small = interBoldFont (32.0f);
        const auto w = small.getStringWidthFloat ("q");
        g.setFont (small);
        g.setColour (faceToken ("--plugin-band-low"));
        g.drawText ("q", Rect (1373, 876, w + 6, 44), left, false);
        g.setColour (text);
        g.drawText ("Synth", Rect (1373 + w, 876, 120, 44), left, false);

        g.setColour (tokens::currentTheme() == 0 ? faceToken ("--surface")
                                                 : faceToken ("--plugin-display-well"));
        g.fillRoundedRectangle ({ 314, 857, 1011, 145 }, radius);
    }
}
} // namespace corvane::synth
