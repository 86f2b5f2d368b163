/*
 * Paints the bus effect's interface in JUCE: the static face, flat and raised panels, the rotary
 * knobs, the header and style buttons and the preset field. Nearly all colours are design tokens
 * looked up by name while painting, so a repaint picks up a new theme. Positions are literal units
 * on the design surface, and scaling is left to the component that hosts them. A knob is drawn in
 * two layers: DrawingKnob paints the track, value arc and texts, then its child slider calls
 * DrawingKnobLook for the dome and pointer, so both must agree on the centre and the sweep.
 */
#include "effects/dynamics/bus/editor/BusDrawing.h"

#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Gradient.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "effects/dynamics/bus/BusProcessor.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>

namespace corvane::bus
{
namespace
{
// Token lookups for colours, gradients and shadows all pass this layer, so one painted frame never
// mixes the dorvik set with the other.
tokens::Layer layer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}

bool darkTheme()
{
    return tokens::currentTheme() == 1;
}

juce::Font uiFont (float height, bool medium = false)
{
    return kit::pluginUiFont (height, medium);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Font font,
               juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    // The final true lets JUCE end a text that does not fit with an ellipsis.
    g.drawText (text, area, justification, true);
}

/** A CSS linear gradient over r at the token's angle (0 = upwards). */
juce::ColourGradient cssGradient (const tokens::GradientRecipe& recipe, juce::Rectangle<float> r)
{
    // JUCE's y axis points down, so the cosine is negated: 0° gives (0, -1), upwards, and 90°
    // gives (1, 0), to the right.
    const float a = juce::degreesToRadians (recipe.angle);
    const juce::Point<float> direction { std::sin (a), -std::cos (a) };
    // Half the gradient line is half the box projected onto the direction, which makes the end
    // colours land on the corners. A 268 × 246 box gives 134 at 90° and 123 at 180°.
    const float half =
        (std::abs (direction.x) * r.getWidth() + std::abs (direction.y) * r.getHeight()) / 2.0f;
    const auto centre = r.getCentre();
    // An empty recipe falls back to grey at both ends, because front() and back() must not be
    // called on an empty list.
    const auto first = recipe.stops.empty() ? juce::Colours::grey : recipe.stops.front().colour;
    const auto last = recipe.stops.empty() ? juce::Colours::grey : recipe.stops.back().colour;
    juce::ColourGradient gradient (first, centre - direction * half, last, centre + direction * half, false);
    // The first and last stops are already the end colours, and their own positions are ignored.
    // Writing the bound as i + 1 < size() avoids size() - 1, which would wrap to a huge number for
    // an empty list.
    for (size_t i = 1; i + 1 < recipe.stops.size(); ++i)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) recipe.stops[i].position),
                            recipe.stops[i].colour);
    return gradient;
}

// This matches the dome's centre: resized() puts the 102-unit slider at (83, 63), and adding 51
// gives (134, 114), within 1/32 of a unit of the values here.
constexpr float knobCentreX = 134.0f, knobCentreY = 113.96875f;
// JUCE measures arc angles clockwise from twelve o'clock, so 1.25π is the lower left and a sweep
// of 1.5π ends at 2.75π, the lower right. drawRotarySlider repeats 1.25 and 1.5 for the pointer,
// so the two places have to change together.
constexpr float arcStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float arcSweep = juce::MathConstants<float>::pi * 1.5f;

juce::Path knobArc (float from, float to)
{
    juce::Path arc;
    // The radius is that of the stroke's middle line, so each stroke spreads half its width to
    // both sides. The last argument starts a new subpath, without which the arc would be joined to
    // whatever the path held before.
    arc.addCentredArc (knobCentreX, knobCentreY, 66.710625f, 66.710625f, 0.0f, from, to, true);
    return arc;
}
} // namespace

juce::Colour tokenColour (std::string_view name)
{
    return tokens::colour (name, layer());
}

// The shadow goes down first and the fill covers its inner part, so the order of the two matters.
void paintPanel (juce::Graphics& g, juce::Rectangle<float> r, bool raised, float radius)
{
    const bool dorvik = kit::themeIsDorvik();
    if (radius < 0.0f)
        radius = raised && dorvik ? 10.0f : 6.0f;
    juce::Path path;
    path.addRoundedRectangle (r, radius);

    const auto recipe =
        dorvik ? tokens::gradient ("--dorvik-soft-surface", {}, layer()) : tokens::GradientRecipe {};
    if (raised)
    {
        // Skipping the shadow is allowed only if the fill hides it completely, which a translucent
        // stop would not. With no stops the flag stays true, in line with the opaque grey that
        // cssGradient then uses.
        bool opaque = true;
        if (dorvik)
            for (const auto& stop : recipe.stops)
                opaque = opaque && stop.colour.isOpaque();
        else
            opaque = tokenColour ("--panel").isOpaque();
        // Shrinking by the radius keeps the test clear of the rounded corners. For the raised
        // panel at (27, 527), 1486 × 334, with radius 10, the inner area is (37, 537), 1466 × 314;
        // a repaint of just the first knob at (46, 566), 268 × 246, falls inside it and saves the
        // shadow.
        const bool hidden = r.reduced (radius).contains (g.getClipBounds().toFloat());
        if (!(opaque && hidden))
            drawing::drawShadowCached (g, path, tokenColour ("--plugin-display-well").withAlpha (0.12f), 9,
                                       { 0, 3 });
    }
    if (dorvik)
        g.setGradientFill (cssGradient (recipe, r));
    else
        g.setColour (tokenColour ("--panel"));
    g.fillPath (path);
}

void paintFace (juce::Graphics& g, const juce::Drawable* lightLogo, const juce::Drawable* darkLogo)
{
    paintPanel (g, { 0.0f, 0.0f, 1536.0f, 1024.0f }, false);
    // Just theme 0 takes the light logo and all others the dark one, whereas darkTheme() is true
    // for theme 1 alone. A null logo is left out.
    const auto* logo = tokens::currentTheme() == 0 ? lightLogo : darkLogo;
    if (logo != nullptr)
        logo->draw (g, 1.0f, juce::AffineTransform::scale (0.37947884f).translated (27.0f, 26.382734f));

    const auto text = tokenColour ("--text");
    drawText (g, "CorVane", { 38, 145, 205, 44 }, kit::displayFont (36.0f),
              darkTheme() ? text : tokenColour ("--teal-bright"), juce::Justification::centredLeft);
    auto title = kit::displayFont (92.0f).getFont();
    // JUCE takes extra kerning as a fraction of the font height, so -3 / 92 tightens each letter
    // by 3 units at this size.
    title.setExtraKerningFactor (-3.0f / 92.0f);
    drawText (g, "Bus", { 38, 189, 205, 103 }, title, text, juce::Justification::centredLeft);
    g.setColour (tokenColour ("--plugin-band-low"));
    g.fillRect (38.0f, 313.0f, 72.0f, 3.0f);

    paintPanel (g, { 27, 527, 1486, 334 }, true);
    g.setColour (tokenColour ("--edge-panel"));
    // The dividers sit on the knob boundaries set in Editor::resized(): the first knob starts at
    // 46 and each is 268 wide, giving 314, 582, 850 and 1118.
    for (const float x : { 314.0f, 582.0f, 850.0f, 1118.0f })
        g.drawLine (x, 565.0f, x, 813.0f, 1.0f);
    drawText (g, "STYLE", { 1171, 591, 319, 25 }, uiFont (16.5f), text, juce::Justification::centredLeft);

    const auto muted = tokenColour ("--muted");
    g.setColour (muted);
    g.drawLine (1374.0f, 33.0f, 1374.0f, 82.0f, 1.0f);
    drawText (g, "CorVane", { 32, 928, 140, 52 }, kit::displayFont (32.0f), text,
              juce::Justification::centredLeft);
    g.setColour (muted);
    g.drawLine (185.0f, 935.0f, 185.0f, 974.0f, 1.0f);
    drawText (g, "Bus", { 1249, 928, 92, 52 }, uiFont (26.0f, true), text, juce::Justification::centredRight);
    g.setColour (tokenColour ("--plugin-band-low"));
    g.fillRect (1401.0f, 953.0f, 76.0f, 3.0f);
}

// The bounds and the start and end angles that JUCE passes are ignored; the drawing assumes a 102
// × 102 slider with its centre at (51, 51).
void DrawingKnobLook::drawRotarySlider (juce::Graphics& g, int, int, int, int, float position, float, float,
                                        juce::Slider& slider)
{
    paintDome (g, slider.isMouseOverOrDragging());
    // Position 0 gives 1.25π, the lower left, 0.5 gives 2π, straight up, and 1 gives 2.75π, the
    // lower right.
    const float a = (1.25f + 1.5f * position) * juce::MathConstants<float>::pi;
    g.setColour (tokenColour ("--knob-dark-pointer"));
    g.drawLine (51.0f + 2.0f * std::sin (a), 51.0f - 2.0f * std::cos (a), 51.0f + 47.0f * std::sin (a),
                51.0f - 47.0f * std::cos (a), 2.0f);
    if (slider.hasKeyboardFocus (false))
    {
        g.setColour (tokenColour ("--value-arc"));
        // The focus ring reaches 3 units beyond the slider's bounds, which shows only because
        // DrawingKnob turns on unclipped painting for it.
        g.drawEllipse (-3.0f, -3.0f, 108.0f, 108.0f, 2.0f);
    }
}

void DrawingKnobLook::paintDome (juce::Graphics& g, bool hovered)
{
    // The factor multiplies the brightness of each colour and leaves its alpha alone, so hovering
    // lights the dome, its shadows and its rim together.
    const float factor = hovered ? (darkTheme() ? 1.18f : 1.03f) : 1.0f;
    const auto lit = [factor] (juce::Colour c) { return c.withMultipliedBrightness (factor); };
    juce::Path dome;
    dome.addEllipse (0.0f, 0.0f, 102.0f, 102.0f);

    const auto casts =
        tokens::shadows (kit::themeIsDorvik() ? "--dome-local-cast-shadow" : "--shadow", {}, layer());
    // Inset and fully transparent shadows are passed over. The radius is half the token's blur but
    // at least 1: a blur of 18 gives 9, and a blur of 0 still gives 1.
    for (const auto& shadow : casts)
        if (!shadow.inset && !shadow.colour.isTransparent())
            drawing::drawShadowCached (g, dome, lit (shadow.colour),
                                       juce::jmax (1, juce::roundToInt (shadow.blur / 2.0f)),
                                       { juce::roundToInt (shadow.x), juce::roundToInt (shadow.y) });

    // The final true makes the gradient radial: the first point is its centre, up and to the left
    // of the dome's middle, and the distance to the second point, 93.76236, is its radius.
    juce::ColourGradient fill (lit (tokenColour ("--knob-dark-high")), 35.7f, 22.44f,
                               lit (tokenColour ("--knob-dark-low")), 35.7f + 93.76236f, 22.44f, true);
    fill.addColour (0.65, lit (tokenColour ("--knob-dark-mid")));
    {
        // The gradient's radii differ; an ellipse is a circle stretched vertically.
        juce::Graphics::ScopedSaveState state (g);
        const float stretch = 112.514824f / 93.76236f;
        // The context is stretched by 1.2 around the gradient's centre while the path is shrunk by
        // the same amount around the same point. The two cancel for the outline, which stays a
        // circle, and only the gradient becomes elliptical.
        g.addTransform (juce::AffineTransform::scale (1.0f, stretch, 35.7f, 22.44f));
        g.setGradientFill (fill);
        g.fillPath (dome, juce::AffineTransform::scale (1.0f, 1.0f / stretch, 35.7f, 22.44f));
    }

    const auto ink = lit (tokenColour ("--plugin-display-ink").withMultipliedAlpha (0.24f));
    const juce::Rectangle<float> r { 0.0f, 0.0f, 102.0f, 102.0f };
    paintInnerShadow (g, dome, r, ink, { 1, 1 }, 1);
    paintInnerShadow (g, dome, r, lit (tokenColour ("--plugin-display-well")), { -1, -2 }, 2);
    g.setColour (ink);
    g.drawEllipse (0.5f, 0.5f, 101.0f, 101.0f, 1.0f);
}

// The shadow is cast by a plate with a hole in it, and the clip keeps just the part that falls
// inside the dome. The hole is made from r, so r has to be the dome's bounds. An offset of (-1,
// -2) moves the hole up and left, which leaves the shadow along the lower right.
void DrawingKnobLook::paintInnerShadow (juce::Graphics& g, const juce::Path& dome, juce::Rectangle<float> r,
                                        juce::Colour colour, juce::Point<int> offset, int radius)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (dome);
    juce::Path ring;
    // The margin of 20 keeps the plate's outer edge, and the blur around it, well away from the
    // dome.
    ring.addRectangle (r.expanded (20.0f));
    ring.addEllipse (r.translated ((float) offset.x, (float) offset.y));
    // Even-odd filling is what turns the ellipse into a hole; with non-zero winding the plate
    // could come out solid.
    ring.setUsingNonZeroWinding (false);
    drawing::drawShadowCached (g, ring, colour, radius, {});
}

// The row is kept by reference and must outlive the knob. Its id has to name a parameter in the
// processor's state, as the lookup below relies on finding one.
DrawingKnob::DrawingKnob (Processor& processor, const FloatRow& parameterRow)
    : row (parameterRow)
{
    setComponentID (juce::String ("bus.region.") + row.id);
    setSize (268, 246);
    slider.setComponentID (juce::String ("bus.parameter.") + row.id + ".control");
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&look);
    // The dome's cast shadow and the focus ring fall outside the slider's bounds and would be cut
    // off by normal clipping.
    slider.setPaintingIsUnclipped (true);
    slider.setWantsKeyboardFocus (true);
    // With the slider's own wheel handling off, JUCE hands the event to the parent, where
    // mouseWheelMove applies its own step.
    slider.setScrollWheelEnabled (false);
    auto* parameter = processor.parameterState().getParameter (row.id);
    slider.setName (parameter->getName (64));
    slider.setTooltip (parameter->getName (64));
    // JUCE resets to this value on a double click, and on a single click with the alt key held.
    slider.setDoubleClickReturnValue (true, row.defaultValue, juce::ModifierKeys::altModifier);
    addAndMakeVisible (slider);
    attachment.reset (
        new kit::PolledSliderAttachment (*parameter, slider, processor.parameterState().undoManager));
    // The arc and the value text belong to this component and lie outside the slider, so the
    // slider's own repaint would leave them stale.
    slider.onValueChange = [this] { repaint(); };
}

DrawingKnob::~DrawingKnob()
{
    // The attachment refers to the slider, so it goes while the slider still exists; then the
    // slider lets go of the look.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

// One event moves the value by one step whatever the size of the wheel's delta; just the sign
// counts. Ctrl-wheel is ignored.
void DrawingKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!slider.isEnabled() || event.mods.isCtrlDown() || wheel.deltaY == 0.0f)
        return;
    const double step = slider.getInterval() > 0.0 ? slider.getInterval() : 0.001;
    // The wheel step is wrapped in a drag gesture, and the synchronous notification makes the
    // change arrive before that gesture ends with the scope.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (slider.getValue() + (wheel.deltaY > 0.0f ? step : -step), juce::sendNotificationSync);
}

juce::String DrawingKnob::valueText (const FloatRow& row, double value)
{
    // A glue value of 0.3 becomes "30 %", and any id other than the two tested is taken to be in
    // decibels.
    const juce::String id = row.id;
    if (id == "glue")
        return juce::String (juce::roundToInt (value * 100.0)) + " %";
    if (id == "ratio")
        return juce::String (value, 1) + ":1";
    return juce::String (value, 1) + " dB";
}

void DrawingKnob::paint (juce::Graphics& g)
{
    const auto track = tokenColour ("--knob-dark-track");
    // JUCE's ellipse angles are not true directions when the radii differ. This converts a
    // direction into the ellipse angle that lies on it, so the sector's straight edges point the
    // same way as the ends of the round track.
    const auto angle = [] (float theta)
    { return std::atan2 (70.96875f * std::sin (theta), 75.0f * std::cos (theta)); };
    const float pi = juce::MathConstants<float>::pi;
    float a1 = angle (arcStart), a2 = angle (arcStart + arcSweep);
    // atan2 returns angles from -π to π, so the end can come out below the start and then needs a
    // full turn added. With the present constants they are about -136.6° and 136.6°, already in
    // order.
    while (a2 < a1)
        a2 += 2.0f * pi;
    juce::Path sector;
    sector.startNewSubPath (knobCentreX, knobCentreY);
    sector.addCentredArc (knobCentreX, knobCentreY, 75.0f, 70.96875f, 0.0f, a1, a2, false);
    sector.closeSubPath();
    g.setColour (track);
    g.fillPath (sector);

    const juce::PathStrokeType trackStroke (12.51625f, juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded);
    g.strokePath (knobArc (arcStart, arcStart + arcSweep), trackStroke);
    // This is the same proportion JUCE passes to drawRotarySlider, skew included, so the arc ends
    // where the pointer points. At 0 just the track shows. The value stroke is 4 units thinner
    // than the track, leaving a 2-unit border on each side.
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
    if (p > 0.0f)
    {
        g.setColour (tokenColour ("--value-arc-dark"));
        g.strokePath (
            knobArc (arcStart, arcStart + arcSweep * p),
            juce::PathStrokeType (8.51625f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    auto nameFont = uiFont (16.5f);
    nameFont.setExtraKerningFactor (1.0f / 16.5f);
    const auto text = tokenColour ("--text");
    drawText (g, slider.getName().toUpperCase(), { 0, 0, 268, 25 }, nameFont, text,
              juce::Justification::centred);
    drawText (g, valueText (row, slider.getValue()), { 0, 212, 268, 34 }, uiFont (26.0f, true), text,
              juce::Justification::centred);
}

void DrawingKnob::resized()
{
    slider.setBounds (83, 63, 102, 102);
}

void DrawingButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // The half-unit inset centres the 1-unit outline on whole units instead of spreading it over
    // two.
    const auto r = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                           juce::jmax (0.0f, (float) getHeight() - 1.0f));
    if (r.isEmpty())
        return;
    const bool on = getToggleState();
    // Kind 1 has no frame or fill, just an underline 3 units high when on. The other kinds get a
    // frame, and a filled selection needs both segment and the on state.
    if (kind != 1)
    {
        if (on && segment)
        {
            g.setColour (tokenColour ("--selected-strong-bg"));
            g.fillRoundedRectangle (r, 6.0f);
        }
        else
        {
            paintPanel (g, r, false);
        }
        g.setColour (tokenColour ("--edge-control"));
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
    }
    else if (on)
    {
        g.setColour (tokenColour ("--value-arc-dark"));
        g.fillRect (0.0f, (float) getHeight() - 3.0f, (float) getWidth(), 3.0f);
    }
    if (hasKeyboardFocus (false))
    {
        g.setColour (tokenColour ("--value-arc"));
        g.drawRoundedRectangle (r.reduced (2.0f), 10.0f, 2.0f);
    }

    const auto ink = on && segment     ? tokenColour ("--selected-strong-ink")
                     : on && kind == 1 ? tokenColour ("--selection-underline-ink")
                                       : tokenColour ("--text");
    const auto centre = getLocalBounds().toFloat().getCentre();
    if (kind == 3)
    {
        juce::Path glyph;
        const juce::Point<float> outline[] = { { 4, 3 }, { 17, 3 }, { 20, 6 }, { 20, 21 }, { 4, 21 } };
        glyph.startNewSubPath (outline[0]);
        for (const auto& point : outline)
            glyph.lineTo (point);
        glyph.closeSubPath();
        glyph.startNewSubPath (8, 3);
        glyph.lineTo (8, 9);
        glyph.lineTo (16, 9);
        glyph.lineTo (16, 3);
        glyph.startNewSubPath (8, 21);
        glyph.lineTo (8, 13);
        glyph.lineTo (17, 13);
        glyph.lineTo (17, 21);
        // The save glyph is drawn on a 24-unit grid and enlarged to 28, hence the shift by 14 to
        // centre it. JUCE transforms the points before stroking, so the width is given at its
        // final size: 2 grid units × 28 / 24 = 2.333.
        const float scale = 28.0f / 24.0f;
        g.setColour (ink);
        g.strokePath (glyph, juce::PathStrokeType (2.3333333f),
                      juce::AffineTransform::scale (scale).translated (centre.x - 14.0f, centre.y - 14.0f));
    }
    else if (kind == 2)
    {
        juce::Path glyph;
        const juce::Point<float> outline[] = { { 8, 2 },   { 12, 2 },  { 13, 5 },  { 16, 6 }, { 18, 9 },
                                               { 16, 12 }, { 15, 16 }, { 11, 17 }, { 8, 16 }, { 5, 15 },
                                               { 4, 11 },  { 2, 8 },   { 4, 5 },   { 7, 4 } };
        glyph.startNewSubPath (outline[0]);
        for (const auto& point : outline)
            glyph.lineTo (point);
        glyph.closeSubPath();
        // This glyph is centred on (10, 10) of its grid and is not scaled, so moving it by the
        // button's centre minus 10 is enough.
        glyph.addEllipse (7.0f, 7.0f, 6.0f, 6.0f);
        g.setColour (ink);
        g.strokePath (
            glyph, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
            juce::AffineTransform::translation (centre.x - 10.0f, centre.y - 10.0f));
    }
    else
    {
        g.setColour (ink);
        g.setFont (uiFont (20.0f));
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
    }

    // The highlight comes last so that it lightens the frame, fill and glyph alike.
    if (highlighted && isEnabled())
    {
        g.setColour (juce::Colours::white.withAlpha (0.025f));
        g.fillRoundedRectangle (r, 6.0f);
    }
}

void DrawingFieldLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox&)
{
    const juce::Rectangle<float> r { 0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                                     juce::jmax (0.0f, (float) height - 1.0f) };
    paintPanel (g, r, false);
    g.setColour (tokenColour ("--edge-control"));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
    drawText (
        g, juce::String::fromUTF8 ("\xe2\x8c\x84"), { (float) width - 34.0f, 0.0f, 18.0f, (float) height },
        kit::symbolFontAtEm ("app-symbol-font", 20.0f), tokenColour ("--text"), juce::Justification::centred);
}

// The base method is not called, so the label's bounds, font and colour all have to be set here.
// The colour is fixed at this point and not looked up again on repaint, which is why
// Editor::lookAndFeelChanged() attaches the look anew.
void DrawingFieldLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (16, 0, box.getWidth() - 40, box.getHeight());
    label.setFont (uiFont (20.0f));
    label.setColour (juce::Label::textColourId, tokenColour ("--text"));
}
} // namespace corvane::bus
