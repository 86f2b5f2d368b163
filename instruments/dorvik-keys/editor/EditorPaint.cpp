/*
 * Draws the editor's face, its layer rows and the texts of its overlay panels, and reapplies
 * colours and fonts when the look and feel changes. The face goes through a cached backdrop whose
 * key holds the theme and the chip texts, so it need not be drawn afresh for each paint. It is
 * drawn in the design units that the layout pass uses, under the same card transform, and so can
 * take component bounds directly as drawing positions. Layer rows are split into a base drawing
 * and a level overlay.
 */
#include "design/tokens/Tokens.h"
#include "instrument/shell/Sidebar.h"
#include "instruments/dorvik-keys/editor/Editor.h"
#include "instruments/dorvik-keys/editor/Painting.h"
#include "plugin/drawing/RepaintCellMask.h"

#include <cmath>

namespace corvane::keys
{
using namespace pilot;

namespace
{
/** drawTextLine: one line of a face text, scaled and tracked as the tokens say. */
void drawTextLine (juce::Graphics& g, const juce::String& text, const char* role, float size,
                   float lineHeight, juce::Point<float> position, float widthScale, float heightScale,
                   float tracking)
{
    auto font = makeFont (role, size);
    // JUCE takes extra kerning as a share of the font height, so a tracking of 2 units on a font
    // 40 high becomes 0.05.
    font.setExtraKerningFactor (tracking / font.getHeight());
    font.setHorizontalScale (widthScale);
    juce::GlyphArrangement glyphs;
    // The baseline is placed so that the font's box sits in the middle of the line height, then
    // moved down by the ascent.
    glyphs.addLineOfText (font, text, 0.0f, (lineHeight - font.getHeight()) * 0.5f + font.getAscent());
    g.setColour (tone ("text", mirelo::palette::text));
    // The font itself is only stretched sideways, so the height scale is applied here. Scaling
    // comes before the translation, which keeps it from moving the given position.
    glyphs.draw (g, juce::AffineTransform::scale (1.0f, heightScale).translated (position));
}

// Coordinates start at the art's own top left corner; paintFace supplies the position. The shape
// has fixed numbers, up to 293 wide and 428 high, and does not follow the width token that sizes
// the component.
juce::Path leftArtOutline()
{
    juce::Path p;
    p.startNewSubPath (0, 0);
    p.lineTo (213, 0);
    p.cubicTo (250, 0, 267, 40, 274, 106);
    p.lineTo (293, 224);
    p.cubicTo (293, 326, 246, 428, 182, 428);
    p.lineTo (0, 428);
    p.closeSubPath();
    return p;
}

// The right edge is straight at x = 190 and the wavy side faces left, towards the middle of the
// card. The coordinates are local, as for the left outline.
juce::Path rightArtOutline()
{
    juce::Path p;
    p.startNewSubPath (22, 0);
    p.lineTo (190, 0);
    p.lineTo (190, 430);
    p.lineTo (0, 430);
    p.cubicTo (9, 404, 55, 355, 39, 301);
    p.cubicTo (20, 265, 44, 221, 34, 184);
    p.cubicTo (26, 139, 38, 115, 28, 83);
    p.cubicTo (20, 42, 5, 16, 22, 0);
    p.closeSubPath();
    return p;
}

/** The text area of a chip and its laid-out text's bounding box, in the chip's coordinates. */
juce::Rectangle<float> buttonTextBounds (const Button& button)
{
    const auto b = button.getLocalBounds().toFloat();
    // Takes 2 units off each side, then the inset on both sides, and stops at zero for tiny
    // buttons. A chip 80 wide with an inset of 6 leaves 64, starting at x = 8.
    const float w = std::max (0.0f, std::max (0.0f, b.getWidth() - 4) - 2 * button.textInset);
    const float h = std::max (0.0f, std::max (0.0f, b.getHeight() - 4) - 4);
    const juce::Rectangle<float> area (b.getX() + 2 + button.textInset, b.getY() + 4, w, h);
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (makeFont ("plugin-ui-medium-font", std::max (15.53f, button.fontSize), 0.0f),
                          button.getButtonText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred, 1);
    // Measures the glyphs as laid out and not the whole area, so the dots between chips can be
    // spaced from the visible words.
    return glyphs.getBoundingBox (0, -1, true);
}
} // namespace

void Editor::paint (juce::Graphics& g)
{
    ++paintPasses;
    drawing::fillRepaintCellMask (g, *this);
    // The key must name whatever can change the face besides its size, which is passed separately.
    // The chip texts belong in it because the dots between them are placed by text width. Anything
    // new drawn in paintFace that can change at run time belongs here too.
    auto key = juce::String (tokens::currentTheme());
    for (const auto& chip : headerCategoryButtons)
        key << "|" << chip.getButtonText();
    CachedBackdrop cache { backdrop, backdropKey, backdropRenders };
    paintCachedBackdrop (cache, g, *this, key, getLocalBounds().toFloat(),
                         [this] (juce::Graphics& ig) { paintFace (ig); }, {});
    // The members carry the image, its key and the render count over to the next paint.
    backdrop = cache.image;
    backdropKey = cache.key;
    backdropRenders = cache.renders;
}

void Editor::paintFace (juce::Graphics& g)
{
    const bool dark = themeIsDark();
    g.setColour (tone ("bg", mirelo::palette::background));
    // Done before the transform is added, so the background fills the whole window whatever the
    // scale.
    g.fillAll();
    g.addTransform (cardTransform ((float) getWidth(), (float) getHeight()));
    const float cx = metricToken ("card-x"), cy = metricToken ("card-y");
    const juce::Rectangle<float> card (cx, cy, metricToken ("card-w"), metricToken ("card-h"));

    if (dark)
        paintMaterial (g, card, 0.0f, false, "face-shadow");
    else
    {
        // This branch serves any theme that is not dark, and theme 0 has its own shadow list
        // within it.
        const auto shadows = shadowToken (tokens::currentTheme() == 0 ? "face-local-cast" : "face-shadow");
        juce::ColourGradient body (pluginColour ("face-body-top"), card.getX(), card.getY(),
                                   pluginColour ("face-body-bottom"), card.getX(), card.getBottom(), false);
        // Gradient stops must lie between 0 and 1, so the token value is clamped first.
        body.addColour (std::clamp ((double) metricToken ("face-body-mid-stop"), 0.0, 1.0),
                        pluginColour ("face-body-mid"));
        g.setGradientFill (body);
        g.fillRect (card);
        // Painted after the body fill, which would otherwise cover it; the tint then goes over
        // both.
        paintShadowList (g, card, 0.0f, shadows, true);
        const auto tint = pluginColour ("warmth-tint");
        // A tint with alpha 0.5 ends up at 0.28 in the top left and bottom right corners. The
        // middle stop is the same colour with zero alpha, so the tint fades out without shifting
        // towards black.
        const auto c = tint.withMultipliedAlpha (0.56f);
        juce::ColourGradient warmth (c, card.getX(), card.getY(), c, card.getRight(), card.getBottom(),
                                     false);
        warmth.addColour (0.5, c.withAlpha (0.0f));
        g.setGradientFill (warmth);
        g.fillRect (card);
    }

    paintLogo (g, { cx + 36, cy + 42, metricToken ("face-length-7"), metricToken ("face-length-8") });
    const float titleSize = metricToken ("font-title-size");
    drawTextLine (g, "Dorvik Keys", "plugin-title-font", titleSize, 1.05f * titleSize,
                  { cx + 90 + metricToken ("font-title-x"),
                    cy + metricToken ("header-y") + metricToken ("s2") + metricToken ("font-title-y") },
                  metricToken ("font-title-width-scale"), metricToken ("font-title-height-scale"),
                  metricToken ("r1-length-7"));
    const float subtitleSize = metricToken ("font-subtitle-size");
    // The y position includes 1.05 * titleSize, the title's line height, so the subtitle moves
    // down when the title grows: a size of 40 adds 42.
    drawTextLine (
        g, "Warm electric, wood and hybrid keys", "plugin-ui-font", subtitleSize, 1.2f * subtitleSize,
        { cx + 90, cy + metricToken ("header-y") + metricToken ("s2") + 1.05f * titleSize +
                       metricToken ("font-subtitle-gap") + metricToken ("font-subtitle-y") },
        metricToken ("font-subtitle-width-scale"), metricToken ("font-subtitle-height-scale"), 0.0f);

    // Tests for theme 0, which is not the same test as dark above. A theme that is neither 0 nor
    // dark gets the light body with the second image of each pair.
    const bool light = tokens::currentTheme() == 0;
    paintArtShape (g, light ? sideArt[0] : sideArt[1], leftArtOutline(), artLeft.getPosition().toFloat());
    paintArtShape (g, light ? sideArt[2] : sideArt[3], rightArtOutline(), artRight.getPosition().toFloat());

    g.setColour (tone ("text", mirelo::palette::text));
    // Three dots separate four chips, so the loop stops one short and i + 1 stays in range.
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& chip = headerCategoryButtons[i];
        const auto& nextChip = headerCategoryButtons[i + 1];
        const auto a = buttonTextBounds (chip), b = buttonTextBounds (nextChip);
        // Halfway between the end of one word and the start of the next, less 1 for half the dot.
        // Chips at 100 and 173 whose text ends at 60 and starts at 8 give (160 + 181) / 2 - 1 =
        // 169.5.
        const float centreX =
            (((float) chip.getX() + a.getRight()) + ((float) nextChip.getX() + b.getX())) * 0.5f - 1;
        const float y = (float) (chip.getY() + chip.getHeight() / 2) - 1;
        g.fillEllipse (centreX, y, 2, 2);
    }

    const auto preset = presetRegion.getBounds().toFloat();
    const float s3 = metricToken ("s3");
    paintMaterial (g, preset, metricToken ("preset-radius"), false, "preset-local-shadow");
    // The field stops 50 units short on the right, the width that layOut gives the favourite
    // button.
    paintMaterial (g,
                   { preset.getX() + s3, preset.getY() + s3,
                     std::max (0.0f, std::max (0.0f, preset.getWidth() - 2 * s3) - 50),
                     std::max (0.0f, preset.getHeight() - 2 * s3) },
                   metricToken ("preset-field-radius"), true, "preset-field-relief");

    const float blendY = cy + metricToken ("hero-y") + metricToken ("blend-y");
    drawLabel (g, "Pure", { cx + metricToken ("blend-x"), blendY, 54, 32 }, 18,
               juce::Justification::centredLeft);
    // Follows the slider's position in layOut: label width, gap, slider length, then a second gap
    // and the label's own offset.
    drawLabel (g, "Dream",
               { cx + metricToken ("blend-x") + metricToken ("face-length-62") +
                     2 * metricToken ("blend-gap") + metricToken ("blend-length") +
                     metricToken ("dream-offset"),
                 blendY, 76, 32 },
               18, juce::Justification::centredLeft);

    g.setColour (tone ("travel-rule", mirelo::palette::edge));
    const float ruleY = cy + metricToken ("travel-y") + 12;
    // Two rules with a gap between them: the first runs from 32 to 516, the second from 860 to 32
    // units before the card's right edge.
    g.fillRect (cx + 32, ruleY, 484.0f, 1.0f);
    g.fillRect (cx + 860, ruleY, card.getRight() - 32 - (cx + 860), 1.0f);

    const auto plate = signature.getBounds().toFloat();
    const float plateRadius = metricToken ("signature-radius");
    if (dark)
        paintMaterial (g, plate, plateRadius, false, {});
    else
    {
        auto shadows = shadowToken ("signature-cast-shadow");
        const float relief = metricToken ("signature-relief-width");
        // The relief width and colour come from separate tokens, so this entry is added to the
        // plate's shadows at paint time.
        shadows.push_back ({ true, relief, relief, metricToken ("signature-relief-blur"), 0.0f,
                             reliefColour ("signature-top-relief") });
        // The list is painted once before the body fill and once after it, with the last argument
        // switched. The fill would hide whatever the first pass drew inside the plate, so shading
        // on the plate itself has to come second.
        paintShadowList (g, plate, plateRadius, shadows, false);
        fillVerticalGradient (g, plate, plateRadius, "signature-body-top", "signature-body-mid",
                              "signature-body-bottom", "pill-body-mid-stop");
        paintShadowList (g, plate, plateRadius, shadows, true);
    }
    paintLogo (g, { plate.getX() + plate.getWidth() * 0.5f - 18, plate.getY() + 16, 36, 40 });
    auto caption = makeFont ("plugin-ui-font", metricToken ("face-length-19"));
    // The same conversion as in drawTextLine: spacing in units divided by the font height.
    caption.setExtraKerningFactor (metricToken ("caption-spacing") / caption.getHeight());
    g.setFont (caption);
    g.setColour (tone ("text", mirelo::palette::text));
    g.drawText ("DORVIK", juce::Rectangle<float> (plate.getX(), plate.getY() + 66, plate.getWidth(), 20),
                juce::Justification::centred, true);
    g.drawText ("KEYS", juce::Rectangle<float> (plate.getX(), plate.getY() + 94, plate.getWidth(), 20),
                juce::Justification::centred, true);

    // The captions are placed by fixed offsets from the deck corner and not by the wheel tokens,
    // so changing the wheel width or gap calls for new offsets here.
    const float deckX = cx + metricToken ("deck-left"), captionY = cy + metricToken ("deck-top") + 102;
    drawLabel (g, "Pitch", { deckX - 2.5f, captionY, 46, 18 }, 11, juce::Justification::centred);
    drawLabel (g, "Mod", { deckX + 54, captionY, 36, 18 }, 11, juce::Justification::centred);
}

// Sums up what a row shows as source id, peak count and a weighted sum. The weights make order
// matter: peaks 0.2, 0.5 give 1.2, while 0.5, 0.2 give 0.9. A row without a source uses "-".
juce::String Editor::layerPanelKey (int layer) const
{
    const auto& peaks = layerPeaks[(size_t) layer];
    double sum = 0.0;
    for (size_t i = 0; i < peaks.size(); ++i)
        sum += (double) (i + 1) * peaks[i];
    return ((size_t) layer < sources.size() ? juce::String (sources[(size_t) layer]) : juce::String ("-")) +
           "|" + juce::String ((int) peaks.size()) + "|" + juce::String (sum, 6);
}

// With overlay set it draws the level bar and nothing else; otherwise it draws the name, waveform
// and captions. The bar, which follows the playing level, can thus be drawn apart from the rest.
void Editor::paintLayerRow (juce::Graphics& g, int layer, bool overlay)
{
    const auto& row = layerPanels[(size_t) layer];
    const float w = (float) row.getWidth();
    if (overlay)
    {
        g.setColour (tone ("teal", mirelo::palette::accent));
        // The level is clamped so that a value above 1 cannot push the bar past the row's margin.
        // In a row 300 wide, a level of 0.5 gives a bar of 132.
        g.fillRect (18.0f, 62.0f, (w - 36) * std::clamp (lastLevel[(size_t) layer], 0.0f, 1.0f), 3.0f);
        return;
    }
    juce::String name;
    if ((size_t) layer < sources.size())
        name = prettySourceName (sources[(size_t) layer]);
    else
        name = status.startsWith ("Pack not found") ? "Pack not found" : "No source loaded";
    const auto& peaks = layerPeaks[(size_t) layer];
    if (!peaks.empty())
    {
        g.setColour (themeIsDark() ? tokens::paletteColour (layer == 0 ? 2 : 4)
                                   : pluginColour (layer == 0 ? "wave-a" : "wave-b"));
        const float peak = *std::max_element (peaks.begin(), peaks.end());
        // The lines share the width inside the 18-unit margins: 96 peaks in a row 300 wide stand
        // 2.75 apart.
        const float step = (w - 36) / (float) peaks.size();
        for (size_t i = 0; i < peaks.size(); ++i)
        {
            // Heights are relative to the loudest peak, so a quiet source still fills the row:
            // peaks 0.1 and 0.2 reach 11 and 22 units from the middle. A practically silent source
            // gives flat lines and avoids a division by zero.
            const float u = peak > 0.00001f ? peaks[i] / peak * 22.0f : 0.0f;
            const float x = 18 + (float) i * step;
            g.drawLine (x, 36 - u, x, 36 + u, 1.0f);
        }
    }
    drawLabel (g, layer == 0 ? "L A Y E R  A" : "L A Y E R  B", { 28, 84, w - 72, 18 }, 11,
               juce::Justification::centredLeft);
    drawLabel (g, name, { 28, 104, w - 56, 20 }, 14, juce::Justification::centredLeft);
    g.setColour (tone ("travel-rule", mirelo::palette::edge));
    g.fillRect (w - 134, 114.0f, 110.0f, 1.0f);
}

void Editor::paintOverlayTexts (juce::Graphics& g, int panel)
{
    // Position, size and font size of one text, measured from the panel's own corner. The tables
    // are static, so they are built on first use and not at each paint.
    struct Line
    {
        const char* text;
        float x, y, w, h, size;
    };
    static const std::vector<Line> browser { { "Keyboard packs", 24, 18, 680, 38, 26 } };
    // The two row labels line up with controls placed in layOut: "Output level" is centred at y =
    // 101, like the slider at 82 with height 38. Move them together.
    static const std::vector<Line> settings {
        { "Settings", 24, 18, 500, 38, 26 },
        { "Output level", 24, 86, 150, 30, 16 },
        { "Keyboard range", 24, 150, 150, 30, 16 },
        { "Character, voicing and MIDI wheels shape the loaded keyboard pack.", 24, 222, 590, 54, 17.1f }
    };
    static const std::vector<Line> help {
        { "Dorvik Keys", 24, 18, 500, 38, 26 },
        { "Open the preset field to choose or load a keyboard pack.", 24, 80, 600, 32, 17.1f },
        { "Play the keys, then balance the two layers with their level sliders.", 24, 116, 600, 32, 17.1f },
        { "Settings contains output level and keyboard range.", 24, 152, 600, 32, 17.1f },
        { "Use the character knobs and voicing modes to shape the sound.", 24, 200, 600, 32, 17.1f }
    };
    // Panel 0 is the browser and 1 the settings; any other number shows the help.
    const auto& lines = panel == 0 ? browser : panel == 1 ? settings : help;
    for (const auto& line : lines)
        drawLabel (g, line.text, { line.x, line.y, line.w, line.h }, line.size,
                   juce::Justification::centredLeft);
}

void Editor::lookAndFeelChanged()
{
    // The framework may announce a look-and-feel while the members are still being built.
    if (!constructed)
        return;
    // The shared colours are renewed first, then the widgets that keep their own copy of a colour
    // or font are set again, since those would otherwise keep the previous theme's values.
    lookAndFeelScope.lookAndFeel().applyThemeColours();
    lookAndFeel.applyThemeColours();
    shell::makeSearchField (searchField);
    // Set after the shared search field styling, so that these values are the ones that remain.
    searchField.setTitle ("Search keyboard packs");
    searchField.setTextToShowWhenEmpty ("Search packs...", mirelo::palette::muted);
    searchField.setFont (makeFont ("plugin-ui-font", 17.1f, 0.0f));
    statusLabel.setColour (juce::Label::textColourId, tone ("text", mirelo::palette::text));
    statusLabel.setFont (makeFont ("plugin-ui-font", 17.1f, 0.0f));
    const bool light = tokens::currentTheme() == 0;
    // The names and the readiness flags use the same theme 0 test and image indices as paintFace,
    // so the properties describe the artwork that is drawn.
    artLeft.getProperties().set ("assetResource", light ? "side-left-light.png" : "side-left-dusk.png");
    artLeft.getProperties().set ("assetReady", (light ? sideArt[0] : sideArt[1]).isValid());
    artRight.getProperties().set ("assetResource", light ? "side-right-light.png" : "side-right-dark.png");
    artRight.getProperties().set ("assetReady", (light ? sideArt[2] : sideArt[3]).isValid());
    repaint();
}
} // namespace corvane::keys
