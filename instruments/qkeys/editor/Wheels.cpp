/*
 * Creates and paints the pitch and modulation wheels, their labels, the two layer zone markers and
 * the signature. createWheels registers painted parts and puts the wheel controls on the same
 * bounds as the parts that draw them. A wheel change is stored in the processor, then
 * repaintWheels redraws both wheels, and paintWheel gets the bar's place from wheelPosition. Text
 * outlines are built once at creation, while their colours are looked up at each paint.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

juce::Colour t (std::string_view name)
{
    return Face::colourFor (name);
}

// Draws a 13 by 22 pill in the middle of the bounds. Despite their names, cx and cy are the pill's
// top left corner. Theme 0 gets a dark, nearly solid pill, the others a translucent one with a
// halo 4 wider on each side.
void paintZoneMarker (juce::Graphics& g, juce::Rectangle<float> b, int layer)
{
    const auto colour = Face::layerColour (layer);
    const auto cx = b.getX() + b.getWidth() / 2.0f - 6.5f, cy = b.getY() + b.getHeight() / 2.0f - 11.0f;
    juce::Colour outline;
    if (tokens::currentTheme() != 0)
    {
        g.setColour (colour.withAlpha (0.28f));
        g.fillRoundedRectangle (cx - 4.0f, cy - 4.0f, 21.0f, 30.0f, 9.0f);
        g.setColour (colour.withAlpha (0.25f));
        g.fillRoundedRectangle (cx, cy, 13.0f, 22.0f, 6.0f);
        outline = juce::Colours::white.withAlpha (0.85f);
    }
    else
    {
        g.setColour (colour.darker (0.7f).withAlpha (0.9f));
        g.fillRoundedRectangle (cx, cy, 13.0f, 22.0f, 6.0f);
        outline = colour.darker (0.9f);
    }
    g.setColour (outline);
    // A stroke of 2 on a rectangle inset by 1 ends exactly at the edge of the pill.
    g.drawRoundedRectangle (cx + 1.0f, cy + 1.0f, 11.0f, 20.0f, 5.0f, 2.0f);
}
} // namespace

float Face::wheelPosition (int wheel) const
{
    return wheel == 0 ? 0.47f - (pitchWheel.normalisedValue() - 0.5f) * 0.8f
                      : 0.47f - modulationWheel.normalisedValue() * 0.4f;
}

void Face::paintWheel (juce::Graphics& g, juce::Rectangle<float> b, int wheel) const
{
    const auto accent = t ("--plugin-band-low");
    const auto theme = tokens::currentTheme();
    if (theme == 0)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff1efe9), b.getX(), 0.0f,
                                                 juce::Colour (0xffe2dfd8), b.getX(), b.getBottom(), false));
    else if (theme == 2)
        g.setColour (t ("--surface"));
    else
    {
        const auto a = t ("--black").interpolatedWith (t ("--surface"), 0.3f);
        const auto centre = a.interpolatedWith (accent, 0.45f);
        // A radial gradient whose radius is the distance from the centre to the bottom left
        // corner, about 54 for a 37 by 98 wheel. The extra stop at 0.65 ends the glow about 35
        // from the centre, leaving the rest in the base colour.
        juce::ColourGradient glow (centre, b.getX() + 0.5f * b.getWidth(), b.getY() + 0.48f * b.getHeight(),
                                   a, b.getX(), b.getBottom(), true);
        glow.addColour (0.65, a);
        g.setGradientFill (glow);
    }
    g.fillRoundedRectangle (b, 6.0f);
    // The position is counted from zero and not from the top of b, so b has to start at the
    // origin, as a part's local bounds do. At rest in a wheel 98 high, y is 98 * 0.47, about 46.
    const auto y = b.getHeight() * wheelPosition (wheel);
    g.setColour (accent.withAlpha (0.4f));
    // The glow runs from y - 3 to y + 6, which centres it on the 3 high bar drawn from y next.
    g.fillRect (3.0f, y - 3.0f, b.getWidth() - 6.0f, 9.0f);
    g.setColour (accent);
    g.fillRect (3.0f, y, b.getWidth() - 6.0f, 3.0f);
    g.setColour (t ("--edge"));
    // The inset of half the stroke keeps the border inside the bounds, and the lower limit of zero
    // prevents a negative size when the part is less than 3 wide or high.
    g.drawRoundedRectangle (b.getX() + 1.5f, b.getY() + 1.5f, std::max (b.getWidth() - 3.0f, 0.0f),
                            std::max (b.getHeight() - 3.0f, 0.0f), 6.0f, 3.0f);
}

void Face::createWheels()
{
    // Parts get the prefix qkeys.wheel., which repaintWheels relies on to find them. The parts
    // registered with an empty paint function, wheel-region and signature, carry paintSupported as
    // false.
    const auto add = [this] (const juce::String& id, const juce::String& title, juce::Rectangle<int> bounds,
                             bool supported, PaintFunction paintFunction) -> juce::Component&
    {
        auto& part = addPart (wheelParts, id, title, bounds, std::move (paintFunction));
        part.setComponentID ("qkeys.wheel." + id);
        part.getProperties().set ("paintSupported", supported);
        return part;
    };
    add ("wheel-region", "Pitch and Mod illustrative region", { 36, 883, 151, 130 }, false, {});
    add ("zone-handle-a", "Layer A zone handle", { 533, 986, 22, 26 }, true,
         [] (juce::Graphics& g, juce::Rectangle<float> b) { paintZoneMarker (g, b, 0); });
    add ("zone-handle-b", "Layer B zone handle", { 975, 986, 22, 26 }, true,
         [] (juce::Graphics& g, juce::Rectangle<float> b) { paintZoneMarker (g, b, 1); });
    add ("pitch", "Pitch wheel", { 49, 883, 37, 98 }, true,
         [this] (juce::Graphics& g, juce::Rectangle<float> b) { paintWheel (g, b, 0); });
    add ("mod", "Mod wheel", { 137, 883, 37, 98 }, true,
         [this] (juce::Graphics& g, juce::Rectangle<float> b) { paintWheel (g, b, 1); });

    pitchWheel.onChange = [this] (int v)
    {
        // Limits the value to the 14-bit MIDI pitch range, so -5 becomes 0 and 20000 becomes
        // 16383. The modulation wheel does the same with the 7-bit range, up to 127. The old value
        // returned by exchange is not needed.
        processor.uiPitchWheel.exchange (v < 0 ? 0 : std::min (v, 16383));
        repaintWheels();
    };
    modulationWheel.onChange = [this] (int v)
    {
        processor.modWheel.exchange (v < 0 ? 0 : std::min (v, 127));
        repaintWheels();
    };
    // These bounds repeat those of the pitch and mod parts above; if they drift apart, the mouse
    // no longer meets the painted wheel.
    pitchWheel.setBounds (49, 883, 37, 98);
    modulationWheel.setBounds (137, 883, 37, 98);
    addAndMakeVisible (pitchWheel);
    addAndMakeVisible (modulationWheel);

    for (const auto& [id, label, bounds] :
         { std::tuple { "pitch-label", "Pitch", juce::Rectangle<int> (48, 991, 39, 23) },
           std::tuple { "mod-label", "Mod", juce::Rectangle<int> (137, 991, 36, 23) } })
    {
        const juce::String text (label);
        const auto font = kit::pluginUiFont (17.2f, false).getFont();
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        // The outline starts on a baseline at the origin and is moved so that its own bounds are
        // centred in the part: for Pitch, 39 by 23, on (19.5, 11.5). This goes by the drawn shape,
        // not the font's line height.
        const auto centre = bounds.withZeroOrigin().toFloat().getCentre();
        outline.applyTransform (
            juce::AffineTransform::translation (centre - outline.getBounds().getCentre()));
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        // Fetches the font's glyph numbers to record them below; the offsets come along with the
        // call and are not used.
        font.getGlyphPositions (text, numbers, offsets);
        juce::Array<juce::var> indices;
        for (const auto n : numbers)
            indices.add (n);
        // Taken after the move, so the recorded outlineBounds are in the part's own coordinates.
        const auto placed = outline.getBounds();
        // The path is copied into the paint function, because the loop's own copy is gone by the
        // time the part is painted.
        auto& part = add (id, text, bounds, true,
                          [outline] (juce::Graphics& g, juce::Rectangle<float> b)
                          {
                              const juce::Graphics::ScopedSaveState saved (g);
                              g.reduceClipRegion (b.getSmallestIntegerContainer());
                              g.setColour (t ("--text"));
                              g.fillPath (outline);
                          });
        // The label is painted as a path, which holds no text, so the properties keep the text,
        // glyph data and bounds readable from the component.
        auto& props = part.getProperties();
        props.set ("renderedText", text);
        props.set ("glyphCount", glyphs.getNumGlyphs());
        props.set ("glyphIndices", indices);
        props.set ("outlineBounds", juce::Array<juce::var> { placed.getX(), placed.getY(), placed.getWidth(),
                                                             placed.getHeight() });
        props.set ("fontRole", "plugin-ui-font");
        props.set ("fallbackEnabled", false);
        props.set ("explicitClip", true);
    }

    add ("signature", "qKeys signature", { 1295, 935, 117, 73 }, false, {});
    const auto display = kit::displayFont (30.0f).getFont();
    juce::GlyphArrangement signature;
    signature.addLineOfText (display, "qKeys", 0.0f, 0.0f);
    const auto box = signature.getBoundingBox (0, -1, true);
    // The point (58.5, 17.5) is the middle of the 117 by 35 signature-text part below; resizing
    // that part means changing these numbers.
    const auto offset =
        juce::AffineTransform::translation (58.5f - box.getCentreX(), 17.5f - box.getCentreY());
    // The first letter is kept apart to take the accent colour. Both paths get the same offset,
    // which preserves the letter spacing, and with no glyphs both stay empty.
    juce::Path first, rest;
    if (signature.getNumGlyphs() > 0)
        signature.getGlyph (0).createPath (first);
    for (int i = 1; i < signature.getNumGlyphs(); ++i)
        signature.getGlyph (i).createPath (rest);
    first.applyTransform (offset);
    rest.applyTransform (offset);
    auto& text = add ("signature-text", "qKeys", { 1295, 973, 117, 35 }, true,
                      [first, rest] (juce::Graphics& g, juce::Rectangle<float>)
                      {
                          g.setColour (t ("--plugin-band-low"));
                          g.fillPath (first);
                          g.setColour (t ("--text"));
                          g.fillPath (rest);
                      });
    auto& props = text.getProperties();
    props.set ("renderedText", "qKeys");
    props.set ("glyphCount", signature.getNumGlyphs());
    props.set ("fontRole", "display-font");
    props.set ("fontFamily", display.getTypefaceName());
    props.set ("fallbackEnabled", false);
}

// Redraws the two wheel parts and leaves labels, markers and signature alone, since a wheel change
// does not alter them. The IDs must match those built in createWheels.
void Face::repaintWheels()
{
    for (auto& part : wheelParts)
        if (part->getComponentID() == "qkeys.wheel.pitch" || part->getComponentID() == "qkeys.wheel.mod")
            part->repaint();
}
} // namespace corvane::qkeys
